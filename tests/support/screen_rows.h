// Reading the screen back in tests: rows as text (code page 437 shown as
// Unicode) and as attribute maps (two hex digits a cell), and a comparison
// of a rectangle against golden lines that prints both side by side.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/screen_memory.h"

namespace bwq::testing {

// n cells of a row from col, as their code-page bytes (for plain ASCII).
inline std::string Cells(int row, int col, int n) {
  std::string out;
  for (int c = col; c < col + n; ++c) out += static_cast<char>(Screen().Char(row, c));
  return out;
}

// The same from a copy of the screen memory (Snapshot, a presented frame).
inline std::string Cells(const std::vector<uint8_t>& screen, int row, int col, int n) {
  std::string out;
  for (int c = col; c < col + n; ++c) {
    out += static_cast<char>(screen[static_cast<std::size_t>(((row - 1) * 80 + c - 1) * 2)]);
  }
  return out;
}

// Cells from..to of a row as text (code page 437 shown as Unicode).
inline std::string RowText(int row, int from = 1, int to = 80) {
  std::string out;
  for (int c = from; c <= to; ++c) AppendUtf8(out, Cp437ToUnicode(Screen().Char(row, c)));
  return out;
}

inline std::string RowAttrs(int row, int from = 1, int to = 80) {
  std::string out;
  char hex[3];
  for (int c = from; c <= to; ++c) {
    std::snprintf(hex, sizeof hex, "%02X", Screen().Attr(row, c));
    out += hex;
  }
  return out;
}

// The same attribute n times, as RowAttrs shows it.
inline std::string Attrs(uint8_t attr, int n) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", attr);
  std::string out;
  for (int i = 0; i < n; ++i) out += hex;
  return out;
}

// Rows top.. of columns left..right against golden text lines and, when
// given, golden attribute lines. A text line shorter than the box stands
// for itself followed by blanks.
inline ::testing::AssertionResult BoxIs(int top, int left, int right,
                                        const std::vector<std::string>& text,
                                        const std::vector<std::string>& attrs = {}) {
  bool ok = true;
  std::string report;
  const int width = right - left + 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    int row = top + static_cast<int>(i);
    std::string got = RowText(row, left, right);
    std::string got_attrs = RowAttrs(row, left, right);
    int glyphs = 0;  // UTF-8 lead bytes
    for (char ch : text[i]) glyphs += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    std::string want =
        text[i] + std::string(static_cast<std::size_t>(std::max(0, width - glyphs)), ' ');
    bool line_ok = got == want && (attrs.empty() || got_attrs == attrs[i]);
    ok = ok && line_ok;
    report += (line_ok ? "  row " : "! row ") + std::to_string(row) + "\n    got  |" + got + "|  " +
              got_attrs + "\n    want |" + want + "|  " +
              (attrs.empty() ? std::string("-") : attrs[i]) + "\n";
  }
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n" << report;
}

// Every cell of the screen, for exact before/after comparisons.
inline std::vector<uint8_t> Snapshot() {
  const ScreenMemory& s = Screen();
  return std::vector<uint8_t>(s.Data(), s.Data() + s.Size());
}

}  // namespace bwq::testing
