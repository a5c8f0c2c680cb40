// Terminal byte strings decode to the PC's key codes.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"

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
                      KeyCase{"\x1b" "d", true, KEY_ALT_D, 2},
                      // From a script, Esc followed by a letter is two keys.
                      KeyCase{"\x1b" "d", false, KEY_ESC, 1},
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
