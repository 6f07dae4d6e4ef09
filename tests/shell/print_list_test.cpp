// Lists printed through the printer channel: Esc stops them part-way, and a
// printer that fails part-way is reported with how far it got and why.
#include "shell/views/print_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/host.h"
#include "platform/printer.h"
#include "platform/settings.h"
#include "tests/support/dos_test_dir.h"

namespace bwq::shell::views {
namespace {

class PrintListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings::ResetRegistry();
    printer::RegisterSettings();
  }
  void TearDown() override {
    settings::ResetRegistry();
    settings::LoadFile(dir.Path("none.ini"));
  }
  void UsePrinter(const std::string& setting) {
    dir.WriteFile("BWQuen.ini", "[printer]\n" + setting + "\n");
    ASSERT_EQ(settings::LoadFile(dir.Path("BWQuen.ini")), std::vector<std::string>{});
  }
  std::string Script(const std::string& name, const std::string& body) {
    dir.WriteFile(name, "#!/bin/sh\n" + body);
    chmod(dir.Path(name).c_str(), 0755);
    return "command = \"" + dir.Path(name) + "\"";
  }
  // "line 1", "line 2", ... up to count; on_line runs as line n is asked for.
  LineSource Numbered(long count, long* asked, const std::function<void(long)>& on_line = {}) {
    return [=](std::string& line) {
      if (*asked >= count) return false;
      ++*asked;
      if (on_line) on_line(*asked);
      line = "line " + std::to_string(*asked);
      return true;
    };
  }
  static std::string FirstLines(long n) {
    std::string text;
    for (long i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
  }

  bwq::testing::DosTestDir dir;
  HeadlessHost host;
};

// Esc pressed while the list goes out: the printer keeps the whole lines it
// was given before, no more, and the rest of the list is never asked for.
TEST_F(PrintListTest, EscStopsTheListPartWay) {
  UsePrinter("file = " + dir.Path("printed.txt"));
  long asked = 0;
  const PrintOutcome outcome = PrintLines(Numbered(100000, &asked, [&](long n) {
    if (n == 2000) host.device.Type("x\x1b");
  }));
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_GT(outcome.lines, 0);
  EXPECT_LT(asked, 100000);
  EXPECT_EQ(dir.ReadFile("printed.txt"), FirstLines(outcome.lines));
  EXPECT_EQ(PrintReport(outcome, "Printed."),
            "Printing cancelled after " + std::to_string(outcome.lines) + " lines.");
  EXPECT_EQ(host.device.Pending(), 0u);

  // Keys other than Esc are dropped and printing goes on.
  std::filesystem::remove(dir.Path("printed.txt"));
  asked = 0;
  const PrintOutcome all =
      PrintLines(Numbered(3000, &asked, [&](long n) { host.device.Type(n == 10 ? "q" : ""); }));
  EXPECT_FALSE(all.cancelled);
  EXPECT_EQ(all.failure, "");
  EXPECT_EQ(all.lines, 3000);
  EXPECT_EQ(dir.ReadFile("printed.txt"), FirstLines(3000));
}

TEST_F(PrintListTest, APrinterThatFailsPartWayIsReportedWithWhy) {
  // A command that takes a little and ends: the list is longer than a pipe
  // holds, so the rest is refused while it is being written.
  UsePrinter(Script("jammed", "head -c 100 >/dev/null\necho 'out of paper' >&2\nexit 2\n"));
  long asked = 0;
  PrintOutcome outcome = PrintLines(Numbered(100000, &asked));
  EXPECT_FALSE(outcome.cancelled);
  EXPECT_EQ(outcome.failure, "the printer command stopped taking the text");
  EXPECT_GT(outcome.lines, 0);
  EXPECT_LT(outcome.lines, 100000);
  EXPECT_EQ(PrintReport(outcome, "Printed."),
            "Printing failed after " + std::to_string(outcome.lines) +
                " lines: the printer command stopped taking the text");

  // A short list goes into the pipe whole; the command's end says why.
  asked = 0;
  outcome = PrintLines(Numbered(2, &asked));
  EXPECT_EQ(outcome.failure, "exit status 2: out of paper");
  EXPECT_EQ(PrintReport(outcome, "Printed."),
            "Printing failed after 2 lines: exit status 2: out of paper");

  // A device that takes nothing at all.
  UsePrinter("device = /dev/full");
  asked = 0;
  outcome = PrintLines(Numbered(2, &asked));
  EXPECT_EQ(outcome.lines, 0);
  EXPECT_EQ(PrintReport(outcome, "Printed."), "Not printed: /dev/full is not writable: disk full");
}

}  // namespace
}  // namespace bwq::shell::views
