/*
 * Draws rows of text and takes typed input for list views, measured against the console window
 * that is current at the call. WriteWrapped and AskRow draw and blank their rows through WriteRow,
 * which drops a row outside the window without a word and covers the full width of one inside it.
 */
#include "shell/views/view_text.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/keys.h"
#include "screen/editor_frame.h"
#include "screen/inside.h"
#include "screen/kit.h"
#include "screen/pause.h"

namespace bwq::shell::views {

void WriteRow(int row, std::string text) {
  const crt::TextWindow w = crt::GetWindow();
  if (row < 1 || row > w.Height()) return;
  text.resize(static_cast<std::size_t>(w.Width()), ' ');
  // Straight into the cells: the last column of the last row never scrolls.
  WriteDirect(w.top + row - 1, w.left, text, crt::TextAttr());
}

int WriteWrapped(int row, std::string_view text, int indent) {
  const std::string margin(static_cast<std::size_t>(std::max(0, indent)), ' ');
  for (const std::string& line : WrapText(text, crt::GetWindow().Width() - indent)) {
    WriteRow(row++, margin + line);
  }
  // Rows below the window are counted though not drawn, so the result can lie past its last row.
  return row;
}

std::optional<std::string> AskRow(int row, std::string_view prompt) {
  WriteRow(row, "");
  crt::GotoXY(1, row);
  crt::Write(prompt);
  CursorOn();
  std::optional<std::string> answer = crt::ReadLnOrEsc(255);
  CursorOff();
  if (!answer) {
    WriteRow(row, "");
    return std::nullopt;
  }
  while (!answer->empty() && answer->back() == ' ') answer->pop_back();
  return answer;
}

// Position is not clamped here: PgUp from 3 with a page of 10 leaves -7 for the caller to correct.
bool MoveInList(int k, long page, long last, long& position) {
  switch (k) {
    case key::kExtended + key::kUp:
      --position;
      return true;
    case key::kExtended + key::kDown:
      ++position;
      return true;
    case key::kExtended + key::kPgUp:
      position -= page;
      return true;
    case key::kExtended + key::kPgDn:
      position += page;
      return true;
    case key::kExtended + key::kHome:
      position = 0;
      return true;
    case key::kExtended + key::kEnd:
      position = last;
      return true;
    default:
      return false;
  }
}

void ShowNotice(const std::string& text) {
  crt::ClrScr();
  const Inside window = InsideOfConsoleWindow();
  // One column less than the window, because the text starts at column 2.
  ShowMessageAndWait(window, crt::TextAttr(), {text},
                     {.row = 2, .col = 2, .width = window.cols - 1});
}

}  // namespace bwq::shell::views
