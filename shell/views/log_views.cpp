// The entries of "BW Logs". This version neither shows nor prints the
// bulletin board's logs: each entry says so and waits for a key.
#include "shell/views/entries.h"

namespace bwq::shell::views {

namespace {
constexpr std::string_view kNoViewer = "This entry has no viewer in this version.";
constexpr std::string_view kNoPrinting = "This entry prints nothing in this version.";
}  // namespace

void DisplayCallersLog() {
  NotInThisVersion("Display Callers Log", kNoViewer);
}
void DisplayHollasopLog() {
  NotInThisVersion("Display Hollasop Log", kNoViewer);
}
void DisplayBwMainAnswers() {
  NotInThisVersion("Display BWMain Answers", kNoViewer);
}
void PrintCallersLog() {
  NotInThisVersion("Print Callers Log", kNoPrinting);
}
void PrintHollasopLog() {
  NotInThisVersion("Print Hollasop Log", kNoPrinting);
}
void PrintAnswersBwMain() {
  NotInThisVersion("Print Answers BwMain", kNoPrinting);
}
void PrintQuestionsBwMain() {
  NotInThisVersion("Print Questions BwMain", kNoPrinting);
}
void PrintAnswersBwNewu() {
  NotInThisVersion("Print Answers BwNewu", kNoPrinting);
}
void PrintQuestionsBwNewu() {
  NotInThisVersion("Print Questions BWNewu", kNoPrinting);
}
void PrintTarvexLog() {
  NotInThisVersion("Print Tarvex Log", kNoPrinting);
}
void PrintBwNoupData() {
  NotInThisVersion("Print BWNoup Data", kNoPrinting);
}
void ViewBwNewsletter() {
  NotInThisVersion("View BW Newsletter", kNoViewer);
}

}  // namespace bwq::shell::views
