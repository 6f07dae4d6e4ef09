// Lines of a text file as the pager shows them and as they are printed.
#include "screen/shown_text.h"

#include <gtest/gtest.h>

namespace bwq {
namespace {

TEST(ShownText, TabsAndColumns) {
  EXPECT_EQ(ShownColumns("a\tb", 0, 12), "a       b   ");
  EXPECT_EQ(ShownColumns("a\tbcdef", 6, 4), "  bc");
  EXPECT_EQ(ShownColumns("\x01\x1b\xdb", 0, 3), "\x01\x1b\xdb");  // glyphs, not controls
  EXPECT_EQ(ShownWidth("12345678\t"), 16);
  EXPECT_EQ(ShownColumnOf("\tab", 2), 9);
  EXPECT_EQ(LineAsUtf8("\x01\tJ\x84ger\x0c"), "\u263a\tJ\u00e4ger\x0c");
}

}  // namespace
}  // namespace bwq
