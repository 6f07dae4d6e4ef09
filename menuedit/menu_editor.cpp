/*
 * Shows one item of bwquen.mnu at a time and carries out single-key commands on it. Each pass
 * reads the current item and the item count from the file before drawing, so the item buffer is
 * only working space that the next read replaces. Field edits and inactivation share one path that
 * locks the item, reads it again, changes it and writes it back. Adding fills the same buffer from
 * prompts, then writes it at the end of the file. Deleting overwrites an item in place, so the
 * file does not shrink and the other items keep their numbers.
 */
#include "menuedit/menu_editor.h"

#include <array>
#include <string>

#include "common/records.h"
#include "platform/console.h"
#include "platform/dos/files.h"
#include "platform/dos/locks.h"
#include "platform/keys.h"
#include "screen/editor_frame.h"
#include "screen/kit.h"
#include "screen/pause.h"

namespace bwq::menuedit {
namespace {

constexpr std::string_view kHeaderTitle = "   Change A Menu Item Of BWQuen  ";
constexpr std::string_view kHeaderCredit = "   Programs of the Sysop's Menu  ";
// Both strings must stay 33 characters long, padding included, or the build stops here.
static_assert(kHeaderTitle.size() == 33 && kHeaderCredit.size() == 33);

constexpr std::string_view kLimitLine = "** Maximum Allowable Menu Items is 15 **";
constexpr std::string_view kFullLimitLine = " The Maximum Allowable Configurable Menu Items Is 15 ";
static_assert(kItemLimit == 15, "the two limit lines name the limit");

// A new file starts with as many items as the limit allows, so F2 on it leads straight to the full
// window. Room for another program is then made by editing one of the existing items.
constexpr int kDefaultItems = 15;

constexpr std::array<std::string_view, 18> kHelpLines = {
    "<A> This is the name that you want to appear on the menu. ",
    "<B> This is the path to the File that starts that program. ",
    "<C> This is the file name that starts the program. Include the file ",
    "    extension. ",
    "<D> This is the command line parameters for the program, If Any ",
    "    then put them here. If there are none then leave it blank. ",
    "<E> This tells whether the program should pause when done. ",
    "<F> This is the path to BWQUEN. It should be the same for all records ",
    "<G> This tells the computer whether it is a batch file that starts the",
    "    program. ",
    "<H> This is the SysOps Name. ",
    "<I> This is the path to the Brinwold Message Directory. ",
    "    For BW 3.0 it has its own path, for BW 2.8 it should be the same as",
    "    your work. ",
    "<J> This is the path to the Brinwold Work Directory. ",
    "<K> This is the Home Brinwold Directory Path. ",
    "F2  This will allow you to add a record to the database.",
    "F3  This will allow you to inactivate a record. ",
};

// Pop-up windows over the main window: yellow on blue in a double green frame.
constexpr uint8_t kPopupText = MakeAttr(14, 1);
constexpr uint8_t kPopupFrame = MakeAttr(14, 2);

class MenuEditor {
 public:
  void Run() {
    editor::OpenEditorScreen("[ Make Menu Item For BWQuen 3.5 ]", MakeAttr(11, 0),
                             "[ F1: Help ]  [ F2 Add An Item ]  [ F3 Delete An Item ]",
                             MakeAttr(14, 0));
    editor::EditDataFile(file_, kDataFile, [this] {
      // Editing starts at the first item. The loop tests quit_ only between passes, so the command
      // that sets it has to end the current pass as well.
      position_ = 0;
      while (!quit_) Pass();
    });
    editor::CloseEditorScreen();
  }

 private:
  static void Check(int err, const std::string& place) { editor::CheckIo(err, place); }

  static inline const editor::DataFile kDataFile = {
      kMenuFileName, MenuItemRecord::kSize, "Bwquen.Mnu", "Rewrite bwquen.mnu",
      [](dos::RecordFile& created) {
        const MenuItemRecord item = DefaultMenuItem();
        // No seek is needed between the writes, since each one continues where the last ended. The
        // error text counts from 1, so i = 14 names record 15.
        for (int i = 0; i < kDefaultItems; ++i) {
          Check(created.WriteRecord(item), "Write bwquen.mnu record " + std::to_string(i + 1));
        }
      }};

