#include "shell/views/view_text.h"

#include <algorithm>

#include "platform/console.h"
#include "screen/editor_frame.h"
#include "screen/kit.h"

namespace bwq::shell::views {

void WriteRow(int row, std::string text) {
  const crt::TextWindow w = crt::GetWindow();
  if (row < 1 || row > w.Height()) return;
  text.resize(static_cast<std::size_t>(std::max(1, w.Width() - 1)), ' ');
  crt::GotoXY(1, row);
  crt::Write(text);
}

std::string AskRow(int row, std::string_view prompt) {
  WriteRow(row, "");
  crt::GotoXY(1, row);
  crt::Write(prompt);
  CursorOn();
  std::string answer = editor::ReadAnswer();
  CursorOff();
  while (!answer.empty() && answer.back() == ' ') answer.pop_back();
  return answer;
}

void ShowNotice(const std::string& text) {
  crt::ClrScr();
  WriteRow(2, " " + text);
  WriteRow(4, " <<< Press Any Key To Continue >>>");
  editor::WaitForKeyPress();
}

}  // namespace bwq::shell::views
