/*
 * Draws the screen the data-file editors share and runs their session on the file. EditDataFile
 * makes sure the file exists, opens it, hands control to the caller's edit callback and closes it;
 * a failed open or close throws ProgramEnd, while LockRecord gives its result back to the caller.
 * The drawing functions work on the current window, cursor and text colour, so their order
 * matters: OpenEditorScreen opens the window that CloseEditorScreen closes, and ShowHelpScreen
 * opens and closes its own in between.
 */
#include "screen/editor_frame.h"

#include <cassert>
#include <string>

#include "platform/console.h"
#include "platform/dos/case_fold.h"
#include "platform/dos/paths.h"
#include "platform/halt.h"
#include "platform/host.h"
#include "screen/kit.h"
#include "screen/lock_wait.h"
#include "screen/pause.h"

namespace bwq::editor {
namespace {

constexpr char kBoxTopLeft = '\xC9';
constexpr char kBoxTopRight = '\xBB';
constexpr char kBoxBottomLeft = '\xC8';
constexpr char kBoxBottomRight = '\xBC';
constexpr char kBoxSide = '\xBA';
constexpr char kBoxLine = '\xCD';
constexpr uint8_t kBackdropChar = 178;

constexpr int kHeaderCol = 20;
constexpr int kRuleCol = 6;
constexpr int kRuleLength = 60;
constexpr int kItemCol = 2;

// The main window: light cyan on blue in a yellow-on-black single frame.
constexpr uint8_t kMainText = MakeAttr(11, 1);
constexpr uint8_t kMainFrame = MakeAttr(14, 0);
constexpr uint8_t kHelpText = MakeAttr(14, 0);

void HeaderLine(int col, int row, const std::string& text) {
  crt::GotoXY(col, row);
  crt::Write(text);
  crt::ClrEol();
}

// Returns at once when the name exists, so existing records stay untouched. A new file is closed
// again before EditDataFile opens it by name. data.write_defaults must be set: calling an empty
// std::function throws.
void EnsureFileExists(const DataFile& data) {
  if (dos::Exists(data.dos_name)) return;
  const std::string shown(data.shown_name);
  crt::WriteLn(shown + " Not Found Creating File...");
  crt::Delay(700);
  dos::RecordFile created;
  CheckIo(created.Create(data.dos_name, data.record_size), std::string(data.create_place));
  data.write_defaults(created);
  if (created.Close() != 0) {
    HaltWithLines(0, "Problem Creating " + shown, "Program Halting...");
  }
}

}  // namespace

void OpenEditorScreen(std::string_view top_title, uint8_t top_attr, std::string_view bottom_title,
                      uint8_t bottom_attr) {
  InitWindows();
  FillBlock(1, 1, 25, 80, kBackdropChar, 7);
  // Position, then height and width: rows 2 to 2 + 21 - 1 = 22, columns 5 to 5 + 73 - 1 = 77.
  OpenWindow(2, 5, 21, 73, kMainText, kMainFrame, 1, 8, 2, 1);
  FrameTitle(2, top_attr, top_title);
  FrameTitle(4, bottom_attr, bottom_title);
}

void DrawEditorHeader(std::string_view title, std::string_view credit) {
  // Both borders are built from title's length, so a credit of another length would put its right
  // side out of line with them.
  assert(credit.size() == title.size());
  const std::string line(title.size(), kBoxLine);
  const uint8_t saved = crt::TextAttr();
  crt::ClrScr();
  crt::TextColor(14);
  HeaderLine(kHeaderCol, 2, std::string(" ") + kBoxTopLeft + line + kBoxTopRight + " ");
  HeaderLine(kHeaderCol, 3, std::string(" ") + kBoxSide + std::string(title) + kBoxSide + " ");
  HeaderLine(kHeaderCol, 4, std::string(" ") + kBoxSide + std::string(credit) + kBoxSide + " ");
  HeaderLine(kHeaderCol, 5, std::string(" ") + kBoxBottomLeft + line + kBoxBottomRight + " ");
  HeaderLine(kHeaderCol, 6, "      For BWQUEN35 Version 3.50      ");
  HeaderLine(kRuleCol, 7, " " + std::string(kRuleLength, kBoxLine) + " ");
  // The item lines below take the window's own colour, as they do again
  // after every pop-up window has closed.
  crt::SetTextAttr(saved);
}

int LockRecord(dos::RangeLock& lock, const dos::RecordFile& file, long p, std::string what) {
  // Row 24: below the main window and its shadow, on the backdrop.
  LockWaitLine waiting(std::move(what), {24, 5, 77, kMainText});
  // The hook belongs to waiting, a local that lives until Acquire has returned.
  return lock.Acquire(file, p, dos::kWaitUntilFree, waiting.Hook());
}

void WriteItemLine(int row, std::string_view text) {
  crt::GotoXY(kItemCol, row);
  crt::Write(text);
  crt::ClrEol();
}

int NextCommandKey() {
  return CommandKeyOf(host::ReadKey());
}

int CommandKeyOf(Key key) {
  // Only characters are folded, so q and Q give the same command; an extended key's code passes
  // unchanged.
  return key.IsExtended() ? key.Code() : dos::UpperCase(key.Char());
}

std::string ReadAnswer() {
  return crt::ReadLn(255);
}

bool IsYes(std::string_view answer) {
  // The empty test comes first because front() on an empty view is undefined.
  return !answer.empty() && (answer.front() == 'Y' || answer.front() == 'y');
}

void ShowHelpScreen(std::string_view title, int blank_lines,
                    std::span<const std::string_view> lines) {
  OpenWindow(2, 2, 23, 75, kHelpText, kHelpText, 1, 2, 2, 0);
  FrameTitle(2, MakeAttr(14, 1), title);
  for (int i = 0; i < blank_lines; ++i) crt::WriteLn();
  for (std::string_view line : lines) crt::WriteLn(line);
  crt::TextColor(11);
  crt::Write("<<< Press Any Key To Continue >>>");
  WaitForKeyPress();
  CloseWindow();
}

// Nothing is put between the two parts, so callers supply the spaces themselves, as EditDataFile
// does. The throw unwinds the callers, running their locals' destructors.
void HaltWithLine(int code, std::string_view first, std::string_view second) {
  crt::Write(first);
  crt::Write(second);
  throw ProgramEnd{code, std::string(first) + std::string(second)};
}

void HaltWithLines(int code, std::string_view first, std::string_view second) {
  crt::WriteLn(first);
  crt::WriteLn(second);
  throw ProgramEnd{code, std::string(first) + "\n" + std::string(second)};
}

void CloseEditorScreen() {
  CloseWindow();
  // Set before ClrScr, which clears with the current background.
  crt::TextBackground(0);
  crt::ClrScr();
}

void CheckIo(int err, const std::string& place) {
  if (err != 0) RunError(err, place);
}

void CheckStillInPlace(const dos::RecordFile& file) {
  const dos::RecordFile::Presence presence = file.StillInPlace();
  if (presence == dos::RecordFile::Presence::kInPlace) return;
  const std::string& path = file.HostPath();
  // The part after the last slash: for "/data/a.cfg" rfind gives 5 and substr(6) "a.cfg". Without
  // a slash, npos + 1 wraps to 0 and the whole path is taken.
  const std::string name = dos::NameFromHost(path.substr(path.rfind('/') + 1));
  const char* what = presence == dos::RecordFile::Presence::kRemoved ? "removed" : "replaced";
  throw ProgramEnd{kDataFileGoneExit,
                   name + " was " + what + " while being edited; the last change was not written."};
}

void EditDataFile(dos::RecordFile& file, const DataFile& data, const std::function<void()>& edit) {
  EnsureFileExists(data);
  const std::string shown(data.shown_name);
  if (file.OpenExisting(data.dos_name, data.record_size) != 0) {
    HaltWithLine(1, " Problem Locating " + shown + " File ", " Program Halting... ");
  }
  // edit takes no arguments, so it must reach the open file through what it captures. When it
  // throws, the Close below is not reached.
  edit();
  if (file.Close() != 0) {
    HaltWithLine(1, " Problem Closing " + shown + " ", " Program Halting... ");
  }
}

}  // namespace bwq::editor