  // The size is asked of the file at each call and not kept, because another editor may append an
  // item while this one runs.
  long Count() {
    long count = 0;
    Check(file_.Count(count), "FileSize bwquen.mnu");
    return count;
  }
  // Takes a zero-based position and names it from 1 in error texts: position 4 is "record 5".
  // Whatever item_ held before is lost, so an unsaved change must not be waiting there.
  void ReadAt(long position) {
    const std::string record = " bwquen.mnu record " + std::to_string(position + 1);
    Check(file_.Seek(position), "Seek" + record);
    Check(file_.ReadRecord(item_), "Read" + record);
  }
  // Writes all 147 bytes of item_, so the caller must have filled the buffer first. A position
  // equal to the item count makes the file one record longer, which is how Append uses it.
  void WriteAt(long position) {
    const std::string record = " bwquen.mnu record " + std::to_string(position + 1);
    Check(file_.Seek(position), "Seek" + record);
    Check(file_.WriteRecord(item_), "Write" + record);
  }
  // The item at the position read afresh under its lock, changed by change
  // (which sets one field) and written back: what another editor wrote to
  // the item's other fields meanwhile stays.
  template <class Change>
  void Update(Change change) {
    editor::CheckStillInPlace(file_);
    dos::RangeLock lock;
    const int err = editor::LockRecord(lock, file_, position_, ItemInUse(position_));
    // The change is dropped without being applied, and the next pass shows the item as the file
    // has it.
    if (err == dos::kLockViolation) return;  // Esc gave the wait up
    Check(err, "Lock bwquen.mnu record " + std::to_string(position_ + 1));
    // The read must come after the lock. Done earlier, it could miss another editor's write, and
    // writing the old bytes back would undo it.
    ReadAt(position_);
    change(item_);
    WriteAt(position_);
  }

  static std::string ItemInUse(long position) {
    return "Menu item " + std::to_string(position + 1);
  }

  void Pass() {
    editor::DrawEditorHeader(kHeaderTitle, kHeaderCredit);
    ReadAt(position_);
    // This count serves both the "of" number on the screen and the key commands of this pass, so
    // stepping and the delete range agree with what the user sees.
    const long count = Count();
    using editor::WriteItemLine;
    WriteItemLine(8, kLimitLine);
    WriteItemLine(9,
                  "Menu Item : " + std::to_string(position_ + 1) + " of " + std::to_string(count));
    WriteItemLine(10, "<A> Display Name: \"" + item_.DisplayName() + "\"");
    WriteItemLine(11, "<B> File Path: " + item_.FilePath());
    WriteItemLine(12, "<C> File Name: " + item_.FileName());
    WriteItemLine(13, "<D> Command Line Parameters: " + item_.Parameters());
    WriteItemLine(14, std::string("<E> Pause Y/N: ") + (item_.PauseAfter() ? "Yes" : "No"));
    WriteItemLine(15, std::string("<G> Batch File Start: ") + (item_.BatchStart() ? "Yes" : "No"));
    WriteItemLine(16, "<Q> Quit ");
    WriteItemLine(18, "Command ==> ");
    while (!Command(editor::NextCommandKey(), count)) {
    }
  }

  // Carries out the command of key; false when key is none.
  bool Command(int key, long count) {
    switch (key) {
      case '+':
        // Wraps from the last item to the first: with 15 items, position 14 gives 15 >= 15 and
        // becomes 0. The >= also brings a position beyond the count back to the start.
        position_ = position_ + 1 >= count ? 0 : position_ + 1;
        return true;
      case '-':
        // Wraps the other way: position 0 gives -1, which becomes 14 when there are 15 items.
        position_ = position_ - 1 < 0 ? count - 1 : position_ - 1;
        return true;
      case 'A':
        EditText("Display Name: ", &MenuItemRecord::SetDisplayName);
        return true;
      case 'B':
        EditText("File Path: ", &MenuItemRecord::SetFilePath);
        return true;
      case 'C':
        EditText("File Name: ", &MenuItemRecord::SetFileName);
        return true;
      case 'D':
        EditText("Prg Parameters: ", &MenuItemRecord::SetParameters);
        return true;
      case 'E':
        EditFlag(" Pause Y/N ? ", &MenuItemRecord::SetPauseAfter);
        return true;
      case 'G':
        EditFlag(" Batch Start Y/N: ", &MenuItemRecord::SetBatchStart);
        return true;
      case 'Q':
      case key::kEsc:
        quit_ = true;
        return true;
      case key::kExtended + key::kF1:
        editor::ShowHelpScreen("[ Ravolet Help Screen ]", 0, kHelpLines);
        return true;
      case key::kExtended + key::kF2:
        AddItem();
        return true;
      case key::kExtended + key::kF3:
        InactivateItem(count);
        return true;
      default:
        return false;
    }
  }

  // The setter comes from the command letter, so one method serves all four texts. The answer is
  // read before Update takes the lock, which keeps the item free while the user types. An empty
  // answer is stored like any other and clears the text, and the setter cuts a long one to 30
  // characters.
  void EditText(std::string_view prompt, void (MenuItemRecord::*set)(std::string_view)) {
    crt::Write(prompt);
    const std::string answer = editor::ReadAnswer();
    Update([&](MenuItemRecord& item) { (item.*set)(answer); });
  }

