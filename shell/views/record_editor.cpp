#include "shell/views/record_editor.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos/case_fold.h"
#include "platform/dos/dos_error.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "screen/editor_frame.h"
#include "screen/kit.h"
#include "screen/list_mouse.h"
#include "screen/lock_wait.h"
#include "shell/views/long_pass.h"
#include "shell/views/print_list.h"
#include "shell/views/record_store.h"
#include "shell/views/view_text.h"

namespace bwq::shell::views {
namespace {

using fields::Field;

constexpr std::string_view kInUse = "Record in use by another node";
// Records per read when the file is searched or printed.
constexpr long kLocateRun = 4096;

// The letters of a form's lines; Q quits, as in the other editors.
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPRSTUVWXYZ";

// The record list's columns: two blanks between them, none cut narrower.
constexpr std::size_t kColumnGap = 2;
constexpr std::size_t kNarrowest = 4;
// Ends a text cut to its column (code page 437 has no ellipsis).
constexpr char kCut = '~';

struct Column {
  const Field* field;
  std::size_t width;
};

// text in width columns: cut with kCut where longer, numbers to the right.
std::string Fit(std::string text, std::size_t width, bool right) {
  if (text.size() > width) {
    text.resize(width - 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    text += kCut;
  }
  const std::size_t pad = width - text.size();
  return right ? std::string(pad, ' ') + text : text + std::string(pad, ' ');
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  text.resize(width, ' ');
  return text;
}

// Blue on cyan for the highlighted record: the window's colours swapped.
uint8_t Highlight(uint8_t attr) {
  // Foreground and background trade places, and the brightness bit stays with the foreground: 0x13
  // becomes 0x31, 0x1B becomes 0x39. The top bit is dropped.
  return static_cast<uint8_t>(((attr & 0x07) << 4) | ((attr >> 4) & 0x07) | (attr & 0x08));
}

bool IsText(const Field& f) {
  return f.type == fields::FieldType::kShortString || f.type == fields::FieldType::kFixedText;
}

// What a good answer looks like, after the field's name in the prompt.
std::string Hint(const Field& f) {
  using fields::FieldType;
  switch (f.type) {
    case FieldType::kShortString:
      // The first byte of the field holds the length, so a field of 36 bytes takes 35 characters.
      return " (up to " + std::to_string(f.size - 1) + ")";
    case FieldType::kFixedText:
      return " (up to " + std::to_string(f.size) + ")";
    case FieldType::kBoolean:
    case FieldType::kFlag:
      return " (Y/N)";
    case FieldType::kDosDate:
      return " (MM-DD-YY)";
    case FieldType::kDosTime:
      return " (HH:MM:SS)";
    default:
      return "";
  }
}

std::string Describe(int err) {
  return "Not written: DOS error " + std::to_string(err) + ".";
}

class RecordEditor {
 public:
  RecordEditor(const layout::Layout& layout, const EditorOptions& options)
      : layout_(layout), store_(layout), options_(options) {}

  void Run() {
    window_ = crt::GetWindow();
    attr_ = crt::TextAttr();
    // One column less than the window, since a character in the last cell would scroll it.
    width_ = static_cast<std::size_t>(std::max(10, window_.Width() - 1));
    int err = store_.Open(!options_.read_only);
    // A file that may not be written is still shown: it is opened again for reading, and CanChange
    // then turns off adding and changing.
    if (err == dos::kAccessDenied && !options_.read_only) {
      err = store_.Open(false);
      if (err == 0) message_ = layout_.file + " is read-only: nothing can be changed.";
    }
    if (err != 0) {
      Notice(OpenFailure(layout_.file, err));
      return;
    }
    if (options_.single_record) {
      if (store_.Count() == 0) {
        Notice(layout_.file + " holds no record.");
      } else {
        Form(0);
      }
    } else {
      List();
    }
    crt::SetTextAttr(attr_);
    crt::ClrScr();
  }

 private:
  int Height() const { return window_.Height(); }
  int ListRows() const { return std::max(1, Height() - 4); }
  int FormRows() const { return std::clamp(Height() - 4, 1, static_cast<int>(kLetters.size())); }
  bool CanChange() const { return store_.Writable(); }

  void Line(int row, std::string_view text, bool highlighted = false) {
    // In a very low window the fixed rows can fall outside it; they are left out instead of being
    // written elsewhere.
    if (row < 1 || row > Height()) return;
    crt::GotoXY(1, row);
    crt::SetTextAttr(highlighted ? Highlight(attr_) : attr_);
    crt::Write(Padded(std::string(text), width_));
    crt::SetTextAttr(attr_);
    // The last column too (written there, the text would scroll the last
    // row): a long answer that wrapped may have left a character in it.
    crt::ClrEol();
  }

  void Notice(const std::string& text) { ShowNotice(text); }

  // Asks on the row above the last, so that Enter does not scroll the
  // window; the answer as typed, nothing for Esc.
  std::optional<std::string> Ask(std::string_view prompt) {
    Line(Height() - 1, "");
    crt::GotoXY(1, Height() - 1);
    crt::Write(prompt);
    CursorOn();
    std::optional<std::string> answer = crt::ReadLnOrEsc(255);
    CursorOff();
    return answer;
  }

  // The bottom row says so while another node holds the lock.
  LockWaitLine WaitLine(std::string what) const {
    const int row = window_.top + Height() - 1;
    return LockWaitLine(std::move(what), {row, window_.left, window_.right, attr_});
  }

  static std::string DropTrailingBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  std::string KeyName() const {
    const Field* key = layout_.KeyField();
    return key ? key->name : "record";
  }

  std::string KeyText(const Record& r) const {
    const Field* key = layout_.KeyField();
    return key ? fields::Show(*key, r) : "";
  }

  bool Deleted(const Record& r) const {
    // A layout need not name a mark, and then no record counts as deleted.
    const Field* mark = layout_.Get(layout_.deleted);
    return mark && fields::IsSet(*mark, r);
  }

  // Another node packed or replaced the file: its records are shown afresh
  // (their numbers may have changed), and the change is not written.
  void Reopen() {
    const bool writable = store_.Writable();
    // Tried in the old mode first, then for reading, so that the records can still be shown when
    // writing is no longer allowed.
    if (store_.Open(writable) != 0) store_.Open(false);
    message_ = layout_.file + " was replaced meanwhile: shown afresh, nothing written.";
  }

  // --- The list ---

  void List() {
    for (;;) {
      const long count = store_.Count();
      current_ = std::clamp(current_, 0L, std::max(0L, count - 1));
      if (current_ < top_) top_ = current_;
      if (current_ >= top_ + ListRows()) top_ = current_ - ListRows() + 1;
      DrawList(count);
      const host::Input input = host::ReadInput();
      message_.clear();
      // A click on a key of the window's hint is that key.
      const int k = input.IsMouse() ? FrameHintKey(input.mouse) : editor::CommandKeyOf(input.key);
      if (input.IsMouse() && k == 0) {
        // The records from the list's third line on (DrawList).
        const ListArea area{window_.top + 2, window_.left, ListRows(), window_.Width()};
        if (MouseInList(input.mouse, area, top_, count, current_)) Form(current_);
        continue;
      }
      if (MoveInList(k, ListRows(), count - 1, current_)) continue;
      switch (k) {
        case key::kEsc:
          return;
        case key::kEnter:
          if (count > 0) Form(current_);
          break;
        case key::kExtended + key::kF1:
          Help();
          break;
        case key::kExtended + key::kF2:
          if (long added = Add([&] { DrawList(store_.Count()); }); added >= 0) Form(added);
          break;
        case key::kExtended + key::kF5:
          Locate();
          break;
        case key::kExtended + key::kF7:
          Print(count);
          break;
        default:
          break;
      }
    }
  }

  // The columns that fit in room: those of the layout's list = (the
  // widest cut, and the last left out, until they fit), or else the key and
  // those of the fields after it that fit whole in what is left, one too
  // wide passed over for the later ones. Each is as wide as the longest
  // value its field can show, or its name where that is longer.
  std::vector<Column> Columns(std::size_t room) const {
    std::vector<Column> columns;
    const bool chosen = !layout_.list.empty();
    if (chosen) {
      for (int i : layout_.list) columns.push_back({layout_.Get(i), 0});
    } else if (const Field* key = layout_.KeyField()) {
      columns.push_back({key, 0});
      for (auto i = static_cast<std::size_t>(key - layout_.fields.data()) + 1;
           i < layout_.fields.size(); ++i) {
        if (static_cast<int>(i) != layout_.deleted) columns.push_back({&layout_.fields[i], 0});
      }
    }
    std::size_t used = 0;
    std::size_t kept = 0;
    for (Column& c : columns) {
      c.width = std::max(fields::ShownWidth(*c.field), c.field->name.size());
      const std::size_t need = c.width + (kept == 0 ? 0 : kColumnGap);
      if (!chosen && kept > 0 && used + need > room) continue;
      used += need;
      columns[kept++] = c;
    }
    columns.resize(kept);
    while (used > room && !columns.empty()) {
      auto widest =
          std::max_element(columns.begin(), columns.end(),
                           [](const Column& a, const Column& b) { return a.width < b.width; });
      if (widest->width > kNarrowest) {
        --widest->width;
        --used;
      } else {
        used -= columns.back().width + (columns.size() > 1 ? kColumnGap : 0);
        columns.pop_back();
      }
    }
    return columns;
  }

  std::string Cells(const std::vector<Column>& columns, const Record* r) const {
    std::string cells;
    for (const Column& c : columns) {
      if (!cells.empty()) cells += std::string(kColumnGap, ' ');
      const bool number = fields::IsNumeric(c.field->type);
      cells += Fit(r ? fields::Show(*c.field, *r) : c.field->name, c.width, number);
    }
    while (!cells.empty() && cells.back() == ' ') cells.pop_back();
    return cells;
  }

  // The number and the mark of a deleted record before the columns.
  std::size_t Lead(int digits) const { return static_cast<std::size_t>(digits) + 3; }

  std::string ListLine(long index, const Record& r, int digits,
                       const std::vector<Column>& columns) const {
    std::string number = std::to_string(index + 1);
    number.insert(
        0, static_cast<std::size_t>(std::max(0, digits - static_cast<int>(number.size()))), ' ');
    return " " + number + (Deleted(r) ? "* " : "  ") + Cells(columns, &r);
  }

  std::string HeaderLine(int digits, const std::vector<Column>& columns) const {
    return std::string(Lead(digits), ' ') + Cells(columns, nullptr);
  }

  std::string TitleLine(long count) const {
    return layout_.file + ": " + std::to_string(count) + " record" + (count == 1 ? "" : "s");
  }

  int Digits(long count) const {
    // At least three columns, more once the count needs them: 1000 records take four.
    return std::max(3, static_cast<int>(std::to_string(std::max(1L, count)).size()));
  }

  std::vector<Column> ListColumns(int digits) const {
    return Columns(width_ > Lead(digits) ? width_ - Lead(digits) : 0);
  }

  void DrawList(long count) {
    const int digits = Digits(count);
    const std::vector<Column> columns = ListColumns(digits);
    Line(1, " " + TitleLine(count));
    Line(2, HeaderLine(digits, columns));
    std::vector<uint8_t> run;
    long got = 0;
    if (count > 0) store_.ReadRun(top_, ListRows(), run, got);
    for (int i = 0; i < ListRows(); ++i) {
      const long index = top_ + i;
      if (i < got) {
        Record r(run.begin() + static_cast<long>(i * layout_.record_size),
                 run.begin() + static_cast<long>((i + 1) * layout_.record_size));
        Line(3 + i, ListLine(index, r, digits, columns), index == current_);
      } else if (i == 0 && count == 0) {
        Line(3, CanChange() ? " No records yet: F2 adds one." : " No records.");
      } else {
        Line(3 + i, "");
      }
    }
    Line(Height() - 1, message_.empty() ? "" : " " + message_);
    const bool wide = width_ >= 62;
    Line(Height(), CanChange()
                       ? (wide ? " Enter Open  F2 Add  F5 Locate  F7 Print  F1 Help  Esc Return"
                               : " Enter  F2 Add  F5 Find  F7 Print  F1  Esc")
                       : (wide ? " Enter Open  F5 Locate  F7 Print  F1 Help  Esc Return"
                               : " Enter  F5 Find  F7 Print  F1  Esc"));
  }

  // Asks for the new record's key and adds the record; its index, or -1
  // when nothing was added. redraw puts back the screen the question stands
  // on, before a wrong key is said.
  long Add(const std::function<void()>& redraw) {
    if (!CanChange()) return -1;
    const Field* key = layout_.KeyField();
    Record record(layout_.record_size, 0);
    for (;;) {
      std::optional<std::string> answer = Ask(" New record, " + KeyName() + ": ");
      if (!answer) return -1;
      std::string typed = DropTrailingBlanks(*answer);
      if (typed.empty()) return -1;
      if (!key) break;
      auto wrong = fields::Parse(*key, typed, record);
      if (!wrong) wrong = KeyHeld(record, -1);
      if (!wrong) break;
      // Said on the last row: the question takes the row above it.
      redraw();
      Line(Height(), " " + *wrong);
    }
    long index = 0;
    int err = 0;
    {
      LockWaitLine waiting = WaitLine("The end of " + layout_.file);
      err = store_.Append(record, index, dos::kRecordLockWaitMs, waiting.Hook());
    }
    if (err == kFileReplaced) {
      Reopen();
      return -1;
    }
    if (err != 0) {
      message_ = err == dos::kLockViolation ? std::string(kInUse) : Describe(err);
      return -1;
    }
    current_ = index;
    message_ = "Record " + std::to_string(index + 1) + " added.";
    return index;
  }

  // Why the key of record cannot be taken: another user (a record other
  // than except, not marked deleted) holds it, in any letter case.
  std::optional<std::string> KeyHeld(const Record& record, long except) const {
    const Field* key = layout_.KeyField();
    const std::string text = KeyText(record);
    // FindKey gives -1 when the layout has no key, so the test below covers that case along with a
    // free key.
    const long holder = FindKey(store_, text, except);
    if (!key || holder < 0) return std::nullopt;
    Record held;
    if (store_.Read(holder, held) != 0) return std::nullopt;
    return "Record " + std::to_string(holder + 1) + " holds " + key->name + " \"" + KeyText(held) +
           "\" already.";
  }

  // True when a record was found (current_ is then on it).
  bool Locate() {
    std::optional<std::string> answer = Ask(" Locate " + KeyName() + ": ");
    if (!answer) return false;
    std::string typed = DropTrailingBlanks(*answer);
    if (typed.empty()) return false;
    LongPass pass([&](long done, long total) {
      Line(Height() - 1, " Locating: " + std::to_string(done) + " of " + std::to_string(total) +
                             " records searched, Esc stops");
    });
    long found = LocateKey(store_, typed, current_ + 1, &pass);
    if (pass.Cancelled()) {
      message_ = "Locate stopped by Esc.";
      return false;
    }
    if (found < 0) {
      message_ = "No " + KeyName() + " holds \"" + typed + "\".";
      return false;
    }
    current_ = found;
    return true;
  }

  void Print(long count) {
    const int digits = Digits(count);
    const std::vector<Column> columns = ListColumns(digits);
    long index = -2;
    std::vector<uint8_t> run;
    long run_first = 0, run_got = 0;
    PrintOutcome outcome = PrintLines(
        [&](std::string& line) {
          if (index < 0) {
            line = index == -2 ? TitleLine(count) : HeaderLine(digits, columns);
            ++index;
            return true;
          }
          if (index >= count) return false;
          if (index >= run_first + run_got) {
            run_first = index;
            if (store_.ReadRun(index, kLocateRun, run, run_got) != 0 || run_got == 0) return false;
          }
          const std::size_t at = static_cast<std::size_t>(index - run_first) * layout_.record_size;
          Record r(run.begin() + static_cast<long>(at),
                   run.begin() + static_cast<long>(at + layout_.record_size));
          line = ListLine(index, r, digits, columns);
          ++index;
          return true;
        },
        count + 2);
    message_ = ReportOnRow(outcome, "Printed " + std::to_string(std::max(0L, index)) + " records.");
  }

  // One record, a line a field, as its form shows it.
  void PrintRecord(long index, long count, const Record& record) {
    std::size_t next = 0;
    PrintOutcome outcome = PrintLines(
        [&](std::string& line) {
          if (next > layout_.fields.size()) return false;
          if (next == 0) {
            line = layout_.file + ": record " + std::to_string(index + 1) + " of " +
                   std::to_string(count) + (Deleted(record) ? "   (marked deleted)" : "");
          } else {
            const Field& field = layout_.fields[next - 1];
            line = "  " + field.name + ": " + fields::Show(field, record);
          }
          ++next;
          return true;
        },
        static_cast<long>(layout_.fields.size()) + 1);
    message_ = ReportOnRow(outcome, "Printed record " + std::to_string(index + 1) + ".");
  }

  // F7 in a form: this record or the whole list, as the sysop chooses.
  void PrintFromForm(long index, long count, const Record& record) {
    Line(Height(), " Print <R> this record or <L> the list of records, Esc neither");
    for (;;) {
      const int k = editor::NextCommandKey();
      if (k == 'R') {
        PrintRecord(index, count, record);
      } else if (k == 'L') {
        Line(Height(), "");
        Print(count);
      } else if (k != key::kEsc) {
        continue;
      }
      return;
    }
  }

  // The keys of the editor as it runs: no adding or changing in a read-only
  // file, no list around a one-record file's form.
  void Help() {
    const std::string key = KeyName();
    std::vector<std::string> lines;
    if (!options_.single_record) {
      lines.push_back("Up, Down, PgUp, PgDn, Home, End  move through the records");
      lines.push_back("Enter      opens the record's form");
      if (CanChange()) lines.push_back("F2         adds a record: its " + key + " is asked first");
      lines.push_back("F5         finds a record by its " + key + " (any case), from the next on");
      lines.push_back("F7         prints the list of records (Esc stops it)");
      lines.push_back("Esc        returns");
      lines.push_back("");
      lines.push_back("In a record's form:");
    }
    lines.push_back(CanChange() ? "A letter   changes that field; Enter alone keeps it as it was"
                                : "The fields are shown only: nothing can be changed here");
    if (!options_.single_record) {
      lines.push_back("+ and -    the next and the previous record");
      lines.push_back(CanChange() ? "F2, F5     add a record, find one: as in the list"
                                  : "F5         finds a record: as in the list");
    }
    lines.push_back(options_.single_record ? "F7         prints this record"
                                           : "F7         prints this record or the list");
    lines.push_back("Esc        at a question: leaves it, nothing changed");
    lines.push_back("PgUp/PgDn  more fields, when they fill more than one page");
    lines.push_back(options_.single_record ? "Q, Esc     returns" : "Q, Esc     back to the list");
    const std::vector<std::string_view> shown(lines.begin(), lines.end());
    editor::ShowHelpScreen("[ Help: " + layout_.file + " ]", 0, shown);
  }

  // --- The form ---

  int Pages() const {
    // Rounded up, and one page even without fields: 40 fields on 21 rows give (40 + 21 - 1) / 21 =
    // 2.
    return std::max(
        1, static_cast<int>((layout_.fields.size() + static_cast<std::size_t>(FormRows()) - 1) /
                            static_cast<std::size_t>(FormRows())));
  }

  void Form(long index) {
    int page = 0;
    for (;;) {
      const long count = store_.Count();
      if (index >= count) return;
      Record record;
      if (int err = store_.Read(index, record)) {
        message_ = "Cannot read record " + std::to_string(index + 1) + " (DOS error " +
                   std::to_string(err) + ").";
        return;
      }
      DrawForm(index, count, record, page);
      int k = editor::NextCommandKey();
      // A message belongs to the question or key before: gone with the next.
      message_.clear();
      Line(Height(), "");
      if (k == 'Q' || k == key::kEsc) return;
      if (k == '+' && !options_.single_record) {
        index = index + 1 >= count ? 0 : index + 1;
        current_ = index;
      } else if (k == '-' && !options_.single_record) {
        index = index == 0 ? count - 1 : index - 1;
        current_ = index;
      } else if (k == key::kExtended + key::kPgDn) {
        page = std::min(page + 1, Pages() - 1);
      } else if (k == key::kExtended + key::kPgUp) {
        page = std::max(page - 1, 0);
      } else if (k == key::kExtended + key::kF1) {
        Help();
      } else if (k == key::kExtended + key::kF2 && !options_.single_record) {
        if (long added = Add([&] { DrawForm(index, count, record, page); }); added >= 0) {
          index = added;
          page = 0;
        }
      } else if (k == key::kExtended + key::kF5 && !options_.single_record) {
        current_ = index;
        if (Locate()) {
          index = current_;
          page = 0;
        }
      } else if (k == key::kExtended + key::kF7) {
        if (options_.single_record) {
          PrintRecord(index, count, record);
        } else {
          PrintFromForm(index, count, record);
        }
      } else if (k >= 'A' && k <= 'Z' && k != 'Q') {
        std::size_t letter = kLetters.find(static_cast<char>(k));
        std::size_t f = static_cast<std::size_t>(page * FormRows()) + letter;
        if (letter < static_cast<std::size_t>(FormRows()) && f < layout_.fields.size()) {
          Change(index, count, page, layout_.fields[f], record);
        }
      }
    }
  }

  void DrawForm(long index, long count, const Record& record, int page) {
    std::string head = " Record " + std::to_string(index + 1) + " of " + std::to_string(count);
    if (Deleted(record)) head += "   (marked deleted)";
    if (!CanChange()) head += "   (read only)";
    Line(1, head);
    for (int i = 0; i < FormRows(); ++i) {
      // The same sum as in Form, which must stay in step with it so that a letter changes the
      // field it stands beside.
      std::size_t f = static_cast<std::size_t>(page * FormRows() + i);
      if (f >= layout_.fields.size()) {
        Line(2 + i, "");
        continue;
      }
      const Field& field = layout_.fields[f];
      Line(2 + i, std::string(" <") + kLetters[static_cast<std::size_t>(i)] + "> " + field.name +
                      ": " + fields::Show(field, record));
    }
    std::string keys = options_.single_record ? " <Q> Quit" : " <Q> Quit   +/- Next/Previous";
    if (Pages() > 1) {
      keys += "   PgUp/PgDn Fields " + std::to_string(page + 1) + "/" + std::to_string(Pages());
    }
    Line(Height() - 2, keys);
    Line(Height() - 1, " Command ==> ");
    Line(Height(), message_.empty() ? "" : " " + message_);
    // Column 14 comes right after the 13 characters of the prompt.
    crt::GotoXY(14, Height() - 1);
  }

  // Asks for the field's new value until the answer is good (Enter alone
  // keeps it), then writes it into the record as the file holds it now.
  void Change(long index, long count, int page, const Field& field, const Record& shown) {
    if (!CanChange()) {
      message_ = layout_.file + " is open for reading only.";
      return;
    }
    for (;;) {
      // Enter alone or Esc keeps the field; for a text, blanks alone empty it.
      const std::optional<std::string> answer =
          Ask(" Command ==> " + field.name + Hint(field) + ": ");
      if (!answer || answer->empty()) {
        message_.clear();
        return;
      }
      const std::string& raw = *answer;
      const std::string typed = IsText(field) ? DropTrailingBlanks(raw) : raw;
      Record scratch = shown;
      auto wrong = fields::Parse(field, typed, scratch);
      if (!wrong && &field == layout_.KeyField()) wrong = KeyHeld(scratch, index);
      if (wrong) {
        // Drawn again: a long answer may have scrolled the window.
        message_ = *wrong;
        DrawForm(index, count, shown, page);
        continue;
      }
      message_.clear();
      Line(Height(), "");
      LockWaitLine waiting = WaitLine("Record " + std::to_string(index + 1));
      int err = store_.ChangeField(
          index, field,
          [&](std::span<uint8_t> r) {
            fields::Parse(field, typed, r);
            return true;
          },
          dos::kRecordLockWaitMs, waiting.Hook());
      if (err == dos::kLockViolation) {
        message_ = kInUse;
      } else if (err == kFileReplaced) {
        Reopen();
      } else if (err != 0) {
        message_ = Describe(err);
      }
      return;
    }
  }

  // Held by reference: the caller's layout must outlive the editor.
  const layout::Layout& layout_;
  RecordStore store_;
  EditorOptions options_;
  crt::TextWindow window_;
  uint8_t attr_ = 7;
  std::size_t width_ = 70;
  long current_ = 0;
  long top_ = 0;
  std::string message_;
};

// The key as shown, read in place where it is a text (the keys' searches
// run through every record); else made in shown.
std::string_view KeyText(const Field& key, std::span<const uint8_t> record, std::string& shown) {
  if (std::optional<std::string_view> text = fields::TextInPlace(key, record)) return *text;
  shown = fields::Show(key, record);
  return shown;
}

}  // namespace

long LocateKey(const RecordStore& store, std::string_view text, long from, LongPass* pass) {
  const layout::Layout& layout = store.Layout();
  const Field* key = layout.KeyField();
  const long count = store.Count();
  if (!key || count == 0) return -1;
  from = ((from % count) + count) % count;
  const std::string needle = dos::UpperCased(text);
  const dos::UpperNeedle folded(needle);
  const bool short_string = key->type == fields::FieldType::kShortString;
  std::vector<uint8_t> run;
  std::string shown;
  // From `from` to the end, then from the start to `from`.
  long searched = 0;
  for (auto [first, last] : {std::pair{from, count}, std::pair{0L, from}}) {
    for (long at = first; at < last; at += kLocateRun, searched += kLocateRun) {
      if (pass && !pass->Going(std::min(searched, count), count)) return -1;
      long got = 0;
      if (store.ReadRun(at, std::min(kLocateRun, last - at), run, got,
                        dos::UpperNeedle::kRoomAfter) != 0) {
        return -1;
      }
      if (short_string) {
        // The common key, read straight from its bytes in the run (with
        // room after the last record for the search's reads of eight).
        const uint8_t* p = run.data() + key->offset;
        const std::size_t capacity = key->size - 1;
        for (long i = 0; i < got; ++i, p += layout.record_size) {
          if (folded.FindWithRoomAfter(reinterpret_cast<const char*>(p + 1),
                                       std::min<std::size_t>(p[0], capacity)) !=
              std::string_view::npos) {
            return at + i;
          }
        }
        continue;
      }
      for (long i = 0; i < got; ++i) {
        std::span<const uint8_t> r(run.data() + static_cast<std::size_t>(i) * layout.record_size,
                                   layout.record_size);
        if (folded.FindIn(KeyText(*key, r, shown)) != std::string_view::npos) {
          return at + i;
        }
      }
    }
  }
  return -1;
}

long FindKey(const RecordStore& store, std::string_view text, long except) {
  const layout::Layout& layout = store.Layout();
  const Field* key = layout.KeyField();
  const Field* mark = layout.Get(layout.deleted);
  const long count = store.Count();
  if (!key) return -1;
  std::vector<uint8_t> run;
  std::string shown;
  for (long at = 0; at < count; at += kLocateRun) {
    long got = 0;
    if (store.ReadRun(at, std::min(kLocateRun, count - at), run, got) != 0) return -1;
    for (long i = 0; i < got; ++i) {
      std::span<const uint8_t> r(run.data() + static_cast<std::size_t>(i) * layout.record_size,
                                 layout.record_size);
      if (at + i == except || (mark && fields::IsSet(*mark, r))) continue;
      if (dos::SameIgnoringCase(KeyText(*key, r, shown), text)) return at + i;
    }
  }
  return -1;
}

void RunRecordEditor(const layout::Layout& layout, const EditorOptions& options) {
  RecordEditor editor(layout, options);
  editor.Run();
}

}  // namespace bwq::shell::views
