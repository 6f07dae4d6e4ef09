/*
 * Edits the single 228-byte record of bwquen.CFG by redrawing the whole screen after each accepted
 * command. A pass reads the record from the file, prints its seven fields and waits for a key that
 * a command accepts. A field command takes the new text first, then locks the record, reads it
 * again, sets one field and writes the whole record back. Display and update share one record
 * buffer, which each read replaces, so the next pass shows what the file holds.
 */
#include "cfgedit/config_editor.h"

#include <array>
#include <string>

#include "common/records.h"
#include "platform/console.h"
#include "platform/dos/files.h"
#include "platform/dos/locks.h"
#include "platform/keys.h"
#include "screen/editor_frame.h"
#include "screen/kit.h"

namespace bwq::cfgedit {
namespace {

constexpr std::string_view kHeaderTitle = "  Configuration Data For BWQUEN35   ";
constexpr std::string_view kHeaderCredit = "  Directories and the Sysop's Name  ";
// Both strings must stay 36 characters long: a reworded one has to be padded with blanks, or the
// build stops here.
static_assert(kHeaderTitle.size() == 36 && kHeaderCredit.size() == 36);

// The help text names the sysop's name M, as it always has.
constexpr std::array<std::string_view, 10> kHelpLines = {
    "<F> This is the Path to the BWQUEN35 Program.",
    "    I recommend it be the same as BW.",
    "<I> This is the path to the Brinwold Message Directory. ",
    "    For BW 3.0 & 3.1 it has its own path, for BW 2.8 it",
    "    should be the same as your work. ",
    "<J> This is the path to the Brinwold Work Directory. ",
    "<K> This is the Home Brinwold Directory Path. ",
    "<L> This is the path to the External file protocols. ",
    "<M> This is the Sysops name. ",
    " Do Not add the last backslash.. C:\\BW\\WORK  NOT  C:\\BW\\WORK\\ ",
};

// The field of each command letter; the setters keep as many characters as
// the field holds (25 or 30).
struct Field {
  char key;
  std::string_view prompt;
  void (ConfigRecord::*set)(std::string_view);
};
// Command looks a key up here only after its own switch, so a letter taken there, such as Q, would
// not be reached. A new field needs a row here and its own line in Pass, which prints separate
// labels.
constexpr std::array<Field, 7> kFields = {{
    {'F', " Menu Path: ", &ConfigRecord::SetMenuPath},
    {'I', "Msg Path: ", &ConfigRecord::SetMessagePath},
    {'J', "Work Path: ", &ConfigRecord::SetWorkPath},
    {'K', "Bw Path: ", &ConfigRecord::SetBbsPath},
    {'L', "Extrnal Files Path: ", &ConfigRecord::SetExternalPath},
    {'M', "Display Path: ", &ConfigRecord::SetDisplayPath},
    {'N', "Sysops Name: ", &ConfigRecord::SetSysopName},
}};

// The leading blank joins this to the operation's name, giving "Read bwquen.CFG record 1". The
// text counts records from 1, while Seek counts from 0.
constexpr std::string_view kPlace = " bwquen.CFG record 1";

class ConfigEditor {
 public:
  void Run() {
    editor::OpenEditorScreen("[ Config Data For BWQuen 3.5 ]", MakeAttr(11, 0),
                             "[ F1- Help Screen ]", MakeAttr(11, 0));
    // quit_ is tested only between passes, so a command that sets it must also return true to end
    // the key loop inside Pass.
    editor::EditDataFile(file_, kDataFile, [this] {
      while (!quit_) Pass();
    });
    editor::CloseEditorScreen();
  }

 private:
  static void Check(int err, const std::string& place) { editor::CheckIo(err, place); }

  // The callback puts one default record into a created file, because each pass starts by reading
  // record 0 and needs it to exist.
  static inline const editor::DataFile kDataFile = {
      kConfigFileName, ConfigRecord::kSize, "Bwquen.Cfg", "Rewrite bwquen.CFG",
      [](dos::RecordFile& created) {
        Check(created.WriteRecord(DefaultConfig()), "Write" + std::string(kPlace));
      }};

  void Pass() {
    editor::DrawEditorHeader(kHeaderTitle, kHeaderCredit);
    Check(file_.Seek(0), "Seek" + std::string(kPlace));
    Check(file_.ReadRecord(config_), "Read" + std::string(kPlace));
    using editor::WriteItemLine;
    WriteItemLine(9, "<F> Path To Menu: " + config_.MenuPath());
    WriteItemLine(10, "<I> Msg Path: " + config_.MessagePath());
    WriteItemLine(11, "<J> Work Path: " + config_.WorkPath());
    WriteItemLine(12, "<K> Bw Path: " + config_.BbsPath());
    WriteItemLine(13, "<L> External Files Path: " + config_.ExternalPath());
    WriteItemLine(14, "<M> Display Path: " + config_.DisplayPath());
    WriteItemLine(15, "<N> Sysops Name: " + config_.SysopName());
    WriteItemLine(16, "<Q> Quit");
    WriteItemLine(18, "Command ==> ");
    // A key that is no command is dropped without a redraw. An accepted one ends the pass, even
    // "+", and the next pass reads the file again.
    while (!Command(editor::NextCommandKey())) {
    }
  }

  // Carries out the command of key; false when key is none. "+" and "-"
  // are taken and do nothing.
  bool Command(int key) {
    switch (key) {
      case '+':
      case '-':
        return true;
      case 'Q':
      case key::kEsc:
        quit_ = true;
        return true;
      case key::kExtended + key::kF1:
        editor::ShowHelpScreen("[ BWQuen35 Config Help Screen ]", 2, kHelpLines);
        return true;
      default:
        break;
    }
    for (const Field& field : kFields) {
      if (field.key != key) continue;
      crt::Write(field.prompt);
      // The answer is complete before the lock is asked for, so the record is not held while the
      // user types.
      const std::string answer = editor::ReadAnswer();
      // The record is read afresh under its lock and only this field
      // changes: what another editor wrote to the others meanwhile stays.
      editor::CheckStillInPlace(file_);
      dos::RangeLock lock;
      const int err = editor::LockRecord(lock, file_, 0, "The configuration");
      if (err == dos::kLockViolation) return true;  // Esc gave the wait up
      Check(err, "Lock" + std::string(kPlace));
      Check(file_.Seek(0), "Seek" + std::string(kPlace));
      Check(file_.ReadRecord(config_), "Read" + std::string(kPlace));
      (config_.*field.set)(answer);
      // The read has moved the file position past record 0, so the write needs its own seek to
      // land on the same record.
      Check(file_.Seek(0), "Seek" + std::string(kPlace));
      Check(file_.WriteRecord(config_), "Write" + std::string(kPlace));
      return true;
    }
    return false;
  }

  dos::RecordFile file_;
  ConfigRecord config_;
  bool quit_ = false;
};

}  // namespace

void RunConfigEditor() {
  ConfigEditor editor;
  editor.Run();
}

}  // namespace bwq::cfgedit
