#include "screen/text_viewer.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/dos/text_file.h"
#include "platform/file_watch.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/screen_memory.h"
#include "screen/inside.h"
#include "screen/kit.h"
#include "screen/list_mouse.h"
#include "screen/pause.h"
#include "screen/shown_text.h"

namespace bwq {
namespace {

constexpr int kFollowMs = 1000;       // how often a growing file is looked at, unwatched
constexpr int kSideStep = 8;          // columns per Left/Right
constexpr int kWheelLines = 3;        // lines per step of the mouse wheel
// The longest status, " Line N End, file replaced ", takes 26 cells besides the number, so numbers
// of up to 8 digits fit.
constexpr int kStatusWidth = 34;      // the position field on the bottom frame
constexpr std::size_t kMaxFind = 60;  // characters of a search text

// A small framed window over the viewer with lines in it; closed by the
// caller.
void OpenBox(int height, int width) {
  WindowBox under = TopWindow();
  // A box larger than the window under it starts at that window's corner rather than above or left
  // of it. A 3 by 64 box over a 25 by 80 window at 1, 1 opens at row 12, column 9.
  int row = under.row + std::max(0, (under.height - height) / 2);
  int col = under.col + std::max(0, (under.width - width) / 2);
  OpenWindow(row, col, height, width, MakeAttr(15, 1), MakeAttr(14, 1), 1, 8, 2, 0);
}

// Asks for a text on one line of a small window; Esc or an empty line gives
// nothing.
std::optional<std::string> AskText(std::string_view question, const std::string& last) {
  const int width = 64;
  OpenBox(3, width);
  Inside in = InsideOfTopWindow();
  const uint8_t attr = TopWindow().text_attr;
  std::string text;
  const int field = static_cast<int>(question.size()) + 2;
  std::optional<std::string> answer;
  CursorOn();
  for (;;) {
    in.Fill(1, ' ', attr);
    in.Put(1, 1, question, attr);
    std::string shown = text.substr(text.size() > static_cast<std::size_t>(in.cols - field)
                                        ? text.size() - static_cast<std::size_t>(in.cols - field)
                                        : 0);
    in.Put(1, field, shown, attr);
    Screen().SetCursor(in.top, in.left + field - 1 + static_cast<int>(shown.size()));
    const int k = host::ReadKey().Code();
    if (k == key::kEsc) break;
    if (k == key::kEnter) {
      if (text.empty() && !last.empty()) text = last;
      if (!text.empty()) answer = text;
      break;
    }
    if (k == key::kBackspace || k == 127) {
      if (!text.empty()) text.pop_back();
    } else if (k >= 32 && k < key::kExtended && text.size() < kMaxFind) {
      text += static_cast<char>(k);
    }
  }
  CursorOff();
  CloseWindow();
  return answer;
}

void ShowBox(const std::vector<std::string>& lines) {
  std::size_t widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, l.size());
  OpenBox(static_cast<int>(lines.size()) + 2, static_cast<int>(widest) + 4);
  Inside in = InsideOfTopWindow();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    in.Put(static_cast<int>(i) + 1, 2, lines[i], TopWindow().text_attr);
  }
  WaitForKeyPress();
  CloseWindow();
}

