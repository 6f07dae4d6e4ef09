// The built-in routines behind the entries of "BW Views" (those of "BW Logs"
// are in log_entries_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/settings.h"
#include "screen/kit.h"
#include "shell/settings_sections.h"
#include "shell/views_menu.h"
#include "tests/shell/entry_rows.h"
#include "tests/support/headless_host.h"
#include "tests/support/screen_rows.h"

namespace bwq::shell {
namespace {

using bwq::testing::RowText;
using bwq::testing::RunEntry;
using bwq::testing::Snapshot;

class ViewsEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    crt::Reset();
    InitWindows();
  }
  HeadlessHost host;
};

// Each routine says that this version has nothing behind the entry, inside
// the window it is given, and returns after one key press with the window
// stack as it was.
TEST_F(ViewsEntriesTest, EachEntryShowsItsNoticeAndWaitsForOneKey) {
  // Without a layout in the settings file, every data-file entry names the
  // section it needs and offers the raw view (R; F1 its help; F2, F5 and
  // F7, which its frame may offer, say what they need; any other key
  // returns).
  for (const ViewEntry& entry : ViewsEntries) {
    const std::string section(entry.section);
    SCOPED_TRACE(entry.label);
    ASSERT_FALSE(section.empty());
    InitWindows();
    Screen().Clear('.', 7);
    // The smallest window an entry gets: the events editor's.
    ASSERT_TRUE(OpenWindow(5, 5, 15, 50, MakeAttr(11, 4), MakeAttr(11, 4), 5, 8, 2, 0));
    crt::TextWindow inside = crt::GetWindow();
    std::vector<uint8_t> before = Snapshot();
    host.device.TypeExtended(key::kF2);
    host.device.Type("x");
    ASSERT_TRUE(entry.run);
    RunEntry(entry);
    EXPECT_EQ(host.device.Pending(), 0u);
    EXPECT_EQ(OpenWindowCount(), 1);
    EXPECT_EQ(crt::GetWindow(), inside);

    std::string shown;
    for (int row = inside.top; row <= inside.bottom; ++row) {
      shown += RowText(row, inside.left, inside.right) + "\n";
    }
    EXPECT_NE(shown.find("has no [" + section + "] section"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Adding needs [" + section + "] in BWQuen.ini."), std::string::npos)
        << shown;
    // Nothing outside the inside changed, and nothing inside scrolled away.
    std::vector<uint8_t> after = Snapshot();
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        bool in =
            row >= inside.top && row <= inside.bottom && col >= inside.left && col <= inside.right;
        std::size_t o = static_cast<std::size_t>((row - 1) * 80 + col - 1) * 2;
        if (!in) {
          ASSERT_EQ(after[o], before[o]) << row << "," << col;
          ASSERT_EQ(after[o + 1], before[o + 1]) << row << "," << col;
        } else {
          ASSERT_EQ(after[o + 1], MakeAttr(11, 4)) << row << "," << col;
        }
      }
    }
  }
}

// The shell's settings take the section of every view, and each section
// once however many views read it.
TEST(ViewSectionsTest, EverySectionAViewReadsIsTakenOnce) {
  const std::vector<std::string_view> sections = LayoutSections();
  settings::ResetRegistry();
  RegisterSettingsSections();
  for (const ViewEntry& entry : ViewsEntries) {
    SCOPED_TRACE(entry.label);
    EXPECT_EQ(std::ranges::count(sections, entry.section), 1);
    EXPECT_TRUE(settings::IsRegistered(entry.section));
  }
  settings::ResetRegistry();
}

// In a window too small for its lines, a notice is cut and stays inside.
TEST_F(ViewsEntriesTest, NoticeStaysInsideATinyWindow) {
  Screen().Clear('.', 7);
  ASSERT_TRUE(OpenWindow(10, 10, 4, 12, 0x1E, 0x1F, 1, 0, 0, 0));
  host.device.Type("x");
  RunEntry(ViewsEntries[0]);
  EXPECT_EQ(host.device.Pending(), 0u);
  EXPECT_EQ(RowText(10, 10, 21), "┌──────────┐");
  EXPECT_EQ(RowText(13, 10, 21), "└──────────┘");
  EXPECT_EQ(RowText(9, 1, 80), std::string(80, '.'));
  EXPECT_EQ(RowText(14, 1, 80), std::string(80, '.'));
}

}  // namespace
}  // namespace bwq::shell
