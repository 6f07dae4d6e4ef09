#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "tests/support/dos_test_dir.h"
#include "tests/support/scoped_env.h"

namespace bwq::dos {
namespace {

using bwq::testing::DosTestDir;

class DosPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.MakeDirs("c/BW/Work");
    dir_.MakeDirs("e");
    dir_.WriteFile("c/BW/Work/Notes.TXT", "n");
    dir_.WriteFile("c/BW/Data", "1");  // two names that differ only by case
    dir_.WriteFile("c/BW/DATA", "2");
    dir_.WriteFile("c/BW/Sp ", "s");
    dir_.WriteFile(
        "c/\xC3\xBC"
        "ber",
        "u");  // "über" in UTF-8
    SetDriveTable("C=" + dir_.Path("c") + ";e=" + dir_.Path("e") + "/");
    dir_.Cd("c/BW");
  }
  DosTestDir dir_;
};

TEST_F(DosPathsTest, ResolvesExistingNames) {
  struct Case {
    std::string dos;
    int error;
    std::string host;  // inside the test directory
  };
  const Case cases[] = {
      {"c:\\bw\\work", 0, "c/BW/Work"},
      {"C:/BW/WORK/notes.txt", 0, "c/BW/Work/Notes.TXT"},
      {"c:\\bw\\work\\", 0, "c/BW/Work"},
      {"c:\\\\bw\\\\work", 0, "c/BW/Work"},
      {"c:\\", 0, "c"},
      {"c:\\bw\\..", 0, "c"},
      {"c:\\bw\\.\\work", 0, "c/BW/Work"},
      {"c:\\bw\\Data", 0, "c/BW/Data"},  // the exact name wins
      {"c:\\bw\\DATA", 0, "c/BW/DATA"},
      {"c:\\\x81"
       "BER",
       0,
       "c/\xC3\xBC"
       "ber"},  // code page 437 against UTF-8
      {"c:\\\x9A"
       "BER",
       0,
       "c/\xC3\xBC"
       "ber"},  // the capital of an accented letter
      {"c:\\bw\\work \\notes.txt  ", 0, "c/BW/Work/Notes.TXT"},  // blanks at the end
      {"c:\\bw\\sp ", 0, "c/BW/Sp "},                            // a host name that ends in a blank
      {"e:\\", 0, "e"},
      {"c:", 0, "c/BW"},  // the drive's current directory
      {"c:work\\NOTES.txt", 0, "c/BW/Work/Notes.TXT"},
      {"work\\notes.txt", 0, "c/BW/Work/Notes.TXT"},
      {".", 0, "c/BW"},
      {"..", 0, "c"},
      {"\\bw\\work", 0, "c/BW/Work"},  // the current drive's root
      {"c:\\bw\\missing", kFileNotFound, ""},
      {"c:\\missing\\x", kPathNotFound, ""},
      {"c:\\bw\\work\\notes.txt\\x", kPathNotFound, ""},
      {"c:\\..", kPathNotFound, ""},  // above the root
      {"..\\..", kPathNotFound, ""},
      {"d:\\x", kInvalidDrive, ""},
      {"d:", kInvalidDrive, ""},
      {"", kPathNotFound, ""},
  };
  for (const Case& c : cases) {
    Resolved r = ResolveExisting(c.dos);
    EXPECT_EQ(r.error, c.error) << c.dos;
    if (c.error == 0) {
      EXPECT_EQ(r.host_path, dir_.Path(c.host)) << c.dos;
    }
  }
}

TEST_F(DosPathsTest, NamesWithoutAFoldedTwinMatchEitherWay) {
  // Neither spelling is exact: the first in byte order, whatever the directory's order.
  EXPECT_EQ(ResolveExisting("c:\\bw\\dAtA").host_path, dir_.Path("c/BW/DATA"));
}

TEST_F(DosPathsTest, ADirectoryOfManyEntriesIsReadToItsEnd) {
  // More entries than one read of the directory takes.
  dir_.MakeDirs("e/many");
  const std::string padding(60, 'x');
  for (int i = 0; i < 300; ++i) dir_.WriteFile("e/many/" + padding + std::to_string(i), "");
  dir_.WriteFile("e/many/Last.Txt", "l");
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(ReadDirectory(dir_.Path("e/many"), entries, false), kOk);
  EXPECT_EQ(entries.size(), 301u);
  EXPECT_EQ(ResolveExisting("e:\\MANY\\LAST.TXT").host_path, dir_.Path("e/many/Last.Txt"));
  EXPECT_EQ(ResolveExisting("e:\\many\\" + padding + "299").error, kOk);
  EXPECT_EQ(ResolveExisting("e:\\many\\none").error, kFileNotFound);
  EXPECT_EQ(ReadDirectory(dir_.Path("e/none"), entries, false), kFileNotFound);
}

