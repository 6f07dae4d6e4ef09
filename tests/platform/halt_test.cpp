// What a program prints on the normal screen as it ends: a data file's
// bytes as their glyphs, host text with its controls made visible, never a
// byte that would act on the terminal.
#include "platform/halt.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "platform/host.h"
#include "tests/support/headless_host.h"

namespace bwq {
namespace {

TEST(ProgramEndReport, ControlBytesAndCodePage437LettersArePrintedAsGlyphs) {
  HeadlessHost host;
  ::testing::internal::CaptureStderr();
  const int code = RunProgram([] {
    RunError(3, "ChDir \x1b]52;c;aGk=\x07\x1b[2J\x81\x9a",
             "Host path tried: /srv/M\xc3\xbcll\x1b[2J\xc2\x9b\xff (not found).");
  });
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 3);
  EXPECT_EQ(printed,
            "Runtime error 3 at ChDir \u2190]52;c;aGk=\u2022\u2190[2J\u00fc\u00dc.\n"
            "Host path tried: /srv/M\u00fcll\u2190[2J\ufffd\u00a0 (not found).\n");
}

TEST(ProgramEndReport, LinesOfAReportStayLines) {
  EXPECT_EQ(PrintableReport(" Problem Locating \x0d\n Program Halting... "),
            " Problem Locating \u266a\n Program Halting... ");
  EXPECT_EQ(VisibleUtf8("a\tb\x7f\nc"), "a\u25cbb\u2302\nc");
}

}  // namespace
}  // namespace bwq
