// The six menus of the shell, filled once at start-up. After this only the
// window kit writes their Current and Last, so each menu reopens where the
// sysop left it.
#include <initializer_list>
#include <string_view>

#include "platform/screen_memory.h"
#include "shell/shell_state.h"

namespace bwq::shell {

namespace {

constexpr int kMonochromeMode = 7;
constexpr int kMonochromeExplodeDelay = 3500;
constexpr int kUserPrograms = 15;

void SetItems(MenuDef& m, std::initializer_list<std::string_view> items) {
  int i = 0;
  for (std::string_view text : items) m.Items[i++] = std::string(text);
  m.Count = static_cast<int16_t>(i);
}

// The values every pull-down of the shell shares.
void SetPullDown(MenuDef& m, std::string_view flags) {
  m.Flags = std::string(flags);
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

  SetItems(MainBarDef, {"BW Views", "Run BW Prgs", "Run Your Prgs", "BW Logs", "DOS Utils"});
  MainBarDef.Flags = "11111";
  MainBarDef.Last = 1;
  MainBarDef.Current = 0;
  MainBarDef.SelAttr = MakeAttr(0, 7);
  MainBarDef.HotAttr = MakeAttr(15, 1);
  MainBarDef.Gap = 6;
  MainBarDef.BarRow = 1;
  MainBarDef.HotKeys = true;

  SetItems(ViewsDef, {"View/Chg Users", "File Areas", "Conferences", "Node Data(BW 3.X)",
                      "System Data(BW 3.X)", "Events ", "Tarvex Ratios", "Users Pointers",
                      "Pack Users", "Message Info"});
  SetPullDown(ViewsDef, "1111111111");

  SetItems(BbsProgramsDef,
           {"Brinwold BBS", "BWFiles", "Vandt 130", "MkBwMenu", "BwLog", "MkBwfbbs", "BwBwAdd",
            "Quenmenu", "QuenCfg", "Drop To Dos", "Find A File", "Config Tarvex"});
  SetPullDown(BbsProgramsDef, "111111111111");

  SetItems(DosUtilitiesDef,
           {"Ck Free Space On Drive", "Copy A File", "Not Used", "Make A Directory",
            "Remove A Directory", "Delete A File", "Rename A File", "Set System Date",
            "Set System Time", "Ck Environment Settings"});
  SetPullDown(DosUtilitiesDef, "1101111111");

  SetItems(LogsDef, {"Display Callers Log", "Display Hollasop Log", "Display BWMain Answers ",
                     "Print Callers Log", "Print Hollasop Log", "Print Answers BwMain",
                     "Print Questions BwMain", "Print Answers BwNewu", "Print Questions BWNewu",
                     "Print Tarvex Log ", "Print BWNoup Data", "View BW Newsletter"});
  SetPullDown(LogsDef, "111111111111");

  UserProgramsDef.Last = 0;
  UserProgramsDef.Flags = std::string(kUserPrograms, '1');
  UserProgramsDef.Current = 0;
  for (RecordCounter = 0;; ++RecordCounter) {
    ReadItemOrDie();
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