TEST_F(DosPathsTest, HostPathsWithoutADriveLetter) {
  EXPECT_EQ(ResolveExisting(dir_.Path("c/bw/work")).host_path, dir_.Path("c/BW/Work"));
  EXPECT_EQ(ResolveExisting(dir_.Path("c/bw/work")).drive, 'C');
  SetDriveTable("");
  Resolved r = ResolveExisting("work/notes.txt");
  EXPECT_EQ(r.host_path, dir_.Path("c/BW/Work/Notes.TXT"));
  EXPECT_EQ(r.drive, 0);
  EXPECT_EQ(ResolveExisting("c:\\bw").error, kInvalidDrive);
}

TEST_F(DosPathsTest, NewNamesKeepTheirSpellingInUtf8) {
  struct Case {
    std::string dos;
    int error;
    std::string host;
  };
  const Case cases[] = {
      {"c:\\bw\\New.Txt", 0, "c/BW/New.Txt"},
      {"c:\\bw\\Work \\New.Txt  ", 0, "c/BW/Work/New.Txt"},  // blanks are no part of a name
      {"c:\\bw\\  ", kPathNotFound, ""},
      {"c:\\bw\\work", 0, "c/BW/Work"},  // an existing name as the host spells it
      {"c:\\bw\\\x81"
       "ber2",
       0,
       "c/BW/\xC3\xBC"
       "ber2"},
      {"c:\\none\\new.txt", kPathNotFound, ""},
      {"c:\\bw\\data\\new.txt", kPathNotFound, ""},
  };
  for (const Case& c : cases) {
    Resolved r = ResolveForCreate(c.dos);
    EXPECT_EQ(r.error, c.error) << c.dos;
    if (c.error == 0) {
      EXPECT_EQ(r.host_path, dir_.Path(c.host)) << c.dos;
    }
  }
}

TEST_F(DosPathsTest, TheDriveTable) {
  EXPECT_EQ(DriveRoot('c'), dir_.Path("c"));
  EXPECT_EQ(DriveRoot('E'), dir_.Path("e"));  // trailing slash dropped
  EXPECT_FALSE(DriveRoot('D').has_value());
  EXPECT_FALSE(DriveRoot('1').has_value());
  SetDriveTable("X=relative;=/;YY;Z=" + dir_.Path("e"));
  EXPECT_FALSE(DriveRoot('X').has_value());
  EXPECT_FALSE(DriveRoot('Y').has_value());
  EXPECT_EQ(DriveRoot('Z'), dir_.Path("e"));
}

// Roots are kept as getcwd names directories (no symbolic link, "." or
// ".."), whether or not they hold the current directory, so that the
// current drive is found and the paths below a root compare alike.
TEST_F(DosPathsTest, DriveRootsAreKeptWithoutLinksOrDots) {
  ASSERT_EQ(symlink(dir_.Path("c").c_str(), dir_.Path("c.lnk").c_str()), 0);
  ASSERT_EQ(symlink(dir_.Path("e").c_str(), dir_.Path("e.lnk").c_str()), 0);
  struct Case {
    std::string root;  // "@" stands for the test directory
    std::string kept;
    bool holds_cwd;  // the current directory, c/BW, is under it
  };
  const Case cases[] = {
      {"@/c.lnk", "@/c", true},
      {"@/c.lnk/BW/", "@/c/BW", true},
      {"@/c/./BW", "@/c/BW", true},
      {"@/c/BW/Work/..", "@/c/BW", true},
      {"@//c", "@/c", true},
      {"@/c//", "@/c", true},
      {"@/c/BW", "@/c/BW", true},
      {"/", "/", true},
      {"@/e.lnk", "@/e", false},
      {"@/e/../c/BW/Work", "@/c/BW/Work", false},
      {"@/c/BW/Data", "@/c/BW/Data", false},  // a file: kept as it is named
  };
  for (const Case& c : cases) {
    std::string root = c.root, kept = c.kept;
    if (root[0] == '@') root.replace(0, 1, dir_.Path());
    if (kept[0] == '@') kept.replace(0, 1, dir_.Path());
    SetDriveTable("D=" + root);
    EXPECT_EQ(DriveRoot('D'), kept) << c.root;
    EXPECT_EQ(CurrentDrive(), c.holds_cwd ? 'D' : 'C') << c.root;
  }
}

