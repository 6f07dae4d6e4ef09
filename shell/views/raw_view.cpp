/*
 * Stands in for the views of a data file whose layout is missing from the settings: it says so,
 * and on R lets a file be picked and its records be looked at as offsets, hex and text.
 * MissingLayout asks for the record size and the header length and hands them to RunRawView, which
 * builds a layout without fields from them and then loops over drawing, a key and the new
 * position. Leaving the viewer, or Esc at a question, comes back to the notice, drawn afresh.
 */
#include "shell/views/raw_view.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/keys.h"
#include "screen/editor_frame.h"
#include "screen/file_picker.h"
#include "screen/kit.h"
#include "shell/views/formats/layout.h"
#include "shell/views/record_store.h"
#include "shell/views/view_text.h"

namespace bwq::shell::views {
namespace {

// A whole number from min to max, asked until one is given, its message
// under the question until then; nothing for Esc, and for Enter alone
// unless empty_means.
std::optional<long> AskNumber(int row, std::string_view prompt, long min, long max,
                              std::optional<long> empty_means = std::nullopt) {
  for (;;) {
    std::optional<std::string> typed = AskRow(row, prompt);
    if (!typed || typed->empty()) {
      // The row below may still hold the range message of an earlier answer, so both ways out
      // blank it.
      WriteRow(row + 1, "");
      return typed ? empty_means : std::nullopt;
    }
    auto n = crt::ParseNumber(*typed);
    if (n && *n >= min && *n <= max) {
      WriteRow(row + 1, "");
      return n;
    }
    WriteRow(row + 1, " Give a whole number from " + std::to_string(min) + " to " +
                          std::to_string(max) + ".");
  }
}

// What F2, F5 and F7 would do, which the layout of section makes possible;
// nothing for another key.
std::optional<std::string> NeedsLayout(int k, std::string_view section) {
  std::string_view doing;
  switch (k) {
    case key::kExtended + key::kF2:
      doing = "Adding";
      break;
    case key::kExtended + key::kF5:
      doing = "Locating";
      break;
    case key::kExtended + key::kF7:
      doing = "Printing";
      break;
    default:
      return std::nullopt;
  }
  return std::string(" ")
      .append(doing)
      .append(" needs [")
      .append(section)
      .append("] in BWQuen.ini.");
}

void RawViewHelp(std::string_view section) {
  const std::string needs =
      "F2, F5, F7 add, locate and print once BWQuen.ini has [" + std::string(section) + "]";
  const std::string_view lines[] = {
      "Without its layout a file is shown raw: each record's bytes",
      "as offsets, hex and text, to find the offsets of the fields.",
      "",
      "R          picks a file and shows its records raw",
      "PgUp/PgDn  the previous and the next record",
      "Home/End   the first and the last record",
      "Up/Down    scroll a record longer than the window",
      "Esc        returns (at a question: leaves it)",
      "",
      needs,
  };
  editor::ShowHelpScreen("[ Help: raw view ]", 0, lines);
}

// One line of the dump: decimal offset, hex bytes, the bytes as text.
std::string DumpLine(std::size_t offset, const uint8_t* bytes, std::size_t n, std::size_t per_row) {
  // Bytes 41 00 42 at offset 16, eight to a row, give "   16 41 00 42 ", then 15 blanks for the
  // five missing bytes, one more blank and "A.B"; the padding keeps the text column in line on a
  // short last row.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%5zu ", offset);
  std::string line = buffer;
  for (std::size_t i = 0; i < per_row; ++i) {
    if (i < n) {
      std::snprintf(buffer, sizeof buffer, "%02X ", bytes[i]);
      line += buffer;
    } else {
      line += "   ";
    }
  }
  line += ' ';
  for (std::size_t i = 0; i < n; ++i) {
    // The console takes control bytes as commands; they show as dots.
    line += bytes[i] < 32 || bytes[i] == 255 ? '.' : static_cast<char>(bytes[i]);
  }
  return line;
}

}  // namespace

void MissingLayout(std::string_view section) {
  const std::string name(section);
  for (;;) {
    crt::ClrScr();
    WriteRow(2, " BWQuen.ini has no [" + name + "] section:");
    WriteRow(3, " the layout of this file is not known.");
    WriteRow(4, " For example:");
    WriteRow(5, "   [" + name + "]  file = DATA.BBS  record = 256");
    WriteRow(6, "   field = Name, string, 0, 36");
    WriteRow(7, " (one setting a line; the manual tells all)");
    WriteRow(9, " <R> Raw view of a file, to find the offsets");
    WriteRow(10, " F1 Help   Any other key returns");
    int k = editor::NextCommandKey();
    // Help and the layout messages stay in this inner loop, as the outer one clears the screen and
    // would wipe the message on row 12 before it was read.
    for (;;) {
      if (k == key::kExtended + key::kF1) {
        RawViewHelp(name);
      } else if (auto needs = NeedsLayout(k, name)) {
        WriteRow(12, *needs);
      } else {
        break;
      }
      k = editor::NextCommandKey();
    }
    if (k != 'R') return;
    auto picked = PickFile("The file to view raw:", false);
    if (!picked) continue;
    const std::string file = picked->name;
    crt::ClrScr();
    // Stays -1 when the file cannot be opened, and the title then leaves the size out; RunRawView
    // opens the file again by itself and reports its own failure.
    int64_t bytes = -1;
    {
      dos::SharedFile probe;
      if (probe.Open(file, false) == 0) probe.Size(bytes);
    }
    WriteRow(2, " " + file + (bytes >= 0 ? ": " + std::to_string(bytes) + " bytes" : ""));
    auto size = AskNumber(4, " Bytes per record: ", 1, static_cast<long>(layout::kMaxRecordSize));
    if (!size) continue;
    auto header = AskNumber(6, " Bytes before the first record (Enter: 0): ", 0,
                            static_cast<long>(layout::kMaxRecordSize), 0L);
    // This tests whether there was an answer, not its value: Enter gives 0 and goes on, only Esc
    // goes back to the notice.
    if (!header) continue;
    RunRawView(file, static_cast<std::size_t>(*size), static_cast<std::size_t>(*header), name);
  }
}

void RunRawView(std::string_view dos_name, std::size_t record_size, std::size_t header,
                std::string_view section) {
  layout::Layout raw;
  raw.file = std::string(dos_name);
  raw.record_size = record_size;
  raw.header = header;
  RecordStore store(raw);
  const crt::TextWindow w = crt::GetWindow();
  crt::ClrScr();
  if (int err = store.Open(false)) {
    ShowNotice(OpenFailure(raw.file, err));
    return;
  }
  // A full row takes 6 columns of offset, 3 for each byte in hex, a blank and 1 for each byte as
  // text: 6 + 48 + 1 + 16 = 71 for sixteen bytes, 39 for eight. The window's last column is left
  // out of the count.
  const std::size_t per_row = w.Width() - 1 >= 71 ? 16 : 8;
  // Three rows are kept back: the title on top, the message and the key line at the bottom. A
  // window of 25 rows shows 22 dump lines, on rows 2 to 23.
  const int rows = std::max(1, w.Height() - 3);
  // Rounded up, so a part row counts: 100 bytes at 16 a row make 7 lines, the last with 4 bytes.
  const long lines = static_cast<long>((record_size + per_row - 1) / per_row);
  long index = 0;
  long scroll = 0;
  std::string message;
  for (;;) {
    const long count = store.Count();
    // The key handlers below move index and scroll without looking at the limits; both are brought
    // back into range here before they are used. PgUp on the first record gives -1 and becomes 0,
    // as does End in an empty file.
    index = std::clamp(index, 0L, std::max(0L, count - 1));
    scroll = std::clamp(scroll, 0L, std::max(0L, lines - rows));
    Record record;
    // An empty file or a failed read shows as record 0 with blank rows, and the keys go on
    // working.
    const bool have = count > 0 && store.Read(index, record) == 0;
    WriteRow(1, " " + raw.file + "  record " + std::to_string(have ? index + 1 : 0) + " of " +
                    std::to_string(count) + "  (" + std::to_string(record_size) + " bytes)");
    for (int i = 0; i < rows; ++i) {
      const long line = scroll + i;
      if (!have || line >= lines) {
        WriteRow(2 + i, "");
        continue;
      }
      const std::size_t at = static_cast<std::size_t>(line) * per_row;
      WriteRow(2 + i,
               DumpLine(at, record.data() + at, std::min(per_row, record_size - at), per_row));
    }
    WriteRow(w.Height() - 1, message);
    WriteRow(w.Height(), lines > rows
                             ? " PgUp/PgDn Record  Home/End  Up/Down Scroll  F1 Help  Esc Return"
                             : " PgUp/PgDn Record  Home/End First/Last  F1 Help  Esc Return");
    int k = editor::NextCommandKey();
    message.clear();
    // The next round draws the message, and the key after that clears it; the position stays as it
    // was.
    if (auto needs = NeedsLayout(k, section)) {
      message = *needs;
      continue;
    }
    switch (k) {
      case key::kExtended + key::kF1:
        RawViewHelp(section);
        break;
      case key::kEsc:
        crt::ClrScr();
        return;
      case key::kExtended + key::kPgDn:
        ++index;
        scroll = 0;
        break;
      case key::kExtended + key::kPgUp:
        --index;
        scroll = 0;
        break;
      case key::kExtended + key::kHome:
        index = 0;
        break;
      case key::kExtended + key::kEnd:
        index = count - 1;
        break;
      case key::kExtended + key::kDown:
        ++scroll;
        break;
      case key::kExtended + key::kUp:
        --scroll;
        break;
      default:
        break;
    }
  }
}

}  // namespace bwq::shell::views
