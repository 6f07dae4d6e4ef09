// The tables of the shell's menus: one row for each item, in item order,
// with the item's text, its flag character and what choosing it carries
// out. BuildMenus fills the menus' items and flags from these rows, and each
// menu routine carries out the chosen item through the same row, so a menu
// text and what it runs stand on one line.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <variant>

#include "shell/screen_shapes.h"

namespace bwq::shell {

// Flag characters: a pull-down skips a disabled item; on the bar every item
// opens a pull-down.
inline constexpr char kEnabled = '1';
inline constexpr char kDisabled = '0';
inline constexpr char kOpensPullDown = '1';

// The main bar: the sub-menu routine behind each item.
struct BarItem {
  std::string_view label = {};
  char flag = kOpensPullDown;
  void (*run)() = nullptr;
};
extern const std::array<BarItem, 5> kMainBar;

// "Run BW Prgs": the program that each item starts in Config.BbsPath.
struct BbsProgram {
  std::string_view label = {};
  char flag = kEnabled;
  bool command_processor = false;  // the file is the command processor, searched for
  std::string_view file = {};
  std::string_view tail = {};
};
extern const std::array<BbsProgram, 12> kBbsPrograms;

// "DOS Utils": the utility behind each item; none behind a disabled one.
struct Utility {
  std::string_view label = {};
  char flag = kEnabled;
  void (*run)() = nullptr;
};
extern const std::array<Utility, 10> kDosUtilities;

// The routine behind an entry of "BW Views" or "BW Logs". It is called with
// the window that the menu prepared on top of the kit's stack (its inside
// just cleared), the clock off and the current directory set for it, and
// must leave the window stack as it found it. It is given its entry's row,
// which holds every fact about the entry. None (a null one): nothing is
// behind the entry, and the shell around it behaves the same. A plain
// function, so that the rows are made when the program is loaded, not by
// code at its start.
template <typename Entry>
using EntryRoutine = void (*)(const Entry&);

// The directory an entry runs in.
enum class EntryDir { kWork, kBbs, kMenu };

// Views 7 to 10: one full-screen window with a title of its own.
struct FullScreenView {
  std::string_view title = {};  // empty: none
  uint8_t title_attr = 0;
  bool clear_before_dir = false;  // clear the inside, then change directory
};

// How the record editor opens a view's file: to change and add records, at
// its one record's form (node data, system data), or to look only.
enum class ViewMode { kEdit, kSingleRecord, kReadOnly };

// "BW Views": items 1 to 6 open a backdrop and an editor window over it;
// 7 to 10 one full-screen window. Each reads the file whose layout the
// settings file gives in the entry's section.
struct ViewEntry {
  std::string_view label = {};
  char flag = kEnabled;
  std::variant<TwoWindowScreen, FullScreenView> screen = {};
  EntryDir dir = EntryDir::kMenu;
  std::string_view section = {};
  ViewMode mode = ViewMode::kEdit;  // for the record editor
  EntryRoutine<ViewEntry> run = {};
};
// Tests may put routines of their own in (and the rows back after).
extern std::span<ViewEntry> ViewsEntries;

// "BW Logs": every entry runs in the full-screen log window with LogTitle
// and LogHint on its frame, and shows or prints one file of its directory:
// the one the settings file's [logs] names under its key, or else the one
// named there for the entry it falls back to, or else its default file.
struct LogEntry {
  std::string_view label = {};
  char flag = kEnabled;
  std::string_view title = {};
  std::string_view hint = {};  // empty: none
  EntryDir dir = EntryDir::kWork;
  std::string_view key = {};  // in [logs]
  std::string_view default_file = {};
  std::string_view falls_back_to = {};  // another entry's key; empty: none
  bool from_the_end = false;            // shown on its last page first
  EntryRoutine<LogEntry> run = {};
};
// Tests may put routines of their own in (and the rows back after).
extern std::span<LogEntry> LogsEntries;

}  // namespace bwq::shell