TEST_F(DosPathsTest, TheCurrentDriveHoldsTheHostDirectory) {
  EXPECT_EQ(CurrentDrive(), 'C');
  dir_.Cd("e");
  EXPECT_EQ(CurrentDrive(), 'E');
  EXPECT_EQ(ResolveExisting("\\").host_path, dir_.Path("e"));
  dir_.Cd("");  // under no drive: the one named last, else C
  EXPECT_EQ(CurrentDrive(), 'C');
  ASSERT_EQ(ChangeDir("e:\\"), 0);
  ASSERT_EQ(ChangeDir(dir_.Path()), 0);
  EXPECT_EQ(CurrentDrive(), 'E');
}

// The line that follows a run-time error about a path: how to map a drive,
// or the host path that was tried (the names found keep their host case).
TEST_F(DosPathsTest, FailureHintsSayWhatToDo) {
  struct Case {
    int error;
    std::string dos;
    std::string hint;                   // "@" stands for the test directory
    std::optional<std::string> drives;  // BWQ_DRIVES meanwhile
  };
  const Case cases[] = {
      {kInvalidDrive, "d:\\bw",
       "Drive D: is not mapped to a host directory: set BWQ_DRIVES='D=/host/dir' or add "
       "D=/host/dir to the [drives] section of BWQuen.ini.",
       std::nullopt},
      {kInvalidDrive, "q:",
       "Drive Q: is not mapped to a host directory: set BWQ_DRIVES='Q=/host/dir' "
       "or add Q=/host/dir to the [drives] section of BWQuen.ini.",
       ""},  // set but empty counts as not set
      {kInvalidDrive, "q:\\x",
       "Drive Q: is not mapped to a host directory: add Q=/host/dir to BWQ_DRIVES (while it is "
       "set, the [drives] section of BWQuen.ini is not read).",
       "C=/srv/bbs"},
      {kPathNotFound, "c:\\bw\\work\\gone\\deeper",
       "Host path tried: @/c/BW/Work/gone/deeper (not found).", std::nullopt},
      {kPathNotFound, "c:\\BW\\work\\notes.txt\\x",
       "Host path tried: @/c/BW/Work/Notes.TXT/x (not found).", std::nullopt},
      {kPathNotFound, "c:\\bw\\Data", "Host path tried: @/c/BW/Data (not a directory).",
       std::nullopt},
      {kFileNotFound, "work\\gone.txt", "Host path tried: @/c/BW/Work/gone.txt (not found).",
       std::nullopt},
      {kAccessDenied, "c:\\bw\\work", "", std::nullopt},
      {kPathNotFound, "c:\\bw\\work", "", std::nullopt},  // there after all: nothing to tell
  };
  for (const Case& c : cases) {
    bwq::testing::ScopedEnv drives("BWQ_DRIVES", c.drives);
    std::string hint = c.hint;
    if (std::size_t at = hint.find('@'); at != std::string::npos) hint.replace(at, 1, dir_.Path());
    EXPECT_EQ(PathFailureHint(c.error, c.dos), hint) << c.dos;
  }
}

TEST(DosDriveTableTest, ComesFromTheEnvironmentOnFirstUse) {
  // A fresh process, so that nothing has read the table yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("BWQ_DRIVES", "q=/bwq-no-such-root/;R=relative", 1);
        bool ok = DriveRoot('Q') == std::optional<std::string>("/bwq-no-such-root") &&
                  !DriveRoot('R') && !DriveRoot('C');
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(DosNamesTest, TranslateBetweenCodePageAndUtf8) {
  struct Case {
    std::string cp437;
    std::string utf8;
  };
  const Case cases[] = {
      {"\x81"
       "ber",
       "\xC3\xBC"
       "ber"},
      {"READ.ME", "READ.ME"},
      {"\xE1\x9B", "\xC3\x9F\xC2\xA2"},  // ß¢
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameToHost(c.cp437), c.utf8);
    EXPECT_EQ(NameFromHost(c.utf8), c.cp437);
  }
  // Host names that code page 437 cannot show stay as they are.
  EXPECT_EQ(NameFromHost("\xE6\x97\xA5"), "\xE6\x97\xA5");  // 日
  EXPECT_EQ(NameFromHost("a\xFF"
                         "b"),
            "a\xFF"
            "b");  // not UTF-8
  EXPECT_EQ(NameFromHost("x\xC3\xBC\xE6\x97\xA5"), "x\xC3\xBC\xE6\x97\xA5");
}

}  // namespace
}  // namespace bwq::dos
