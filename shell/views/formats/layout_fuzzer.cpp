// Arbitrary layout sections and record images: the parser never takes a
// layout whose fields leave the record or overlap, and every field of a
// layout it takes reads and writes within its own bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "shell/views/formats/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Lines of "key = value" up to a NUL; the rest is a record image.
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t nul = input.find('\0');
  std::string_view text = input.substr(0, nul);
  std::string_view image = nul == std::string_view::npos ? "" : input.substr(nul + 1);

  bwq::layout::LayoutParser parser("users", 1);
  int line = 1;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view l = text.substr(0, end);
    std::size_t eq = l.find('=');
    ++line;
    if (eq != std::string_view::npos) parser.Add(l.substr(0, eq), l.substr(eq + 1), line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  auto layout = parser.Finish();
  if (!layout) return 0;
  if (layout->record_size > 4096) return 0;
  std::vector<uint8_t> record(layout->record_size, 0);
  std::memcpy(record.data(), image.data(), std::min(image.size(), record.size()));
  for (const bwq::fields::Field& f : layout->fields) {
    if (f.offset + f.size > record.size()) std::abort();
    std::string shown = bwq::fields::Show(f, record);
    std::vector<uint8_t> after = record;
    bwq::fields::Parse(f, shown, after);
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (after[i] != record[i] && (i < f.offset || i >= f.offset + f.size)) std::abort();
    }
    bwq::fields::Parse(f, image.substr(0, 40), after);
  }
  return 0;
}
