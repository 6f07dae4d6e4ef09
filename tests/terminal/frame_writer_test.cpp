// The writer's bytes for a change of the screen: only the changed cells,
// the cheapest motion to them, one combined colour change per run of one
// colour, no reset at the end, and the last cell of the terminal written
// without scrolling it.
#include "platform/terminal/frame_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "platform/screen_memory.h"

namespace bwq {
namespace {

TermCaps CapsOf(const char* type) {
  int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  std::optional<TermCaps> caps = TermCaps::Load(type, fd);
  close(fd);
  if (!caps) ADD_FAILURE() << "no terminfo entry for " << type;
  return caps.value_or(TermCaps{});
}

// Every ESC [ ... m in the bytes.
std::vector<std::string> Sgrs(const std::string& bytes) {
  std::vector<std::string> out;
  static const std::regex sgr("\x1b\\[[0-9;]*m");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), sgr);
       it != std::sregex_iterator(); ++it) {
    out.push_back(it->str());
  }
  return out;
}

std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\E";
    } else if (c < 32) {
      out += "^" + std::string(1, static_cast<char>(c + 64));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

class FrameWriterTest : public ::testing::Test {
 protected:
  void Open(const char* type, int rows = 25, int cols = 80) {
    caps = CapsOf(type);
    writer = std::make_unique<FrameWriter>(caps, FrameWriter::ColoursOf(caps, false));
    writer->SetSize(rows, cols);
  }
  // The bytes of the next update.
  std::string Update(bool mono = false) {
    std::string out;
    writer->Draw(screen, mono, out);
    return out;
  }
  void Fill(int row, int col, int n, uint8_t attr, char ch = ' ') {
    for (int c = col; c < col + n; ++c) screen.Put(row, c, static_cast<uint8_t>(ch), attr);
  }
  ScreenMemory screen{25};
  TermCaps caps;
  std::unique_ptr<FrameWriter> writer;
};

// The highlight of a pull-down steps down one item: two rows of 28 cells
// change colours. One motion and one combined SGR for each row, no reset
// and no colour that did not change.
TEST_F(FrameWriterTest, OneDownInAPullDown) {
  Open("xterm-256color");
  screen.Clear(176, 0x07);
  screen.SetCursorVisible(false);
  for (int r = 7; r <= 18; ++r) Fill(r, 26, 28, 0x70, 'x');
  Fill(7, 26, 28, 0x4F, 'x');
  Update();
  Fill(7, 26, 28, 0x70, 'x');
  Fill(8, 26, 28, 0x4F, 'x');
  const std::string bytes = Update();
  EXPECT_EQ(Sgrs(bytes), (std::vector<std::string>{"\x1b[30;47m", "\x1b[97;41m"}))
      << Visible(bytes);
  EXPECT_EQ(bytes.find("\x1b(B"), std::string::npos) << Visible(bytes);
  // Row 7 from column 26, then the start of row 8 (down one, back 28).
  EXPECT_EQ(bytes, "\x1b[7;26H\x1b[30;47m" + std::string(28, 'x') + "\n\x1b[28D\x1b[97;41m" +
                       std::string(28, 'x'))
      << Visible(bytes);
  // Nothing changed: nothing sent.
  EXPECT_EQ(Update(), "");
}

// Motion: the cheapest of an absolute move, a relative one and the cells in
// between sent again (where they show in the colours of the moment).
TEST_F(FrameWriterTest, MovesTheCheapestWay) {
  Open("xterm-256color");
  screen.Clear(' ', 0x1E);
  screen.SetCursorVisible(false);
  Update();
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> cells;  // changed, in screen order
    std::string expected;                    // after the first cell
  };
  const Case cases[] = {
      {"two cells apart on a row: the cell between again", {{3, 10}, {3, 12}}, "y y"},
      {"far apart on a row: a move right", {{3, 10}, {3, 40}}, "y\x1b[29Cy"},
      {"below, next column: a line feed", {{3, 10}, {4, 11}}, "y\ny"},
      {"back on the row below: a line feed, a carriage return", {{3, 10}, {4, 1}}, "y\n\ry"},
      {"far below: absolute", {{3, 70}, {20, 5}}, "y\x1b[20;5Hy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto [r, col] : c.cells) screen.Put(r, col, 'y', 0x1E);
    const std::string bytes = Update();
    EXPECT_EQ(Visible(bytes.substr(bytes.find('y'))), Visible(c.expected));
    for (auto [r, col] : c.cells) screen.Put(r, col, ' ', 0x1E);
    Update();
  }
}

// An 8-colour terminal shows bright foregrounds bold; going back to a dark
// one takes a reset inside the same SGR.
TEST_F(FrameWriterTest, BrightIsBoldOnEightColours) {
  Open("xterm");
  screen.Clear(' ', 0x1F);
  screen.SetCursorVisible(false);
  std::string first = Update();
  EXPECT_NE(first.find("\x1b[1;37;44m"), std::string::npos) << Visible(first);
  screen.Put(1, 1, 'a', 0x17);
  EXPECT_EQ(Visible(Update()), Visible("\x1b[1;1H\x1b[0;37;44ma"));
}

// The monochrome way: attributes only, never a colour.
TEST_F(FrameWriterTest, MonochromeSendsNoColours) {
  Open("xterm-256color");
  screen.Clear(' ', 0x07);
  screen.Put(1, 1, 'b', 0x0F);
  screen.Put(1, 2, 'r', 0x70);
  screen.Put(1, 3, 'u', 0x01);
  screen.Put(1, 4, 'i', 0x08);
  screen.SetCursorVisible(false);
  const std::string bytes = Update(true);
  for (const std::string& s : Sgrs(bytes)) {
    EXPECT_EQ(s.find("3"), std::string::npos) << Visible(s);
    EXPECT_EQ(s.find("4;"), std::string::npos) << Visible(s);
  }
  // Light grey and black on black are blanks as the clear left them.
  EXPECT_EQ(Visible(bytes),
            Visible("\x1b(B\x1b[m\x1b[H\x1b[2J\x1b[?25l\x1b[1mb\x1b[0;7mr\x1b[0;4mu"));
}

// The last cell of the terminal: where writing it would wrap at once (am
// without xenl), it is written with the wrap off, or, without a way to turn
// it off, left alone; never does the terminal scroll.
TEST_F(FrameWriterTest, LastCellNeverScrolls) {
  for (bool can_unwrap : {true, false}) {
    SCOPED_TRACE(can_unwrap ? "rmam/smam" : "no rmam");
    caps = CapsOf("xterm-256color");
    caps.xenl = false;
    if (!can_unwrap) caps.rmam.clear();
    writer = std::make_unique<FrameWriter>(caps, 256);
    writer->SetSize(25, 80);
    screen.Clear(' ', 0x07);
    screen.SetCursorVisible(false);
    Update();
    screen.Put(25, 79, 'a', 0x07);
    screen.Put(25, 80, 'z', 0x07);
    const std::string bytes = Update();
    if (can_unwrap) {
      EXPECT_EQ(Visible(bytes), Visible("\x1b[25;79Ha\x1b[?7lz\x1b[?7h"));
    } else {
      // The cursor stood at the last cell, which the first update left.
      EXPECT_EQ(Visible(bytes), Visible("\ba"));
    }
  }
}

// A cursor shown while typing goes where the screen has it; a hidden one
// is hidden once and then costs nothing.
TEST_F(FrameWriterTest, CursorShownOnlyWhileTyping) {
  Open("xterm-256color");
  screen.Clear(' ', 0x07);
  screen.SetCursorVisible(false);
  std::string first = Update();
  EXPECT_NE(first.find("\x1b[?25l"), std::string::npos) << Visible(first);
  screen.SetCursor(5, 10);
  screen.SetCursorVisible(true);
  EXPECT_EQ(Visible(Update()), Visible("\x1b[?12l\x1b[?25h\x1b[5;10H"));
  screen.SetCursorVisible(false);
  EXPECT_EQ(Visible(Update()), Visible("\x1b[?25l"));
  EXPECT_EQ(Update(), "");
}

}  // namespace
}  // namespace bwq
