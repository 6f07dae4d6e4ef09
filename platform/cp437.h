// Code page 437, the character set of every text this system stores and
// shows, and its translation to and from Unicode/UTF-8 for the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bwq {

// The glyph of a screen cell (1-31 and 127 are pictures on a PC screen).
char32_t Cp437ToUnicode(uint8_t ch);
// The code page 437 byte that shows cp, if any.
std::optional<uint8_t> UnicodeToCp437(char32_t cp);

void AppendUtf8(std::string& out, char32_t cp);
// The glyph of a screen cell in UTF-8: one to three bytes (every glyph of
// the code page is in Unicode's first plane).
struct Utf8Glyph {
  char bytes[3];
  uint8_t size;
};
// The glyphs of the 256 cells, by byte.
const Utf8Glyph* Cp437Utf8Glyphs();
// Decodes one UTF-8 sequence at pos; gives its length, or nothing when the
// bytes there are not valid UTF-8 (incomplete sequences included).
std::optional<std::size_t> DecodeUtf8(std::string_view text, std::size_t pos, char32_t& cp);

// Every byte as its glyph in UTF-8.
std::string Cp437ToUtf8(std::string_view text);
// Host (UTF-8) text made safe to print on a terminal: line feeds and valid
// characters stay; a control character (C0 or DEL) becomes its code page
// 437 glyph, a C1 control U+FFFD, and a byte that is not valid UTF-8 the
// glyph of that byte in code page 437. Nothing of it acts on the terminal.
std::string VisibleUtf8(std::string_view text);
// Nothing when the text is not valid UTF-8 or holds a character that code
// page 437 has no byte for.
std::optional<std::string> Utf8ToCp437(std::string_view text);

}  // namespace bwq
