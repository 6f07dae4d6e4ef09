/*
 * Tests how the settings file BWQuen.ini is read, checked and saved, and how it gives way to the
 * environment. The fixture writes a file into a directory of its own, loads it and compares the
 * returned list of mistakes, where an empty list means the load went well. Keys of its section
 * "logs" land in a map, so a test can see what a section was given. The registry of sections
 * outlives a single test, so the fixture empties it before and after each one. The cases for
 * saving a key work on plain text without the fixture.
 */
#include "platform/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/paths.h"
#include "tests/support/dos_test_dir.h"
#include "tests/support/scoped_env.h"

namespace bwq {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A section of the test's own, as another part of the system would add one.
class SettingsTest : public ::testing::Test {
 protected:
  // The registry is emptied first, so that sections left by other code in the same process cannot
  // change which names are known.
  SettingsTest() {
    settings::ResetRegistry();
    // A section is a name, a function that takes one key, and a function that puts the defaults
    // back. The taking function returns an empty string when it accepts the key; any other text
    // ends up in the list of mistakes behind the file name, line, section and key.
    settings::RegisterSection({"logs",
                               [this](std::string_view key, std::string_view value) {
                                 if (key != "callers" && key != "news")
                                   return std::string("unknown key");
                                 if (value.empty()) return std::string("needs a file name");
                                 // The key is stored as it was handed over. Tests look up
                                 // "callers" even where the file says "Callers", so they also
                                 // prove that the loader folds the case of keys.
                                 taken[std::string(key)] = std::string(value);
                                 return std::string();
                               },
                               [this] { taken.clear(); }});
  }
  // The registered functions hold a pointer to this fixture, so they must leave the registry
  // before it is gone.
  ~SettingsTest() override { settings::ResetRegistry(); }

  // Replaces the whole file and loads it, so one test can call this many times and each call
  // starts from the new text.
  std::vector<std::string> LoadText(const std::string& text,
                                    const settings::LoadOptions& options = {}) {
    dir.WriteFile("BWQuen.ini", text);
    dir.Cd("");
    return settings::Load(options);
  }

