/*
 * Feeds raw terminal bytes to a KeyDecoder and checks the DOS keys, mouse events and repaint
 * request that come out. Bytes enter through Add, whole or split, and time passes only as the
 * milliseconds handed to Timeout, so no test sleeps. Keys drains the keys alone, Inputs drains
 * keys and mouse events in their order. The two tables give each row a decoder of its own; the
 * other tests follow what lasts between calls, such as a half-read sequence, its deadline and the
 * swallowing of its late rest.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace bwq {
namespace {

// The keys as DOS reads them: an extended key as 0 and its scan code.
std::vector<int> Keys(KeyDecoder& d) {
  std::vector<int> out;
  // HasKey guards the dereference below, as TakeKey gives nullopt when no key waits.
  while (d.HasKey()) {
    const Key k = *d.TakeKey();
    out.push_back(k.Char());
    // An extended key has 0 as its character, so without the scan code all of them would look
    // alike. Up becomes 0, 72.
    if (k.IsExtended()) out.push_back(k.Scan());
  }
  return out;
}

// A fresh decoder for each call keeps a half-read sequence from reaching the next case. Timeout is
// never called here, so a lone ESC at the end of the bytes would give no key.
std::vector<int> Decode(std::string_view bytes) {
  KeyDecoder d;
  d.Add(bytes);
  return Keys(d);
}

// What Keys gives for a single extended key. Rows that expect several keys write the 0 and the
// scan code out instead.
std::vector<int> Ext(uint8_t scan) {
  return {0, scan};
}

// The bytes are a std::string and not a char pointer so that a row can hold a NUL, as the Ctrl-@
// row does by giving its length.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

TEST(KeyDecoder, TranslatesTerminalBytesToDosKeys) {
  // Many rows for dropped bytes end in a plain letter, which shows that decoding resumes right
  // after them and eats nothing more. In the Esc Esc row the second ESC settles the first as a key
  // without any delay and itself begins the arrow. In the row broken by a control byte, ESC [ 1 is
  // lost but the CR still counts as Enter.
  const std::vector<Case> cases = {
      {"letters", "aZ1 ~", {'a', 'Z', '1', ' ', '~'}},
      {"CR is Enter", "\r", {13}},
      {"LF is Enter", "\n", {13}},
      {"DEL is Backspace", "\x7f", {8}},
      {"BS is Backspace", "\b", {8}},
      {"Tab", "\t", {9}},
      {"Ctrl-A passes", "\x01", {1}},
      {"NUL is Ctrl-@", std::string(1, '\0'), {0, 3}},
      {"UTF-8 two bytes", "\xc3\xa9", {0x82}},        // é
      {"UTF-8 three bytes", "\xe2\x95\x90", {0xCD}},  // ═
      // Glyphs at code page 437's control positions are no keys: ☺, ♪ (would
      // be Enter), ◘ and ⌂ (Backspace), ← (Esc), → and ♀ (Ctrl-L).
      {"control-position glyphs dropped",
       "My \xe2\x98\xba\xe2\x99\xaa\xe2\x97\x98\xe2\x8c\x82\xe2\x86\x90\xe2\x86\x92\xe2\x99\x80"
       "Song",
       {'M', 'y', ' ', 'S', 'o', 'n', 'g'}},
      {"bracketed paste markers swallowed", "\x1b[200~ab\x1b[201~", {'a', 'b'}},
      {"unmappable dropped",
       "a\xe2\x82\xac"
       "b",
       {'a', 'b'}},  // €
      {"emoji dropped", "\xf0\x9f\x98\x80x", {'x'}},
      {"stray continuation dropped", "\x80x", {'x'}},
      {"broken UTF-8 keeps next", "\xc3x", {'x'}},
      {"overlong dropped", "\xc0\xafx", {'x'}},
      {"xterm Up", "\x1b[A", Ext(key::kUp)},
      {"xterm Down", "\x1b[B", Ext(key::kDown)},
      {"xterm Right", "\x1b[C", Ext(key::kRight)},
      {"xterm Left", "\x1b[D", Ext(key::kLeft)},
      {"xterm Home", "\x1b[H", Ext(key::kHome)},
      {"xterm End", "\x1b[F", Ext(key::kEnd)},
      {"Ctrl-Up modifier ignored", "\x1b[1;5A", Ext(key::kUp)},
      {"application Up", "\x1bOA", Ext(key::kUp)},
      {"application Left", "\x1bOD", Ext(key::kLeft)},
      {"application Home", "\x1bOH", Ext(key::kHome)},
      {"application End", "\x1bOF", Ext(key::kEnd)},
      {"xterm F1", "\x1bOP", Ext(key::kF1)},
      {"xterm F4", "\x1bOS", Ext(key::kF4)},
      {"xterm Shift-F1", "\x1b[1;2P", Ext(key::kF1)},
      {"xterm F5", "\x1b[15~", Ext(key::kF5)},
      {"xterm F6", "\x1b[17~", Ext(key::kF6)},
      {"xterm F10", "\x1b[21~", Ext(key::kF10)},
      {"xterm Ctrl-F10", "\x1b[21;5~", Ext(key::kF10)},
      {"VT220 F1", "\x1b[11~", Ext(key::kF1)},
      {"VT220 F3", "\x1b[13~", Ext(key::kF3)},
      {"VT220 Home", "\x1b[1~", Ext(key::kHome)},
      {"Ins", "\x1b[2~", Ext(key::kIns)},
      {"Del", "\x1b[3~", Ext(key::kDel)},
      {"VT220 End", "\x1b[4~", Ext(key::kEnd)},
      {"PgUp", "\x1b[5~", Ext(key::kPgUp)},
      {"PgDn", "\x1b[6~", Ext(key::kPgDn)},
      {"rxvt Home", "\x1b[7~", Ext(key::kHome)},
      {"Linux F1", "\x1b[[A", Ext(key::kF1)},
      {"Linux F5", "\x1b[[E", Ext(key::kF5)},
      {"keypad Enter", "\x1bOM", {13}},
      {"keypad 7", "\x1bOw", {'7'}},
      {"unknown tilde swallowed", "\x1b[99~x", {'x'}},
      {"unknown final swallowed", "\x1b[5;5zq", {'q'}},
      {"mouse report is no key", "\x1b[<0;3;4Mk", {'k'}},
      {"F11 swallowed", "\x1b[23~", {}},
      {"Linux unknown swallowed", "\x1b[[Zy", {'y'}},
      {"Esc then letter", "\x1bx", {27, 'x'}},
      {"Esc Esc then key", "\x1b\x1b[A", {27, 0, key::kUp}},
      {"sequence broken by control", "\x1b[1\ra", {13, 'a'}},
      {"keys in a row", "\x1b[A\x1b[Bz\r", {0, key::kUp, 0, key::kDown, 'z', 13}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
  }
}

TEST(KeyDecoder, LoneEscNeedsItsFullDelay) {
  KeyDecoder d;
  d.Add(0x1b);
  EXPECT_EQ(d.MsUntilTimeout(), KeyDecoder::kEscTimeoutMs);
  // Waits add up over calls: 49 ms of the 50 leave 1, and the next call with 1 completes the
  // delay.
  d.Timeout(49);
  EXPECT_FALSE(d.HasKey());
  EXPECT_EQ(d.MsUntilTimeout(), 1);
  d.Timeout(1);
  EXPECT_EQ(Keys(d), std::vector<int>{27});
  // -1 stands for no deadline: nothing half-read is left that time could settle.
  EXPECT_EQ(d.MsUntilTimeout(), -1);

  d.Add(0x1b);
  // The same decoder again, now with the whole delay in one step.
  d.Timeout(50);
  EXPECT_EQ(Keys(d), std::vector<int>{27});
}

TEST(KeyDecoder, ByteRestartsTheEscWait) {
  KeyDecoder d;
  d.Add(0x1b);
  d.Timeout(40);
  d.Add('[');
  // The two waits make 80 ms, more than the delay of 50, but the [ between them started the count
  // afresh, so 10 ms are still left.
  d.Timeout(40);
  EXPECT_FALSE(d.HasKey());
  d.Add('B');
  EXPECT_EQ(Keys(d), Ext(key::kDown));
}

TEST(KeyDecoder, UnfinishedSequenceIsSwallowedAfterTheDelay) {
  KeyDecoder d;
  d.Add("\x1b[1;");
  d.Timeout(50);
  // Unlike a lone ESC, a sequence that has gone further than its ESC does not turn into the Esc
  // key when time runs out.
  EXPECT_FALSE(d.HasKey());
  // What is left of it is swallowed for a while.
  EXPECT_EQ(d.MsUntilTimeout(), KeyDecoder::kStaleMs);
  d.Timeout(KeyDecoder::kStaleMs);
  EXPECT_EQ(d.MsUntilTimeout(), -1);
  d.Add("A");  // no longer part of a sequence
  EXPECT_EQ(Keys(d), std::vector<int>{'A'});
}

TEST(KeyDecoder, SplitUtf8WaitsForItsLastByteWithoutDeadline) {
  KeyDecoder d;
  d.Add(0xe2);
  d.Add(0x95);
  EXPECT_FALSE(d.HasKey());
  // The first bytes of a UTF-8 character cannot be a key of their own, so time has nothing to
  // decide and the decoder waits for as long as it takes.
  EXPECT_EQ(d.MsUntilTimeout(), -1);
  d.Timeout(1000);
  EXPECT_FALSE(d.HasKey());
  d.Add(0x94);  // ╔
  EXPECT_EQ(Keys(d), std::vector<int>{0xC9});
}

TEST(KeyDecoder, SplitSequenceAcrossReads) {
  KeyDecoder d;
  d.Add("\x1b[1");
  // Parameter digits join across calls: 1 and then 5 make 15, the number of F5.
  d.Add("5");
  EXPECT_FALSE(d.HasKey());
  d.Add("~");
  EXPECT_EQ(Keys(d), Ext(key::kF5));
}

TEST(KeyDecoder, LongGarbageSequenceStaysBounded) {
  KeyDecoder d;
  d.Add("\x1b[");
  // Far more digits than a real key sends. The tilde must still end the sequence, or the letter
  // after it would be swallowed too.
  d.Add(std::string(10000, '1'));
  d.Add("~a");
  EXPECT_EQ(Keys(d), std::vector<int>{'a'});
}

TEST(KeyDecoder, CtrlLAsksForARepaintOnceAndIsNoKey) {
  KeyDecoder d;
  EXPECT_FALSE(d.TakeRepaint());
  // The literal is in two parts because a hex escape takes in every hex digit that follows, and b
  // is one.
  d.Add(
      "a\x0c\x0c"
      "b");
  EXPECT_EQ(Keys(d), (std::vector<int>{'a', 'b'}));
  // Two Ctrl-L bytes leave one request, and taking it clears it.
  EXPECT_TRUE(d.TakeRepaint());
  EXPECT_FALSE(d.TakeRepaint());
}

// Everything the decoder gives, in order: a key as its character (#n for
// a control key or a byte of an extended key), a mouse event as
// "left@ROW,COL", "middle@", "right@", "up@" or "down@" (the wheel).
std::string Inputs(KeyDecoder& d) {
  std::string out;
  MouseEvent m;
  while (d.HasInput()) {
    if (!out.empty()) out += ' ';
    // The mouse is asked first because TakeKey passes over mouse events and would lose a click
    // that stands before a key. When a key is next in line TakeMouse declines, and the else branch
    // has a key to take.
    if (d.TakeMouse(m)) {
      static const char* const kButtons[] = {"left", "middle", "right"};
      // The wheel is sorted out first, so button is used as an index only for a press, where it
      // must be 0 to 2.
      out += m.kind == MouseEvent::Kind::kWheelUp     ? "up"
             : m.kind == MouseEvent::Kind::kWheelDown ? "down"
                                                      : kButtons[m.button];
      // Row before column, the reverse of the report: ESC [ < 0;10;5 M reads left@5,10.
      out += "@" + std::to_string(m.row) + "," + std::to_string(m.col);
    } else {
      const Key k = *d.TakeKey();
      const int ch = k.Char();
      // A space counts as a control here and prints as #32, so it cannot be mistaken for the blank
      // between two inputs.
      const bool character = ch > 0x20 && ch < 0x7F;
      out += character ? std::string(1, static_cast<char>(ch)) : "#" + std::to_string(ch);
      if (k.IsExtended()) out += " #" + std::to_string(k.Scan());
    }
  }
  return out;
}

// The expected text covers all that comes out, so a stray key fails a row just as a missing event
// does.
struct MouseCase {
  const char* name;
  std::string bytes;
  std::string inputs;
};

TEST(KeyDecoder, MouseReportsAreEventsAndNeverKeys) {
  // In the SGR form 4, 8 and 16 are modifier bits, 32 marks motion and 64 the wheel, so 80 is 64 +
  // 16, a wheel step up. The X10 form sends each value plus 32 as one byte: space, ! and # are
  // button 0, column 1 and row 3, hence left@3,1, and the byte 0xC0 is column 192 - 32 = 160.
  const std::vector<MouseCase> cases = {
      {"SGR left press", "\x1b[<0;10;5M", "left@5,10"},
      {"SGR release swallowed", "\x1b[<0;10;5m", ""},
      {"SGR middle and right", "\x1b[<1;2;3M\x1b[<2;80;25M", "middle@3,2 right@25,80"},
      {"SGR wheel", "\x1b[<64;7;8M\x1b[<65;7;9M", "up@8,7 down@9,7"},
      {"SGR sideways wheel swallowed", "\x1b[<66;7;8M\x1b[<67;7;8Mx", "x"},
      {"SGR modifiers ignored", "\x1b[<4;1;1M\x1b[<24;2;2M\x1b[<80;3;3M",
       "left@1,1 left@2,2 up@3,3"},
      {"SGR drag and motion swallowed", "\x1b[<32;4;4M\x1b[<35;5;5Mq", "q"},
      {"SGR press of no button swallowed", "\x1b[<3;4;4M\x1b[<23;4;4Mq", "q"},
      {"SGR buttons 8 to 11 swallowed", "\x1b[<128;4;4M\x1b[<129;4;4Mq", "q"},
      {"SGR far corner", "\x1b[<0;9999;9999M", "left@9999,9999"},
      {"among keys, in order", "a\x1b[<0;3;4M\x1b[Ab", "a left@4,3 #0 #72 b"},
      {"X10 press", "\x1b[M !#", "left@3,1"},
      {"X10 release swallowed", "\x1b[M#!#z", "z"},
      {"X10 wheel", "\x1b[M`**\x1b[Ma**", "up@10,10 down@10,10"},
      {"X10 column past 95", "\x1b[M \xc0!", "left@1,160"},
      // Malformed reports are swallowed whole; what follows is read afresh.
      {"two numbers", "\x1b[<0;10Mk", "k"},
      {"four numbers", "\x1b[<0;1;1;1Mk", "k"},
      {"empty number", "\x1b[<0;;5Mk", "k"},
      {"row 0", "\x1b[<0;5;0Mk", "k"},
      {"column 0", "\x1b[<0;0;5Mk", "k"},
      {"five digits", "\x1b[<0;10000;5Mk", "k"},
      {"no marker", "\x1b[0;10;5Mk", "k"},
      {"marker late", "\x1b[0;<10;5Mk", "k"},
      {"other final", "\x1b[<0;10;5Hk", "k"},
      {"broken by a control byte", "\x1b[<0;1\r5;5M", "#13 5 ; 5 M"},
      {"X10 broken by a control byte", "\x1b[M \r!!", "#13 ! !"},
      {"overlong parameters", "\x1b[<0;1;" + std::string(100, '1') + "Mk", "k"},
  };
  for (const MouseCase& c : cases) {
    KeyDecoder d;
    d.Add(c.bytes);
    EXPECT_EQ(Inputs(d), c.inputs) << c.name;
  }
}

TEST(KeyDecoder, AMouseReportSplitAnywhereGivesOneEvent) {
  const std::string report = "\x1b[<0;12;7M";
  // Cuts run from 1 to one short of the length, so neither part is empty.
  for (std::size_t cut = 1; cut < report.size(); ++cut) {
    // 0 and 49 stay under the Esc delay, 50 just meets it, and 999 goes far past it in one step
    // while a late rest is still being swallowed.
    for (int pause : {0, 49, 50, 999}) {
      KeyDecoder d;
      d.Add(report.substr(0, cut));
      EXPECT_EQ(d.HasInput(), false) << cut;
      d.Timeout(pause);
      d.Add(report.substr(cut));
      // A lone ESC that waits its full delay is the Esc key; any later cut
      // loses the report after the delay but never gives its bytes as keys.
      const std::string want = pause < KeyDecoder::kEscTimeoutMs ? "left@7,12"
                               : cut == 1                        ? "#27 [ < 0 ; 1 2 ; 7 M"
                                                                 : "";
      EXPECT_EQ(Inputs(d), want) << "cut " << cut << ", pause " << pause;
    }
  }
}

TEST(KeyDecoder, TheStaleRestOfASequenceIsSwallowedOnlyForAWhile) {
  KeyDecoder d;
  d.Add("\x1b[<0;1");
  d.Timeout(KeyDecoder::kEscTimeoutMs);
  EXPECT_FALSE(d.HasInput());
  d.Add("2;3");
  d.Timeout(KeyDecoder::kStaleMs - 1);
  // One millisecond short of the limit the M still ends the old report, and the swallowing stops
  // with it, so k is a key.
  d.Add("Mk");
  EXPECT_EQ(Inputs(d), "k");
  // An arrow key's end that comes late is no letter either.
  d.Add("\x1bO");
  d.Timeout(KeyDecoder::kEscTimeoutMs);
  d.Add("B");
  EXPECT_EQ(Inputs(d), "");
  // After a quiet second the rest is typing again.
  d.Add("\x1b[1;");
  d.Timeout(KeyDecoder::kEscTimeoutMs);
  // The first wait gave up the sequence and this one ends the swallowing; without it the A would
  // vanish as the sequence's last byte.
  d.Timeout(KeyDecoder::kStaleMs);
  d.Add("A");
  EXPECT_EQ(Inputs(d), "A");
  // A control byte or ESC ends it at once.
  d.Add("\x1b[");
  d.Timeout(KeyDecoder::kEscTimeoutMs);
  // The CR ends the swallowing and is itself a key, as is the x. The ESC [ after them is left
  // unfinished for the next step.
  d.Add("\rx\x1b[");
  d.Timeout(KeyDecoder::kEscTimeoutMs);
  // Here an ESC ends the swallowing and begins a sequence of its own, which gives Down (0, 80).
  d.Add("\x1b[Bx");
  EXPECT_EQ(Inputs(d), "#13 x #0 #80 x");
  // The X10 form's missing bytes, whatever they are.
  d.Add("\x1b[M ");
  d.Timeout(KeyDecoder::kEscTimeoutMs);
  // The column and row bytes were still due, so exactly two bytes go, letters or not, and c is
  // typing.
  d.Add("ABc");
  EXPECT_EQ(Inputs(d), "c");
}

TEST(KeyDecoder, ReadersOfKeysPassOverTheMouse) {
  KeyDecoder d;
  d.Add("\x1b[<0;1;1M");
  EXPECT_TRUE(d.HasInput());
  EXPECT_FALSE(d.HasKey());
  d.Add("\x1b[<64;1;1Mz\x1b[<0;2;2M");
  EXPECT_TRUE(d.HasKey());
  EXPECT_EQ(d.TakeKey(), Key::Character('z'));
  EXPECT_FALSE(d.HasKey());
  // Once TakeKey has come up empty, the click behind the z is gone as well, so a reader of keys
  // alone is not left with input it never takes.
  EXPECT_EQ(d.TakeKey(), std::nullopt);
  EXPECT_FALSE(d.HasInput());
  // Events nobody takes are kept only up to a bound.
  for (int i = 0; i < 1000; ++i) d.Add("\x1b[<65;1;1M");
  // KeyCount includes waiting mouse events.
  EXPECT_EQ(d.KeyCount(), KeyDecoder::kMaxMouseEvents);
  d.Clear();
  EXPECT_FALSE(d.HasInput());
}

TEST(KeyDecoder, ClearForgetsPartialInput) {
  KeyDecoder d;
  d.Add("x\x1b[");
  d.Clear();
  EXPECT_FALSE(d.HasKey());
  // Had the ESC [ outlived Clear, this A would complete it as Up.
  d.Add("A");
  EXPECT_EQ(Keys(d), std::vector<int>{'A'});
}

}  // namespace
}  // namespace bwq
