// Terminal byte strings decode to the PC's key codes.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"

namespace zor {

namespace {

struct KeyCase {
  std::string bytes;
  bool terminal;
  int key;
  std::size_t used;
};

class DecodeKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DecodeKey, GivesThePcKeyCode) {
  const KeyCase& c = GetParam();
  std::size_t used = 99;
  int key = decode_key(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(),
                       &used, false, c.terminal);
  EXPECT_EQ(key, c.key) << "bytes of length " << c.bytes.size();
  EXPECT_EQ(used, c.used);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, DecodeKey,
    ::testing::Values(KeyCase{"a", true, 'a', 1}, KeyCase{"\n", false, KEY_ENTER, 1},
                      KeyCase{"\r", true, KEY_ENTER, 1}, KeyCase{"\x7f", true, KEY_BACKSPACE, 1},
                      KeyCase{"\x1b", true, KEY_ESC, 1}, KeyCase{"\x1bOP", true, KEY_F1, 3},
                      KeyCase{"\x1bOS", true, KEY_F4, 3}, KeyCase{"\x1b[15~", true, KEY_F5, 5},
                      KeyCase{"\x1b[19~", true, KEY_F8, 5}, KeyCase{"\x1b[21~", true, KEY_F10, 5},
                      KeyCase{"\x1b[[A", true, KEY_F1, 4}, KeyCase{"\x1b[[E", true, KEY_F5, 4},
                      KeyCase{"\x1b[A", true, KEY_UP, 3}, KeyCase{"\x1b[1;5B", true, KEY_DOWN, 6},
                      KeyCase{"\x1b[H", true, KEY_HOME, 3}, KeyCase{"\x1bOF", true, KEY_END, 3},
                      KeyCase{"\x1b[1~", true, KEY_HOME, 4}, KeyCase{"\x1b[4~", true, KEY_END, 4},
                      KeyCase{"\x1b[2~", true, KEY_INSERT, 4},
                      KeyCase{"\x1b[3~", true, KEY_DELETE, 4},
                      KeyCase{"\x1b[5~", true, KEY_PGUP, 4}, KeyCase{"\x1b[6~", true, KEY_PGDN, 4},
                      KeyCase{"\x1b"
                              "d",
                              true, KEY_ALT_D, 2},
                      // From a script, Esc followed by a letter is two keys.
                      KeyCase{"\x1b"
                              "d",
                              false, KEY_ESC, 1},
                      KeyCase{"\x1b[A", false, KEY_UP, 3},
                      // Unknown sequences are taken whole and ignored.
                      KeyCase{"\x1b[99~", true, 0, 5},
                      // An incomplete sequence without more to come is Esc, then its bytes.
                      KeyCase{"\x1b[", true, KEY_ESC, 1}));

TEST(DecodeKey, WaitsForTheRestOfASequence) {
  std::size_t used = 99;
  const unsigned char esc[] = {0x1b};
  EXPECT_EQ(decode_key(esc, 1, &used, true, true), 0);
  EXPECT_EQ(used, 0u);
  const unsigned char partial[] = {0x1b, '[', '1'};
  EXPECT_EQ(decode_key(partial, 3, &used, true, true), 0);
  EXPECT_EQ(used, 0u);
}

}  // namespace