class Viewer {
 public:
  Viewer(dos::TextFile& file, const ViewerOptions& options)
      : file_(file), options_(options), in_(InsideOfTopWindow()), box_(TopWindow()) {
    SaveStatusCells();
    watch_.Watch(file_.Path());
  }
  // Runs until Esc; gives why the file could no longer be read, or "".
  std::string Run() {
    if (options_.start_at_end) {
      ToEnd();
    } else {
      ToStart();
    }
    bool redraw = true;
    for (;;) {
      if (redraw) Draw();
      if (file_.ReadError() != 0) return std::strerror(file_.ReadError());
      redraw = true;
      // At the end a growing log is followed: at once where the system
      // tells of its changes, else by a look once a second. Elsewhere, and
      // at the end while nothing changes, the viewer sleeps until a key.
      if (AtEnd() && watch_.Fd() >= 0 && !host::KeyOrReadable(watch_.Fd(), true)) {
        redraw = watch_.TakeChanges() && Follow();
        continue;
      }
      if (AtEnd() && watch_.Fd() < 0 && !host::KeyWithin(kFollowMs, true)) {
        redraw = Follow();
        continue;
      }
      const host::Input in = host::ReadInput();
      if (in.IsMouse()) {
        // The wheel scrolls as a terminal's own does, three lines a step.
        const bool up = in.mouse.kind == MouseEvent::Kind::kWheelUp;
        if (up || in.mouse.kind == MouseEvent::Kind::kWheelDown) {
          for (int i = 0; i < kWheelLines; ++i) up ? Up() : Down();
        } else {
          redraw = false;
        }
        name_ = file_.LookAtName();
        continue;
      }
      if (in.key == Key::Character(key::kEsc)) return {};
      Act(in.key.Code());
      name_ = file_.LookAtName();
    }
  }

 private:
  bool AtEnd() { return bottom_ >= file_.End(); }

  void ToStart() {
    top_ = 0;
    number_ = 1;
    FillPage();
  }

  void ToEnd() {
    // Goes back rows - 1 lines from the last one, which puts the last line at the bottom of the
    // page. The number of the top line is then unknown unless the walk reached the start of the
    // file.
    int64_t s = file_.LastLine();
    for (int i = 1; i < in_.rows && s > 0; ++i) s = file_.PrevLine(s);
    top_ = s;
    number_ = s == 0 ? std::optional<int64_t>(1) : std::nullopt;
    FillPage();
  }

  // bottom_: the start of the line after the page; shown_: lines on it.
  void FillPage() {
    // Works from top_ alone, so it must follow every change of top_ that does not also move
    // bottom_ in step.
    bottom_ = top_;
    shown_ = 0;
    while (shown_ < in_.rows && bottom_ < file_.End()) {
      bottom_ = file_.NextLine(bottom_);
      ++shown_;
    }
  }

  // One line leaves at the top and one enters at the bottom, so shown_ stays as it is.
  bool Down() {
    if (bottom_ >= file_.End()) return false;
    top_ = file_.NextLine(top_);
    bottom_ = file_.NextLine(bottom_);
    if (number_) ++*number_;
    return true;
  }

  bool Up() {
    if (top_ == 0) return false;
    top_ = file_.PrevLine(top_);
    // On a full page the bottom line drops off; on a shorter one the new line fills a free row and
    // bottom_ stays.
    if (shown_ == in_.rows) {
      bottom_ = file_.PrevLine(bottom_);
    } else {
      ++shown_;
    }
    if (number_) --*number_;
    // After a jump the number is unknown; reaching the first line makes it known again.
    if (top_ == 0) number_ = 1;
    return true;
  }

  // The page with line start at its top, or the last page when fewer lines
  // follow it.
  void ShowLineAt(int64_t start) {
    top_ = start;
    number_ = start == 0 ? std::optional<int64_t>(1) : std::nullopt;
    FillPage();
    // With 20 rows and a start on the fifth line from the end, only 5 lines would show. The last
    // page is shown instead, with that line on row 16.
    if (shown_ < in_.rows && top_ > 0) {
      int64_t old_top = top_;
      ToEnd();
      if (top_ > old_top) top_ = old_top;
      FillPage();
    }
  }