  testing::DosTestDir dir;
  // Unset for the length of a test, because a drive table in the developer's own environment would
  // win over the [drives] section.
  testing::ScopedEnv no_drives{"BWQ_DRIVES", std::nullopt};
  // What the section "logs" has accepted since its defaults were last put back.
  std::map<std::string, std::string> taken;
};

TEST_F(SettingsTest, MissingFileIsNoMistakeAndSavesBesideTheProgram) {
  dir.Cd("");
  EXPECT_THAT(settings::Load(), IsEmpty());
  EXPECT_EQ(settings::FilePath(), dir.Path("BWQuen.ini"));
}

TEST_F(SettingsTest, AFileGoneSinceTheLastLoadLeavesEverySectionAtItsDefaults) {
  ASSERT_THAT(LoadText("[logs]\ncallers = CALLERS.LOG\n"), IsEmpty());
  ASSERT_EQ(taken["callers"], "CALLERS.LOG");
  // Asserted, because with the file still there the second load would simply read the same key
  // again.
  ASSERT_EQ(unlink(dir.Path("BWQuen.ini").c_str()), 0);
  EXPECT_THAT(settings::Load(), IsEmpty());
  // Proves that a load without a file still calls the section's function for the defaults;
  // otherwise "callers" would keep its old value.
  EXPECT_THAT(taken, IsEmpty());
  EXPECT_EQ(settings::FilePath(), dir.Path("BWQuen.ini"));
}

// A registrar given for later, as a program's main gives its own sections'.
int g_registrar_runs = 0;
std::vector<std::string> g_later_keys;
void RegisterLaterSection() {
  ++g_registrar_runs;
  // Accepts any key by returning an empty string, notes its name, and has no function for the
  // defaults.
  settings::RegisterSection({"later",
                             [](std::string_view key, std::string_view) {
                               g_later_keys.emplace_back(key);
                               return std::string();
                             },
                             {}});
}

TEST_F(SettingsTest, SectionsRegisteredLaterRunOnlyWhenFirstNeeded) {
  g_later_keys.clear();
  // Three different things that need the full list of sections: a file that has one, a question
  // about a name, and another registration. Just the first delivers a key, so the list of keys
  // holds a single "first" after all three rounds.
  const std::vector<std::function<void()>> first_needs = {
      [&] { EXPECT_THAT(LoadText("[later]\nfirst = 1\n"), IsEmpty()); },
      [] { EXPECT_TRUE(settings::IsRegistered("LATER")); },
      [] {
        settings::RegisterSection({"other", nullptr, {}});
      },
  };
  for (const auto& need : first_needs) {
    // Each round starts with an empty registry and a zero count, and the file from an earlier
    // round is removed, so that the first load has nothing to look up.
    settings::ResetRegistry();
    g_registrar_runs = 0;
    settings::RegisterSectionsLater(RegisterLaterSection);
    // Without a file nothing needs them.
    unlink(dir.Path("BWQuen.ini").c_str());
    dir.Cd("");
    EXPECT_THAT(settings::Load(), IsEmpty());
    EXPECT_EQ(g_registrar_runs, 0);
    need();
    EXPECT_EQ(g_registrar_runs, 1);
    EXPECT_TRUE(settings::IsRegistered("later"));
    // Still one: a registrar that has run is not run again by later questions.
    EXPECT_EQ(g_registrar_runs, 1);
  }
  EXPECT_THAT(g_later_keys, ElementsAre("first"));
  // One registered afterwards under the same name replaces the later one.
  settings::ResetRegistry();
  settings::RegisterSectionsLater(RegisterLaterSection);
  // This registration is itself a first need, as in the third case above, so the registrar runs
  // before it. The section given here must then replace that one, which shows in its refusal text.
  settings::RegisterSection(
      {"later",
       [](std::string_view, std::string_view) { return std::string("taken by the second"); },
       {}});
  EXPECT_THAT(LoadText("[later]\nkey = 1\n"),
              ElementsAre("BWQuen.ini:2: [later] key: taken by the second"));
}

TEST_F(SettingsTest, KeysReachTheirSectionWhateverTheCase) {
  // Covers a comment line, an inline comment, a header in capitals, blanks before a key, no blanks
  // round the equals sign, and a CR LF line end.
  EXPECT_THAT(LoadText("; the board's logs\n[LOGS]\nCallers = CALLERS.LOG  ; inline\n"
                       "  news=BWNEWS.TXT\r\n"),
              IsEmpty());
  EXPECT_EQ(taken["callers"], "CALLERS.LOG");
  EXPECT_EQ(taken["news"], "BWNEWS.TXT");
}

TEST_F(SettingsTest, FoundWithoutRegardToCase) {
  dir.WriteFile("bwquen.INI", "[logs]\ncallers = X.LOG\n");
  dir.Cd("");
  EXPECT_THAT(settings::Load(), IsEmpty());
  EXPECT_EQ(taken["callers"], "X.LOG");
}

TEST_F(SettingsTest, MistakesNameTheirLine) {
  // Each text holds a single mistake and must give a single message. The key under [logz]
  // therefore adds none of its own, and the repeated key is caught although it is spelled CALLERS
  // the second time.
  struct Case {
    std::string text;
    std::string mistake;
  };
  const Case cases[] = {
      {"[logs]\ncallers = A\n[logz]\nx = 1\n", "BWQuen.ini:3: unknown section [logz]"},
      {"[logs]\n\nfoo = 1\n", "BWQuen.ini:3: [logs] foo: unknown key"},
      {"[logs]\ncallers =\n", "BWQuen.ini:2: [logs] callers: needs a file name"},
      {"[logs]\ncallers = A\nCALLERS = B\n", "BWQuen.ini:3: [logs] callers is given twice"},
      {"callers = A\n", "BWQuen.ini:1: \"callers\" comes before any [section]"},
      {"[logs]\njust words\n", "BWQuen.ini:2: neither \"key = value\" nor a [section]"},
      {"[drives]\nCD = /\n", "BWQuen.ini:2: [drives] cd: \"cd\" is not a drive letter"},
      {"[drives]\nc = srv\n", "BWQuen.ini:2: [drives] c: \"srv\" is not an absolute directory"},
      {"[logs]\ncallers = " + std::string(300, 'x') + "\n",
       "BWQuen.ini:2: line too long (at most 197 characters)"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(LoadText(c.text), ElementsAre(c.mistake)) << c.text;
  }
  // A section's name is read past a byte-order mark and blanks in its
  // brackets, alike for the check of names and for its keys.
  EXPECT_THAT(LoadText("\xEF\xBB\xBF[ logz ]\nx = 1\n"),
              ElementsAre("BWQuen.ini:1: unknown section [ logz ]"));
  // Names are compared without the blanks and the case, so this header means "logs", while the
  // message above quotes its header with the blanks as written.
  EXPECT_THAT(LoadText("\xEF\xBB\xBF[ Logs  ]\nnews = N\n"), IsEmpty());
  EXPECT_EQ(taken["news"], "N");
  // Blanks around a line that fits do not make it too long.
  EXPECT_THAT(
      LoadText("[logs]\n" + std::string(250, ' ') + "callers = A" + std::string(250, ' ') + "\r\n"),
      IsEmpty());
  // The line has 511 characters before its line end, but the limit of 197 is held against the 11
  // of "callers = A".
  EXPECT_EQ(taken["callers"], "A");
  // A broken header leaves the keys under it outside any section.
  EXPECT_THAT(LoadText("[logs\ncallers = A\n"),
              ElementsAre("BWQuen.ini:1: neither \"key = value\" nor a [section]",
                          "BWQuen.ini:2: \"callers\" comes before any [section]"));
}

TEST_F(SettingsTest, TheMouseIsTurnedOffByTheFileOrTheEnvironment) {
  struct Case {
    std::optional<std::string> no_mouse;
    std::string text;
    bool allowed;
  };
  // A NO_MOUSE that is not empty turns the mouse off whatever the file says: "yes" beats "mouse =
  // on". Otherwise the file decides, and without a key the mouse is allowed.
  const Case cases[] = {
      {std::nullopt, "", true},
      {std::nullopt, "[Terminal]\nMouse = OFF\n", false},
      {std::nullopt, "[terminal]\nmouse = no\n", false},
      {std::nullopt, "[terminal]\nmouse = 0\n", false},
      {std::nullopt, "[terminal]\nmouse = on\n", true},
      {std::nullopt, "[terminal]\nmouse = true\n", true},
      {"1", "", false},
      {"yes", "[terminal]\nmouse = on\n", false},
      {"", "", true},  // set but empty: as if not set
  };
  for (const Case& c : cases) {
    testing::ScopedEnv no_mouse("NO_MOUSE", c.no_mouse);
    EXPECT_THAT(LoadText(c.text), IsEmpty()) << c.text;
    EXPECT_EQ(settings::MouseAllowed(), c.allowed) << c.text << c.no_mouse.value_or("(unset)");
  }
  EXPECT_THAT(LoadText("[terminal]\nmouse = maybe\n"),
              ElementsAre("BWQuen.ini:2: [terminal] mouse: \"maybe\" is neither on nor off"));
  EXPECT_THAT(LoadText("[terminal]\nkeyboard = us\n"),
              ElementsAre("BWQuen.ini:2: [terminal] keyboard: unknown key (mouse)"));
  // The editors read it too: no section of another program's.
  EXPECT_THAT(LoadText("[terminal]\nmouse = off\n", {.unknown_sections_are_errors = false}),
              IsEmpty());
  EXPECT_FALSE(settings::MouseAllowed());
}

TEST_F(SettingsTest, DriveKeysAreCheckedLikeTheEnvironment) {
  // No value means that the mapping can be used; a problem comes back as text without the
  // variable's or file's name, which the callers' messages put in front.
  EXPECT_EQ(settings::DriveMappingProblem("C", dir.Path()), std::nullopt);
  EXPECT_EQ(*settings::DriveMappingProblem("C", dir.Path("none")),
            "\"" + dir.Path("none") + "\": No such file or directory");
  dir.WriteFile("plain", "x");
  EXPECT_EQ(*settings::DriveMappingProblem("d", dir.Path("plain")),
            "\"" + dir.Path("plain") + "\" is not a directory");
}

TEST_F(SettingsTest, EveryMalformedEntryOfTheDrivesVariableIsNamed) {
  const std::string good = "C=" + dir.Path();
  EXPECT_THAT(settings::DrivesVariableProblems(good + ";d=" + dir.Path()), IsEmpty());
  struct Case {
    std::string value;
    std::vector<std::string> problems;
  };
  // Entries are split at semicolons and reported in their order, one message each. A bad letter is
  // named before the directory is looked at, so "CC=/x" says nothing of /x. Giving C twice is no
  // problem; only the empty entry between the two is.
  const Case cases[] = {
      {"CC=/x", {"BWQ_DRIVES: \"CC=/x\": \"CC\" is not a drive letter"}},
      {"C=", {"BWQ_DRIVES: \"C=\": \"\" is not an absolute directory"}},
      {"C:/srv", {"BWQ_DRIVES: \"C:/srv\": not LETTER=/directory"}},
      {"C=relative/dir",
       {"BWQ_DRIVES: \"C=relative/dir\": \"relative/dir\" is not an absolute directory"}},
      {good + ";;" + good, {"BWQ_DRIVES: \"\": an empty entry"}},
      {good + ";D=" + dir.Path("none"),
       {"BWQ_DRIVES: \"D=" + dir.Path("none") + "\": \"" + dir.Path("none") +
        "\": No such file or directory"}},
      {"=/x;1=/",
       {"BWQ_DRIVES: \"=/x\": \"\" is not a drive letter",
        "BWQ_DRIVES: \"1=/\": \"1\" is not a drive letter"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settings::DrivesVariableProblems(c.value), c.problems) << c.value;
  }
}

TEST_F(SettingsTest, EditorsPassOverSectionsOfTheShell) {
  EXPECT_THAT(LoadText("[printer]\ncommand = lp\n", {.unknown_sections_are_errors = false}),
              IsEmpty());
  EXPECT_THAT(LoadText("[printer]\ncommand = lp\n"),
              ElementsAre("BWQuen.ini:1: unknown section [printer]"));
}

TEST_F(SettingsTest, DrivesApplyWhenTheEnvironmentHasNone) {
  dir.MakeDirs("bbs");
  EXPECT_THAT(LoadText("[drives]\nc = " + dir.Path("bbs") + "\n"), IsEmpty());
  EXPECT_EQ(dos::DriveRoot('C'), dir.Path("bbs"));
  {
    testing::ScopedEnv env("BWQ_DRIVES", "D=" + dir.Path());
    // The table gets the same text as the variable, so that C from the load above cannot still be
    // mapped when it is checked below.
    dos::SetDriveTable("D=" + dir.Path());
    EXPECT_THAT(LoadText("[drives]\nc = " + dir.Path("bbs") + "\n"), IsEmpty());
    EXPECT_EQ(dos::DriveRoot('C'), std::nullopt);  // the environment wins
    EXPECT_EQ(dos::DriveRoot('D'), dir.Path());
  }
}

TEST(SettingsText, SavingAKeyChangesOnlyItsLine) {
  struct Case {
    std::string before, section, key, value, after;
  };
  // A new key goes behind the last key of its section, ahead of the blank line and comment that
  // follow. In the last case the old line has 195 characters; the new value is 9 longer, which
  // makes 204 and passes the limit of 197, so the comment is dropped.
  const Case cases[] = {
      // Replaced in place: indentation, spelling and comment kept.
      {"; top\n[logs]\n  Callers = OLD.LOG ; mine\nnews = N\n", "logs", "callers", "NEW.LOG",
       "; top\n[logs]\n  Callers = NEW.LOG ; mine\nnews = N\n"},
      // A key of the same name in another section is not it.
      {"[printer]\ncallers = x\n[logs]\nnews = N\n\n; end\n", "logs", "callers", "C.LOG",
       "[printer]\ncallers = x\n[logs]\nnews = N\ncallers = C.LOG\n\n; end\n"},
      // A new section goes at the end, with the file's own line ends.
      {"[printer]\r\nfile = /tmp/p\r\n", "logs", "callers", "C.LOG",
       "[printer]\r\nfile = /tmp/p\r\n\r\n[logs]\r\ncallers = C.LOG\r\n"},
      {"", "logs", "callers", "C.LOG", "[logs]\ncallers = C.LOG\n"},
      {"[logs]", "logs", "callers", "C.LOG", "[logs]\ncallers = C.LOG\n"},
      // Blanks of every kind around a key are the reader's: a carriage
      // return before the key, or standing for an empty one.
      {"[logs]\n\rcallers = OLD\n", "logs", "callers", "NEW", "[logs]\n\rcallers = NEW\n"},
      {"[logs]\n\r= x\r\n", "logs", "", "v", "[logs]\n\r = v\r\n"},
      {"\xEF\xBB\xBF[logs]\nnews = N\n", "logs", "news", "M", "\xEF\xBB\xBF[logs]\nnews = M\n"},
      // A comment that would make the line too long to be read again goes.
      {"[logs]\nnews = N ;" + std::string(185, 'c') + "\n", "logs", "news", "LONGER.TXT",
       "[logs]\nnews = LONGER.TXT\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settings::WithKey(c.before, c.section, c.key, c.value), c.after) << c.before;
  }
}

TEST_F(SettingsTest, SaveReplacesTheFileAtOnceAndKeepsComments) {
  const std::string before = "; my board\n[logs]\ncallers = A.LOG\n";
  LoadText(before);
  struct stat st_before;
  ASSERT_EQ(stat(dir.Path("BWQuen.ini").c_str(), &st_before), 0);
  // A mode unlike the usual one for new files, so that the check below shows it was carried over
  // and did not come about by default.
  chmod(dir.Path("BWQuen.ini").c_str(), 0640);
  EXPECT_EQ(settings::SaveKey("logs", "news", "BWNEWS.TXT"), "");
  EXPECT_EQ(dir.ReadFile("BWQuen.ini"), before + "news = BWNEWS.TXT\n");
  EXPECT_EQ(taken["news"], "BWNEWS.TXT");  // the running program sees it
  struct stat st_after;
  ASSERT_EQ(stat(dir.Path("BWQuen.ini").c_str(), &st_after), 0);
  // Both files exist at the moment of the rename, so the new one cannot have been given the old
  // one's inode number.
  EXPECT_NE(st_after.st_ino, st_before.st_ino);  // a new file renamed over
  EXPECT_EQ(st_after.st_mode & 07777, 0640u);
  // Nothing left beside it.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  EXPECT_THAT(settings::Load(), IsEmpty());
}

TEST_F(SettingsTest, UnwritableFileLosesNothing) {
  const std::string before = "[logs]\ncallers = A.LOG\n";
  LoadText(before);
  // Replacing a file by rename needs rights on the directory, not on the file, so the mode has to
  // be looked at expressly. Root is refused here too, although the mode would not stop root from
  // writing.
  chmod(dir.Path("BWQuen.ini").c_str(), 0444);
  EXPECT_EQ(settings::SaveKey("logs", "callers", "B.LOG"), "BWQuen.ini is read-only");
  EXPECT_EQ(dir.ReadFile("BWQuen.ini"), before);
  // A save that fails must not reach the running section either.
  EXPECT_EQ(taken["callers"], "A.LOG");
  // Root may create files in a directory whatever its mode, so this part would prove nothing
  // there.
  if (geteuid() != 0) {
    // A directory that takes no new file: the old file stays as it was.
    chmod(dir.Path("BWQuen.ini").c_str(), 0644);
    chmod(dir.Path().c_str(), 0555);
    EXPECT_THAT(settings::SaveKey("logs", "callers", "B.LOG"),
                ::testing::HasSubstr("BWQuen.ini cannot be written: Permission denied"));
    // Entries cannot be removed from a directory without write permission, so the mode is put back
    // before the fixture ends.
    chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(dir.ReadFile("BWQuen.ini"), before);
  }
}

}  // namespace
}  // namespace bwq