// Mouse reports and the meta bit, decoded from the bytes a terminal sends.
namespace {

struct MouseCase {
  std::string bytes;
  int key;
  int button;  // -1: no press
  int col;
  int row;
  std::size_t used;
};

class DecodeInput : public ::testing::TestWithParam<MouseCase> {};

TEST_P(DecodeInput, GivesKeysAndPresses) {
  const MouseCase& c = GetParam();
  std::size_t used = 99;
  InputEvent e = decode_input(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                              c.bytes.size(), &used, false, true);
  EXPECT_EQ(e.key, c.key);
  EXPECT_EQ(e.mouse_button, c.button);
  if (c.button >= 0) {
    EXPECT_EQ(e.col, c.col);
    EXPECT_EQ(e.row, c.row);
  }
  EXPECT_EQ(used, c.used);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, DecodeInput,
    ::testing::Values(
        // SGR: button; column; row (from 1), M press, m release.
        MouseCase{"\x1b[<0;3;6M", 0, 0, 2, 5, 9}, MouseCase{"\x1b[<2;80;25M", 0, 1, 79, 24, 11},
        MouseCase{"\x1b[<16;1;1M", 0, 0, 0, 0, 10},   // Ctrl held: still the left button
        MouseCase{"\x1b[<0;3;6m", 0, -1, 0, 0, 9},    // release
        MouseCase{"\x1b[<1;3;6M", 0, -1, 0, 0, 9},    // middle button
        MouseCase{"\x1b[<32;3;6M", 0, -1, 0, 0, 10},  // motion with a button held
        MouseCase{"\x1b[<64;3;6M", 0, -1, 0, 0, 10},  // wheel
        MouseCase{"\x1b[<0;81;6M", 0, -1, 0, 0, 10},  // right of the screen
        MouseCase{"\x1b[<0;5;26M", 0, -1, 0, 0, 10},  // below it
        MouseCase{"\x1b[<0;0;6M", 0, -1, 0, 0, 9},
        MouseCase{"\x1b[<0;3M", 0, -1, 0, 0, 7},       // a field missing
        MouseCase{"\x1b[<0;3;6", 0, -1, 0, 0, 8},      // cut short, nothing more coming
        MouseCase{"\x1b[<0;3\x1b[A", 0, -1, 0, 0, 6},  // cut short by the next key
        MouseCase{"\x1b[<0;99999999999;6M", 0, -1, 0, 0, 19},
        // X10: ESC [ M, then button, column, row, each + 32.
        MouseCase{"\x1b[M !!", 0, 0, 0, 0, 6}, MouseCase{"\x1b[M\"p9", 0, 1, 79, 24, 6},
        MouseCase{"\x1b[M#!!", 0, -1, 0, 0, 6},  // release
        // The meta bit: Alt-D without Esc; a UTF-8 character is not one.
        MouseCase{"\xe4", KEY_ALT_D, -1, 0, 0, 1}, MouseCase{"\xc3\xa4", 0xC3, -1, 0, 0, 1},
        MouseCase{"\xe4\xb8\x80", 0xE4, -1, 0, 0, 1},
        // Keys still decode as before.
        MouseCase{"\x1b[A", KEY_UP, -1, 0, 0, 3},
        MouseCase{"\x1b"
                  "d",
                  KEY_ALT_D, -1, 0, 0, 2}));

TEST(DecodeInput, WaitsForTheRestOfAReport) {
  std::size_t used = 99;
  const std::string partial = "\x1b[<0;12";
  InputEvent e = decode_input(reinterpret_cast<const unsigned char*>(partial.data()),
                              partial.size(), &used, true, true);
  EXPECT_EQ(used, 0u);
  EXPECT_EQ(e.mouse_button, -1);
  const std::string x10 = "\x1b[M ";
  decode_input(reinterpret_cast<const unsigned char*>(x10.data()), x10.size(), &used, true, true);
  EXPECT_EQ(used, 0u);
}

TEST(ConsoleScript, EventsComeInOrderAndTheEndReadsAsEsc) {
  console_script_input("a\x1b[<2;10;3M\x1bOQ");
  InputEvent e;
  ASSERT_TRUE(console_read_event(&e, 0));
  EXPECT_EQ(e.key, 'a');
  ASSERT_TRUE(console_read_event(&e, 0));
  EXPECT_EQ(e.mouse_button, 1);
  EXPECT_EQ(e.col, 9);
  EXPECT_EQ(e.row, 2);
  ASSERT_TRUE(console_read_event(&e, 0));
  EXPECT_EQ(e.key, KEY_F2);
  // Nothing is waiting at the end, but a wait is answered with Esc.
  EXPECT_FALSE(console_read_event(&e, 0));
  ASSERT_TRUE(console_read_event(&e, -1));
  EXPECT_EQ(e.key, KEY_ESC);
}

}  // namespace

}  // namespace zor