  // Gives true when the page changed.
  bool Follow() {
    dos::TextFile::Name was = name_;
    dos::TextFile::Change change = file_.Refresh();
    name_ = file_.LookAtName();
    if (name_ != was && change == dos::TextFile::Change::kNone) return true;
    switch (change) {
      case dos::TextFile::Change::kGrew:
        // The page was at the end; it stays there.
        FillPage();
        while (shown_ == in_.rows && Down()) {
        }
        return true;
      case dos::TextFile::Change::kShrank:
        // The match's offset may lie beyond the shortened text.
        match_.reset();
        ToEnd();
        return true;
      case dos::TextFile::Change::kNone:
      case dos::TextFile::Change::kGone:
        break;
    }
    return false;
  }

  void Find(bool ask) {
    if (ask || find_text_.empty()) {
      std::optional<std::string> text = AskText("Find:", find_text_);
      if (!text) return;
      find_text_ = *text;
      match_.reset();
    }
    int64_t from = match_ ? *match_ + 1 : top_;
    std::optional<int64_t> hit = file_.Find(find_text_, from);
    if (!hit) {
      match_.reset();
      ShowBox({"\"" + find_text_ + "\" was not found.", "", "Press a key."});
      return;
    }
    match_ = hit;
    int64_t start = file_.LineStartOf(*hit);
    // The match's line stays where it is when it is on the page already.
    bool on_page = start >= top_ && start < bottom_;
    if (!on_page) ShowLineAt(start);
    std::string line(file_.Line(start));
    int col = ShownColumnOf(line, static_cast<std::size_t>(*hit - start));
    int end = ShownColumnOf(line, static_cast<std::size_t>(*hit - start) + find_text_.size());
    if (col < left_ || end > left_ + in_.cols)
      left_ = std::max(0, (col - 8) / kSideStep * kSideStep);
  }

  void Act(int k) {
    switch (k) {
      case key::kExtended + key::kUp:
        Up();
        break;
      case key::kExtended + key::kDown:
      case key::kEnter:
        Down();
        break;
      case key::kExtended + key::kPgUp:
        for (int i = 0; i < in_.rows && Up();) ++i;
        break;
      case key::kExtended + key::kPgDn:
      case ' ':
        for (int i = 0; i < in_.rows && Down();) ++i;
        break;
      case key::kExtended + key::kHome:
        ToStart();
        left_ = 0;
        break;
      case key::kExtended + key::kEnd:
        ToEnd();
        break;
      case key::kExtended + key::kLeft:
        left_ = std::max(0, left_ - kSideStep);
        break;
      case key::kExtended + key::kRight:
        if (left_ + in_.cols < widest_) left_ += kSideStep;
        break;
      case key::kExtended + key::kF5:
      case '/':
        Find(true);
        break;
      case key::kExtended + key::kF6:
      case 'n':
      case 'N':
        Find(false);
        break;
      case key::kExtended + key::kF1:
        Help();
        break;
      default:
        break;
    }
  }

  void Help() {
    ShowBox({"Up, Down          a line up or down", "PgUp, PgDn, Space a page up or down",
             "Home, End         the start or the end",
             "Left, Right       sideways along long lines",
             "F5 or /           find a text (any case)", "F6 or n           find it again",
             "Esc               back to the menu", "",
             "At the end of a log the newest lines show as they come."});
  }

  void Draw() {
    const uint8_t text = box_.text_attr;
    const uint8_t mark = InverseOf(text);
    int64_t s = top_;
    widest_ = 0;
    for (int r = 1; r <= in_.rows; ++r) {
      if (s >= file_.End()) {
        in_.Fill(r, ' ', text);
        continue;
      }
      int64_t next = file_.NextLine(s);
      std::string line(file_.Line(s));
      widest_ = std::max(widest_, ShownWidth(line));
      in_.Put(r, 1, ShownColumns(line, left_, in_.cols), text);
      if (match_ && *match_ >= s && *match_ < next) {
        std::size_t at = static_cast<std::size_t>(*match_ - s);
        int from = ShownColumnOf(line, at);
        int to = ShownColumnOf(line, std::min(line.size(), at + find_text_.size()));
        for (int c = std::max(from, left_); c < std::min(to, left_ + in_.cols); ++c) {
          int col = in_.left + c - left_;
          Screen().Put(in_.top + r - 1, col, Screen().Char(in_.top + r - 1, col), mark);
        }
      }
      s = next;
    }
    DrawStatus();
  }

