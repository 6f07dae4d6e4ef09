// The entries of "BW Views". This version has no editors for the bulletin
// board's data files: each entry says so and waits for a key.
#include "shell/views/entries.h"

namespace bwq::shell::views {

namespace {
constexpr std::string_view kNoEditor = "This entry has no editor in this version.";
}  // namespace

void ViewChgUsers() {
  NotInThisVersion("View/Chg Users", kNoEditor);
}
void FileAreas() {
  NotInThisVersion("File Areas", kNoEditor);
}
void Conferences() {
  NotInThisVersion("Conferences", kNoEditor);
}
void NodeData() {
  NotInThisVersion("Node Data(BW 3.X)", kNoEditor);
}
void SystemData() {
  NotInThisVersion("System Data(BW 3.X)", kNoEditor);
}
void Events() {
  NotInThisVersion("Events", kNoEditor);
}
void TarvexRatios() {
  NotInThisVersion("Tarvex Ratios", kNoEditor);
}
void UsersPointers() {
  NotInThisVersion("Users Pointers", kNoEditor);
}
void PackUsers() {
  NotInThisVersion("Pack Users", kNoEditor);
}
void MessageInfo() {
  NotInThisVersion("Message Info", kNoEditor);
}

}  // namespace bwq::shell::views