  // An answer that IsYes does not accept stores false; there is no answer that keeps the old
  // value.
  void EditFlag(std::string_view prompt, void (MenuItemRecord::*set)(bool)) {
    crt::Write(prompt);
    const bool yes = editor::IsYes(editor::ReadAnswer());
    Update([&](MenuItemRecord& item) { (item.*set)(yes); });
  }

  void AddItem() {
    crt::Write("Add Record Y/N: ");
    if (editor::IsYes(editor::ReadAnswer())) {
      // Counting first spares the user the questions when the file is already full. The count is
      // also the zero-based place of the new item: with 12 items it is 12, shown as record number
      // 13.
      const long position = Count();
      // At or past the limit: a file that somehow holds more items never
      // grows further either.
      if (position >= kItemLimit) {
        ShowFullWindow();
      } else {
        FillNewItem(position);
        Append(position);
      }
    }
    // Every path ends at the first item, also after a refusal or a full file, so a new item is not
    // the one shown next.
    position_ = 0;
  }

  // The new item goes after the last one, counted again under the lock of
  // the place it was asked for: another editor may have added one meanwhile.
  void Append(long position) {
    editor::CheckStillInPlace(file_);
    dos::RangeLock lock;
    // The place locked lies just past the last item counted, so two editors that both counted 12
    // items ask for the same lock. If one has added its item by the time the other gets the lock,
    // the other counts 13 and writes at position 13, not over the new item.
    const int err = editor::LockRecord(lock, file_, position, ItemInUse(position));
    if (err == dos::kLockViolation) return;  // Esc gave the wait up
    Check(err, "Lock bwquen.mnu record " + std::to_string(position + 1));
    const long at = Count();
    if (at >= kItemLimit) {
      // The window waits for a key, so the lock is given up first; otherwise it would be held
      // until the user reacted. The answers typed for the new item are dropped.
      lock.Release();
      ShowFullWindow();
      return;
    }
    // Unlike Update, this does not read first: the answers exist only in item_, and a read would
    // replace them.
    WriteAt(at);
  }

  void ShowFullWindow() {
    OpenWindow(5, 5, 10, 60, kPopupText, kPopupFrame, 2, 1, 2, 0);
    crt::WriteLn(" The Configurable Items DataBase Is Full !! ");
    crt::WriteLn(kFullLimitLine);
    crt::WriteLn(" Please Consult The Users Manual. ");
    crt::WriteLn(std::string(34, ' '));
    crt::WriteLn(" <<< Press Any Key To Continue >>> ");
    WaitForKeyPress();
    CloseWindow();
  }

  // The new item's bytes that no answer sets stay as the buffer held them.
  void FillNewItem(long position) {
    // Only the buffer changes here, nothing in the file. It still holds the item that Pass last
    // read, so the reserved bytes and the text tails of that item go into the new one. No read may
    // come between this and Append.
    OpenWindow(5, 5, 15, 60, kPopupText, kPopupFrame, 2, 1, 2, 0);
    FrameTitle(2, 14, " Add A User ");
    crt::WriteLn(" Record Number: " + std::to_string(position + 1));
    crt::Write(" Display Name: ");
    item_.SetDisplayName(editor::ReadAnswer());
    crt::Write(" File Path: ");
    item_.SetFilePath(editor::ReadAnswer());
    crt::Write(" File Name: ");
    item_.SetFileName(editor::ReadAnswer());
    crt::Write(" Command Line: ");
    item_.SetParameters(editor::ReadAnswer());
    crt::Write(" Pause Y/N ");
    item_.SetPauseAfter(editor::IsYes(editor::ReadAnswer()));
    crt::Write(" Batch Start Y/N ");
    item_.SetBatchStart(editor::IsYes(editor::ReadAnswer()));
    CloseWindow();
  }

  // A number outside the file, or an answer that is no number, changes
  // nothing: writing past the end would leave a gap of undefined records.
  void InactivateItem(long count) {
    crt::Write("Delete Which Item: ");
    const auto number = crt::ParseNumber(editor::ReadAnswer());
    // The emptiness test must stand first, as the other two look into the parsed number. With 15
    // items, 1 to 15 pass, while 0 and 16 return here.
    if (!number || *number < 1 || *number > count) return;
    // Update works on position_, so the chosen item has to become the current one; it is also the
    // item the next pass shows. Answer 3 gives position 2.
    position_ = *number - 1;
    // The item's own bytes that carry no meaning are kept.
    Update([](MenuItemRecord& item) { MakeInactive(item); });
  }

  dos::RecordFile file_;
  MenuItemRecord item_;
  // Zero-based, while the screen, the prompts and the error texts count from 1.
  long position_ = 0;
  bool quit_ = false;
};

}  // namespace

void RunMenuEditor() {
  MenuEditor editor;
  editor.Run();
}

}  // namespace bwq::menuedit
