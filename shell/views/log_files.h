// Which file each "BW Logs" entry shows or prints: a default name in the
// entry's directory, or the one the settings file's [logs] names for it.
//
//   entry                      key                     default
//   Display Callers Log        display_callers         CALLERS.LOG
//   Display Hollasop Log       display_hollasop        HOLLASOP.LOG
//   Display BWMain Answers     display_bwmain_answers  BWMAIN.ANS
//   Print Callers Log          print_callers           as display_callers
//   Print Hollasop Log         print_hollasop          as display_hollasop
//   Print Answers BwMain       print_bwmain_answers    as display_bwmain_answers
//   Print Questions BwMain     print_bwmain_questions  BWMAIN.QUE
//   Print Answers BwNewu       print_bwnewu_answers    BWNEWU.ANS
//   Print Questions BWNewu     print_bwnewu_questions  BWNEWU.QUE
//   Print Tarvex Log           print_tarvex            TARVEX.LOG
//   Print BWNoup Data          print_bwnoup            BWNOUP.DAT
//   View BW Newsletter         view_newsletter         BWNEWS.TXT
//
// A name is a DOS name (code page 437, matched without regard to case),
// relative to the entry's directory unless it has a drive or a root.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace bwq::shell::views {

struct LogFile {
  std::string_view key;
  std::string_view default_name;
  int falls_back_to = -1;  // index of the entry whose setting is taken first
};

inline constexpr std::array<LogFile, 12> kLogFiles = {{
    {"display_callers", "CALLERS.LOG"},
    {"display_hollasop", "HOLLASOP.LOG"},
    {"display_bwmain_answers", "BWMAIN.ANS"},
    {"print_callers", "CALLERS.LOG", 0},
    {"print_hollasop", "HOLLASOP.LOG", 1},
    {"print_bwmain_answers", "BWMAIN.ANS", 2},
    {"print_bwmain_questions", "BWMAIN.QUE"},
    {"print_bwnewu_answers", "BWNEWU.ANS"},
    {"print_bwnewu_questions", "BWNEWU.QUE"},
    {"print_tarvex", "TARVEX.LOG"},
    {"print_bwnoup", "BWNOUP.DAT"},
    {"view_newsletter", "BWNEWS.TXT"},
}};

// Registers the section [logs] with the settings file.
void RegisterLogSettings();
// The DOS name of entry index's file (0 for "Display Callers Log").
std::string LogFileName(int index);
// Makes name the entry's file from now on, in the settings file too; gives
// "" or why it could not be saved (the choice then holds for this run).
std::string RememberLogFile(int index, std::string_view dos_name);

}  // namespace bwq::shell::views
