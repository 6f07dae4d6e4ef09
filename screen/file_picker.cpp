/*
 * Lists a directory's regular files, draws them as fixed-width rows and runs a key and mouse loop
 * until one is chosen or Esc is pressed. The directory is read once, before the loop, so files
 * that appear later do not show. Each pass first brings the scroll position into line with the
 * selection, then redraws the rows and waits for one input. The input branches therefore only have
 * to keep current in range and may leave first outside it.
 */
#include "screen/file_picker.h"

#include <algorithm>
#include <cstdio>

#include "platform/dos/case_fold.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "screen/inside.h"
#include "screen/kit.h"
#include "screen/list_mouse.h"
#include "screen/pause.h"

namespace bwq {
namespace {

// Pads or cuts the line to exactly width characters, so that drawing it covers whatever the row
// showed before. With width 78 and the usual 31-character tail the name gets 45 columns, and one
// blank fills the end.
std::string Row(const FileEntry& e, int width) {
  char tail[48];
  dos::Date date{0, 0, 0, 0};
  dos::Time time;
  if (!dos::LocalMoment(e.modified, date, time)) time = {};
  std::snprintf(tail, sizeof tail, " %12lld  %04d-%02d-%02d %02d:%02d",
                static_cast<long long>(e.size), date.year, date.month, date.day, time.hour,
                time.minute);
  int name_width = std::max(1, width - 2 - static_cast<int>(std::string_view(tail).size()));
  std::string row(" ");
  row.append(e.name, 0, static_cast<std::size_t>(name_width));
  row.resize(static_cast<std::size_t>(name_width) + 1, ' ');
  row += tail;
  row.resize(static_cast<std::size_t>(width), ' ');
  return row;
}

}  // namespace

std::vector<FileEntry> ListRegularFiles(const std::string& host_dir) {
  std::vector<FileEntry> files;
  std::vector<dos::DirectoryEntry> entries;
  dos::ReadDirectory(host_dir, entries, true);
  for (const dos::DirectoryEntry& e : entries) {
    if (!e.plain_file) continue;
    files.push_back({dos::NameFromHost(e.host_name), e.size, static_cast<std::time_t>(e.modified)});
  }
  std::sort(files.begin(), files.end(), [](const FileEntry& a, const FileEntry& b) {
    if (a.modified != b.modified) return a.modified > b.modified;
    // Plain byte order: among equal times "Zeta" comes before "alpha".
    return a.name < b.name;
  });
  return files;
}

std::optional<PickedFile> PickFile(std::string_view heading, bool offer_remember) {
  const Inside in = InsideOfTopWindow();
  const uint8_t text = TopWindow().text_attr;
  const uint8_t bar = InverseOf(text);
  std::vector<FileEntry> files = ListRegularFiles(dos::CurrentHostDir());
  in.Clear(text);
  in.Put(1, 1, heading, text);
  const int list_top = 3;
  // The row under the list stays blank and the last one holds the hint: 23 inside rows give 19
  // list rows, 3 to 21.
  const int list_rows = std::max(1, in.rows - list_top - 1);
  in.Put(in.rows, 1,
         offer_remember ? "Enter: open it   F2: always this file   Esc: back"
                        : "Enter: open it   Esc: back",
         text);
  // The loop below indexes files[current] and divides by count, so it needs at least one file.
  if (files.empty()) {
    in.Put(list_top, 2, "There are no files in this directory. Press a key.", text);
    WaitForKeyPress();
    in.Clear(text);
    return std::nullopt;
  }
  const int count = static_cast<int>(files.size());
  int current = 0;
  int first = 0;
  for (;;) {
    // Scrolls just far enough to keep the selection visible: with 19 list rows and current at 19,
    // first becomes at least 1. It also repairs a first that PgUp or PgDn moved too far.
    first = std::clamp(first, std::max(0, current - list_rows + 1), current);
    for (int r = 0; r < list_rows; ++r) {
      int i = first + r;
      std::string row = i < count ? Row(files[i], in.cols) : std::string(in.cols, ' ');
      in.Put(list_top + r, 1, row, i == current ? bar : text);
    }
    const host::Input input = host::ReadInput();
    if (input.IsMouse()) {
      long at = current;
      const ListArea area{in.top + list_top - 1, in.left, list_rows, in.cols};
      const bool open = MouseInList(input.mouse, area, first, count, at);
      current = static_cast<int>(at);
      if (open) {
        in.Clear(text);
        return PickedFile{files[current].name, false};
      }
      continue;
    }
    const int k = input.key.Char();
    if (k == key::kEsc) break;
    // A zero character marks a key without one, such as an arrow or F2, which only its scan code
    // tells apart.
    if (k == key::kEnter || k == 0) {
      const int scan = input.key.Scan();
      if (k == key::kEnter || (scan == key::kF2 && offer_remember)) {
        in.Clear(text);
        return PickedFile{files[current].name, scan == key::kF2};
      }
      switch (scan) {
        case key::kUp:
          current = std::max(0, current - 1);
          break;
        case key::kDown:
          current = std::min(count - 1, current + 1);
          break;
        case key::kPgUp:
          current = std::max(0, current - list_rows);
          // Moving first by the same page keeps the bar on its screen row; a negative value lasts
          // only until the clamp at the top of the loop.
          first -= list_rows;
          break;
        case key::kPgDn:
          current = std::min(count - 1, current + list_rows);
          first += list_rows;
          break;
        case key::kHome:
          current = 0;
          break;
        case key::kEnd:
          current = count - 1;
          break;
        default:
          break;
      }
      continue;
    }
    // A first letter: the next file whose name starts with it, round the end.
    uint8_t letter = dos::UpperCase(static_cast<uint8_t>(k));
    // The search starts after the selection and tries the selection itself last, so repeating a
    // letter cycles through its files. With 5 files and current 3 the order is 4, 0, 1, 2, 3.
    for (int step = 1; step <= count; ++step) {
      int i = (current + step) % count;
      if (!files[i].name.empty() &&
          dos::UpperCase(static_cast<uint8_t>(files[i].name[0])) == letter) {
        current = i;
        break;
      }
    }
  }
  in.Clear(text);
  return std::nullopt;
}

}  // namespace bwq