  // The position field: its cells of the bottom frame line as they were.
  int StatusRow() const { return box_.row + box_.height - 1; }
  // In a window 80 wide at column 1 the field covers columns 45 to 78, which leaves one frame cell
  // before the corner.
  int StatusLeft() const { return box_.col + box_.width - 2 - kStatusWidth; }
  void SaveStatusCells() {
    for (int i = 0; i < kStatusWidth; ++i) {
      saved_status_.push_back({Screen().Char(StatusRow(), StatusLeft() + i),
                               Screen().Attr(StatusRow(), StatusLeft() + i)});
    }
  }

 public:
  // The frame line as it was under the position field.
  void RestoreStatusCells() {
    for (int i = 0; i < kStatusWidth; ++i) {
      Screen().Put(StatusRow(), StatusLeft() + i, saved_status_[i].first, saved_status_[i].second);
    }
  }

 private:
  void DrawStatus() {
    // Without this a shorter status would leave the start of a longer one standing.
    RestoreStatusCells();
    std::string status;
    if (number_) {
      status = "Line " + std::to_string(*number_);
      if (AtEnd()) status += " End";
    } else {
      // How much of the text lies above the page's end, as pagers say it.
      int64_t end = std::max<int64_t>(1, file_.End());
      // With bottom_ at 5000 of 20000 this gives 25%. The lower bound of 1 on end avoids a
      // division by zero.
      status = std::to_string(std::min<int64_t>(100, bottom_ * 100 / end)) + "%";
    }
    // What is shown stays readable when the file goes; the field says so.
    if (name_ == dos::TextFile::Name::kRemoved) status += ", file removed";
    if (name_ == dos::TextFile::Name::kReplaced) status += ", file replaced";
    status = " " + status + " ";
    // Ends at the right edge of the field: " 25% " in a field at columns 45 to 78 starts at 74.
    int col = StatusLeft() + kStatusWidth - static_cast<int>(status.size());
    WriteDirect(StatusRow(), std::max(StatusLeft(), col), status, box_.frame_attr);
  }

  dos::TextFile& file_;
  FileWatch watch_;
  const ViewerOptions& options_;
  // Taken once at the start, so a box opened on top later does not change where the page is drawn.
  const Inside in_;
  const WindowBox box_;
  int64_t top_ = 0;
  int64_t bottom_ = 0;
  int shown_ = 0;
  // Number of the line at top_; empty after a jump to a place whose line number was not counted.
  std::optional<int64_t> number_;
  int left_ = 0;
  int widest_ = 0;
  std::string find_text_;
  // Offset where the match starts. Its length is that of find_text_, so a new text must reset it.
  std::optional<int64_t> match_;
  dos::TextFile::Name name_ = dos::TextFile::Name::kSame;
  std::vector<std::pair<uint8_t, uint8_t>> saved_status_;
};

}  // namespace

void ViewTextFile(const std::string& host_path, const ViewerOptions& options) {
  CursorOff();
  dos::TextFile file;
  std::string why = file.Open(host_path, options.start_at_end);
  if (!why.empty()) {
    ShowMessageAndWait({options.name + " cannot be read: " + why + "."});
    return;
  }
  if (file.End() == 0) {
    ShowMessageAndWait({options.name + " is empty."});
    return;
  }
  std::string failed;
  {
    Viewer viewer(file, options);
    failed = viewer.Run();
    viewer.RestoreStatusCells();
  }
  if (!failed.empty()) {
    ShowMessageAndWait({options.name + " can no longer be read: " + failed + "."});
    return;
  }
  InsideOfTopWindow().Clear(TopWindow().text_attr);
}

}  // namespace bwq
