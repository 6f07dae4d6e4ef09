// The routines behind the entries of "BW Views" and "BW Logs", one for each,
// named after the entry's menu text.
#pragma once

#include <string_view>

namespace bwq::shell::views {

// "BW Views".
void ViewChgUsers();
void FileAreas();
void Conferences();
void NodeData();
void SystemData();
void Events();
void TarvexRatios();
void UsersPointers();
void PackUsers();
void MessageInfo();

// "BW Logs".
void DisplayCallersLog();
void DisplayHollasopLog();
void DisplayBwMainAnswers();
void PrintCallersLog();
void PrintHollasopLog();
void PrintAnswersBwMain();
void PrintQuestionsBwMain();
void PrintAnswersBwNewu();
void PrintQuestionsBwNewu();
void PrintTarvexLog();
void PrintBwNoupData();
void ViewBwNewsletter();

}  // namespace bwq::shell::views
