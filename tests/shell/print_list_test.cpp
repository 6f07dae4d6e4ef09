// Lists printed through the printer channel: Esc stops them part-way, and a
// printer that fails part-way is reported with how far it got and why.
#include "shell/views/print_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/printer.h"
#include "platform/settings.h"
#include "screen/kit.h"
#include "tests/support/dos_test_dir.h"
#include "tests/support/headless_host.h"
#include "tests/support/screen_rows.h"

namespace bwq::shell::views {
namespace {

class PrintListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings::ResetRegistry();
    printer::RegisterSettings();
    // The console's window the whole screen: the status row is row 24.
    crt::Reset();
    InitWindows();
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

// Esc pressed while the list goes out: the rest of the list is never asked
// for, and a file is left as it was before the job.
TEST_F(PrintListTest, EscStopsTheListPartWay) {
  UsePrinter("file = " + dir.Path("printed.txt"));
  long asked = 0;
  const PrintOutcome outcome = PrintLines(Numbered(100000, &asked,
                                                   [&](long n) {
                                                     if (n == 2000) host.device.Type("x\x1b");
                                                   }),
                                          100000);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_GT(outcome.lines, 0);
  EXPECT_LT(asked, 100000);
  // The part is taken back out of the file: it holds whole jobs only.
  EXPECT_EQ(dir.ReadFile("printed.txt"), "");
  EXPECT_EQ(PrintReport(outcome, "Printed."),
            "Printing cancelled after " + std::to_string(outcome.lines) + " lines.");
  EXPECT_EQ(host.device.Pending(), 0u);
  // The status row counted as the printer took the lines.
  EXPECT_EQ(
      testing::RowText(24, 1, 50).rfind(
          " Printing: " + std::to_string(outcome.lines) + " of 100000 lines. Esc cancels. ", 0),
      0u)
      << testing::RowText(24, 1, 79);

  // Keys other than Esc are dropped and printing goes on.
  std::filesystem::remove(dir.Path("printed.txt"));
  asked = 0;
  const PrintOutcome all = PrintLines(
      Numbered(3000, &asked, [&](long n) { host.device.Type(n == 10 ? "q" : ""); }), 3000);
  EXPECT_FALSE(all.cancelled);
  EXPECT_EQ(all.failure, "");
  EXPECT_EQ(all.lines, 3000);
  EXPECT_EQ(dir.ReadFile("printed.txt"), FirstLines(3000) + "\f");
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

// A command and a file get UTF-8 text with every control byte as the glyph
// the screen shows (nothing in a record acts on a printer or a terminal);
// a device gets the bytes themselves. A device's job and a file's end with
// a form feed.
TEST_F(PrintListTest, ControlBytesPrintAsTheScreenShowsThem) {
  const std::string name = "M\x81ller \x1b]52;c;SEVMTE8=\x07 \x1b[2J";
  const std::string shown = "M\u00fcller \u2190]52;c;SEVMTE8=\u2022 \u2190[2J";
  dir.WriteFile("lp0", "");
  const struct {
    std::string setting;
    std::string printed;
  } cases[] = {
      {"file = " + dir.Path("printed.txt"), shown + "\n" + shown + "\n\f"},
      {Script("lp", "cat > \"$0.txt\"\n"), shown + "\n" + shown + "\n"},
      {"device = " + dir.Path("lp0"), name + "\r\n" + name + "\r\n\f"},
  };
  const std::string files[] = {"printed.txt", "lp.txt", "lp0"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    UsePrinter(cases[i].setting);
    int n = 0;
    const PrintOutcome outcome = PrintLines(
        [&](std::string& line) {
          line = name;
          return n++ < 2;
        },
        2);
    EXPECT_EQ(outcome.failure, "") << cases[i].setting;
    EXPECT_EQ(dir.ReadFile(files[i]), cases[i].printed) << cases[i].setting;
  }
}

// A report too long for the status row is shown whole, wrapped in the
// window, before the row gets its first sentence.
TEST_F(PrintListTest, ALongReportIsWrappedNeverCut) {
  OpenWindow(5, 10, 10, 40, 0x1F, 0x1F, 1, 8, 0, 0);
  PrintOutcome outcome;
  outcome.lines = 12;
  outcome.failure = dir.Path("a/rather/long/folder/usb/lp0") + " does not exist";
  const std::string report = PrintReport(outcome, "Printed.");
  ASSERT_GT(report.size(), 38u);
  host.device.Type("x");
  EXPECT_EQ(ReportOnRow(outcome, "Printed."), "Printing failed after 12 lines.");
  // Shown again without the key, to read the window while it waits.
  try {
    ReportOnRow(outcome, "Printed.");
  } catch (OutOfKeys&) {
  }
  std::string said;
  for (int r = 6; r <= 13; ++r) {
    const std::string text = testing::RowText(r, 11, 48);
    EXPECT_EQ(text.front(), ' ') << text;  // nothing at the window's edges
    EXPECT_EQ(text.back(), ' ') << text;
    if (text.find_first_not_of(' ') == std::string::npos) continue;
    if (text.find("Press Any Key") != std::string::npos) break;
    said += (said.empty() ? "" : " ") +
            text.substr(text.find_first_not_of(' '),
                        text.find_last_not_of(' ') - text.find_first_not_of(' ') + 1);
  }
  // Every character is there (a path is broken where its line ends).
  auto no_blanks = [](std::string t) {
    std::erase(t, ' ');
    return t;
  };
  EXPECT_EQ(no_blanks(said), no_blanks(report)) << said;
}

// Lists go to the printer channel that [printer] chose, here a file.
TEST_F(PrintListTest, ListsPrintThroughThePrinterChannel) {
  UsePrinter("file = " + dir.Path("printed.txt"));
  int n = 0;
  EXPECT_EQ(PrintLines([&](std::string& line) {
              if (n == 2) return false;
              line = "line " + std::to_string(++n);
              return true;
            }).failure,
            "");
  EXPECT_EQ(dir.ReadFile("printed.txt"), "line 1\nline 2\n\f");
}

}  // namespace
}  // namespace bwq::shell::views
