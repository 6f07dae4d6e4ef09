// The six menus of the shell, filled once at start-up from the menu tables
// (and the sysop's program names). After this only the window kit writes
// their Current and Last, which say where each menu opens next.
#include <array>
#include <cstring>

#include "platform/screen_memory.h"
#include "shell/menu_tables.h"
#include "shell/shell_state.h"

namespace bwq::shell {

namespace {

constexpr int kMonochromeMode = 7;
constexpr int kMonochromeExplodeDelay = 3500;
constexpr int kUserPrograms = 15;

// The texts, flags and count of a menu from its table (at most as many
// rows as a menu has items).
template <typename Rows>
void SetItems(MenuDef& m, const Rows& rows) {
  m.Flags.clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    m.Items.at(i) = std::string(rows[i].label);
    m.Flags += rows[i].flag;
  }
  m.Count = static_cast<int16_t>(rows.size());
}

// The values every pull-down of the shell shares.
template <typename Rows>
void SetPullDown(MenuDef& m, const Rows& rows) {
  SetItems(m, rows);
  m.Last = 0;
  m.Current = 0;
  m.SelAttr = MakeAttr(0, 7);
  m.HotAttr = MakeAttr(15, 1);
  m.OffAttr() = DisabledAttr;
  m.SelStyle() = 1;
  m.HotKeys = true;
}

}  // namespace

void BuildMenus() {
  if (Screen().VideoMode() == kMonochromeMode) {
    // Disabled items vanish on a monochrome screen, and windows open slower.
    DisabledAttr = MakeAttr(0, 0);
    ExplodeDelay = kMonochromeExplodeDelay;
  } else {
    DisabledAttr = MakeAttr(11, 1);
  }

  SetItems(MainBarDef, kMainBar);
  MainBarDef.Last = 1;
  MainBarDef.Current = 0;
  MainBarDef.SelAttr = MakeAttr(0, 7);
  MainBarDef.HotAttr = MakeAttr(15, 1);
  MainBarDef.Gap() = 6;
  MainBarDef.BarRow() = 1;
  MainBarDef.HotKeys = true;

  SetPullDown(ViewsDef, ViewsEntries);
  SetPullDown(BbsProgramsDef, kBbsPrograms);
  SetPullDown(DosUtilitiesDef, kDosUtilities);
  SetPullDown(LogsDef, LogsEntries);

  UserProgramsDef.Last = 0;
  UserProgramsDef.Flags = std::string(kUserPrograms, '1');
  UserProgramsDef.Current = 0;
  // The records in one read; from a record that did not come whole on,
  // one at a time, which reports the failure where it is. Only the whole
  // ones are read from here, so the rest need no clearing.
  std::array<uint8_t, kUserPrograms * MenuItemRecord::kSize> records;
  long whole = 0;
  if (MenuFile.Seek(0) != 0 || MenuFile.ReadAhead(records.data(), kUserPrograms, whole) != 0) {
    whole = 0;
  }
  for (RecordCounter = 0;; ++RecordCounter) {
    if (RecordCounter < whole) {
      std::memcpy(ItemBuffer.bytes.data(), records.data() + RecordCounter * MenuItemRecord::kSize,
                  MenuItemRecord::kSize);
    } else {
      ReadItemOrDie();
    }
    UserProgramsDef.Items[RecordCounter] = ItemBuffer.DisplayName();
    if (RecordCounter == kUserPrograms - 1) break;
  }
  UserProgramsDef.Count = kUserPrograms;
  UserProgramsDef.SelAttr = MakeAttr(0, 7);
  UserProgramsDef.HotAttr = MakeAttr(15, 5);
  UserProgramsDef.HotKeys = true;
  UserProgramsDef.OffAttr() = DisabledAttr;
  UserProgramsDef.SelStyle() = 1;
}

}  // namespace bwq::shell
