/*
 * Runs print jobs against small shell scripts and scratch files in place of a printer, then checks
 * which printer the settings choose. A job goes from Start through Write to Finish or Cancel.
 * Start and Finish return an empty string on success and otherwise the reason for the failure,
 * while Write returns the number of bytes taken, or -1 once the command has stopped taking them.
 * The settings are shared by the process, so the fixture resets their registry before and after
 * each test.
 */
#include "platform/printer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/settings.h"
#include "tests/support/dos_test_dir.h"
#include "tests/support/scoped_env.h"

namespace bwq {
namespace {

using printer::Target;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class PrinterTest : public ::testing::Test {
 protected:
  PrinterTest() {
    settings::ResetRegistry();
    printer::RegisterSettings();
    // A fake printer: records its input, says something on standard error
    // and ends with the exit status it is given.
    dir.WriteFile("fakelp",
                  "#!/bin/sh\ncat > \"$1\"\n[ -n \"$2\" ] && echo \"$2\" >&2\n"
                  "[ -t 0 ] && echo tty >> \"$1\"\nexit ${3:-0}\n");
    // Without the execute bit the script could not be started. Its arguments are the file that
    // gets the input, then optionally a message for standard error and an exit status, which is 0
    // when left out.
    chmod(dir.Path("fakelp").c_str(), 0755);
  }
  // This body runs before the member dir is destroyed, so the scratch folder is still there for
  // these calls. No test here writes none.ini.
  ~PrinterTest() override {
    settings::ResetRegistry();
    dir.Cd("");
    settings::LoadFile(dir.Path("none.ini"));
  }

  // The first word is the program: a bare name is looked for on the PATH, while most tests give
  // the full path of their script.
  Target Command(std::vector<std::string> argv) {
    Target t;
    t.kind = Target::Kind::kCommand;
    t.argv = std::move(argv);
    return t;
  }

  testing::DosTestDir dir;
};

TEST_F(PrinterTest, CommandGetsTheTextOnItsInput) {
  printer::Job job;
  ASSERT_EQ(job.Start(Command({dir.Path("fakelp"), dir.Path("got")})), "");
  // Both lines are 9 bytes with their newline, so 18 means that all was taken.
  EXPECT_EQ(job.Write("line one\nline two\n", 1000), 18);
  // The script's cat reads until its input ends, so Finish has to close the input and wait for the
  // command; only then is the file complete.
  EXPECT_EQ(job.Finish(), "");
  EXPECT_EQ(dir.ReadFile("got"), "line one\nline two\n");  // and no terminal
}

TEST_F(PrinterTest, FailuresSayWhy) {
  {
    printer::Job job;
    ASSERT_EQ(job.Start(Command({dir.Path("fakelp"), dir.Path("got"), "lp: no such printer", "3"})),
              "");
    job.Write("x\n", 1000);
    // Start succeeded, since the command did begin. Its exit status and its words on standard
    // error are known only at the end, and Finish joins them.
    EXPECT_EQ(job.Finish(), "exit status 3: lp: no such printer");
  }
  {
    // With the scratch folder as the whole PATH, the result does not depend on the programs the
    // host has.
    testing::ScopedEnv path("PATH", dir.Path());
    printer::Job job;
    EXPECT_EQ(job.Start(Command({"nosuchlp", "-d", "office"})), "\"nosuchlp\" not found");
  }
  {
    // Found and executable, but no program the host can start.
    dir.WriteFile("badlp", "not a program\n");
    chmod(dir.Path("badlp").c_str(), 0755);
    printer::Job job;
    EXPECT_EQ(job.Start(Command({dir.Path("badlp")})),
              "\"" + dir.Path("badlp") + "\" cannot be started: Exec format error");
  }
  // A printer that is not there is named as missing; one that is there but
  // takes no writing, as such (a directory refuses root as well).
  dir.MakeDirs("folder");
  // A device has to exist already, but a file may be made as long as its folder exists, so the
  // same kind of missing path gives different words.
  const struct {
    Target::Kind kind;
    const char* path;
    std::string failure;
  } cases[] = {
      {Target::Kind::kDevice, "no/lp0", dir.Path("no/lp0") + " does not exist"},
      {Target::Kind::kDevice, "folder", dir.Path("folder") + " is not writable: Is a directory"},
      {Target::Kind::kFile, "no/print.txt",
       dir.Path("no/print.txt") + " cannot be made: its folder does not exist"},
      {Target::Kind::kFile, "folder", dir.Path("folder") + " cannot be written: Is a directory"},
  };
  for (const auto& c : cases) {
    Target t;
    t.kind = c.kind;
    t.path = dir.Path(c.path);
    printer::Job job;
    // These failures come from Start, before any text is written.
    EXPECT_EQ(job.Start(t), c.failure);
  }
}

TEST_F(PrinterTest, CommandThatStopsReadingIsAFailureNotACrash) {
  dir.WriteFile("deaf", "#!/bin/sh\necho 'out of paper' >&2\nexit 2\n");
  chmod(dir.Path("deaf").c_str(), 0755);
  printer::Job job;
  ASSERT_EQ(job.Start(Command({dir.Path("deaf")})), "");
  // The script never reads, but the pipe may take some text before the script has ended, so one
  // small write could still succeed. Up to 200 blocks of 65536 bytes, about 13 MB, are offered
  // until Write gives -1.
  std::string block(1 << 16, 'x');
  long taken = 0;
  for (int i = 0; i < 200 && taken >= 0; ++i) taken = job.Write(block, 50);
  EXPECT_EQ(taken, -1);
  EXPECT_EQ(job.Failure(), "the printer command stopped taking the text");
  // The first failure stands: Finish does not replace it with the exit status 2 or the script's
  // message.
  EXPECT_EQ(job.Finish(), "the printer command stopped taking the text");
}

TEST_F(PrinterTest, CancelEndsACommandBeforeItsInputAndStopsOneThatWaits) {
  {
    // A spooler that prints what it has once its input ends: cancelled part
    // way, it is ended first and never sees that end.
    dir.WriteFile("spooler", "#!/bin/sh\ncat > \"$1.part\"\nmv \"$1.part\" \"$1\"\n");
    chmod(dir.Path("spooler").c_str(), 0755);
    printer::Job job;
    ASSERT_EQ(job.Start(Command({dir.Path("spooler"), dir.Path("got")})), "");
    job.Write("first\n", 1000);
    job.Cancel();
    EXPECT_FALSE(std::filesystem::exists(dir.Path("got")));
  }
  {
    // exec puts sleep in the shell's place, so there is one process to stop and no child left
    // running.
    dir.WriteFile("stuck", "#!/bin/sh\nexec sleep 60\n");
    chmod(dir.Path("stuck").c_str(), 0755);
    printer::Job job;
    ASSERT_EQ(job.Start(Command({dir.Path("stuck")})), "");
    int asked = 0;
    // Finish keeps asking while it waits. The answer is no at 1 and 2 and yes at 3, long before
    // the sleep would end.
    EXPECT_EQ(job.Finish([&] { return ++asked > 2; }), "cancelled");
  }
}

TEST_F(PrinterTest, DeviceGetsRawBytesAndFileIsAppendedTo) {
  dir.WriteFile("lp0", "");
  dir.WriteFile("print.txt", "before\n");
  for (auto [kind, name] :
       {std::pair{Target::Kind::kDevice, "lp0"}, std::pair{Target::Kind::kFile, "print.txt"}}) {
    Target t;
    t.kind = kind;
    t.path = dir.Path(name);
    printer::Job job;
    ASSERT_EQ(job.Start(t), "");
    // Four bytes: a, CR, LF and form feed. None is translated, added or dropped on the way to
    // either kind of target.
    EXPECT_EQ(job.Write("a\r\n\x0c", 100), 4);
    EXPECT_EQ(job.Finish(), "");
  }
  EXPECT_EQ(dir.ReadFile("lp0"), "a\r\n\x0c");
  EXPECT_EQ(dir.ReadFile("print.txt"), "before\na\r\n\x0c");
}

TEST_F(PrinterTest, SettingsChooseThePrinter) {
  dir.Cd("");
  dir.WriteFile("BWQuen.ini", "[printer]\ncommand = lp -d \"big office\"\n");
  ASSERT_THAT(settings::Load(), IsEmpty());
  Target t = printer::Configured();
  EXPECT_EQ(t.kind, Target::Kind::kCommand);
  // The quotes keep the two words together as one argument and are not part of it.
  EXPECT_THAT(t.argv, ElementsAre("lp", "-d", "big office"));

  dir.WriteFile("BWQuen.ini", "[printer]\ndevice = /dev/usb/lp0\nfile = /tmp/x\nfoo = 1\n");
  EXPECT_THAT(settings::Load(),
              ElementsAre("BWQuen.ini:3: [printer] file: only one of command, device and file may "
                          "be set",
                          "BWQuen.ini:4: [printer] foo: unknown key (command, device or file)"));

  // Nothing set: lp where the PATH has it, else none.
  dir.WriteFile("BWQuen.ini", "");
  ASSERT_THAT(settings::Load(), IsEmpty());
  // The scratch folder holds no lp yet, so an lp installed on the host cannot be found.
  testing::ScopedEnv path("PATH", dir.Path());
  EXPECT_EQ(printer::Configured().kind, Target::Kind::kNone);
  EXPECT_THAT(printer::HowToSetUp()[1], HasSubstr("[printer]"));
  dir.WriteFile("lp", "#!/bin/sh\ncat >/dev/null\n");
  chmod(dir.Path("lp").c_str(), 0755);
  // Nothing is loaded again: Configured looks at the PATH on each call and so finds the lp just
  // written.
  t = printer::Configured();
  EXPECT_EQ(t.kind, Target::Kind::kCommand);
  EXPECT_THAT(t.argv, ElementsAre("lp"));
}

}  // namespace
}  // namespace bwq
