// The line editor: scripted keys into a field, the buffer and the key that ended the edit.
#include <cstring>

#include "screen_fixture.h"

namespace zor {

namespace {

using LineEditor = MenuScreen;

// One scripted edit: start is loaded into the field, keys are typed into it, and after is expected
// both in the buffer and on the screen. Blanks in start and after count, because the field is
// padded with them and has no terminator.
struct EditCase {
  const char* name;
  const char* start;  // the buffer before (its length is the field's)
  EditFilter filter;
  std::string keys;
  const char* after;
  // The value edit_line returns, which need not be the key typed: F3 and Enter come back as
  // KEY_DOWN, F4 as KEY_UP, and a field left blank gives KEY_F7 even when Down or F5 ended it.
  int result;
  // Compared with g_beeps itself and not with a difference, so the counter must stand at zero when
  // a case begins.
  int beeps;
};

class EditLine : public MenuScreen, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditLine, EditsTheBufferAndEnds) {
  const EditCase& c = GetParam();
  char buffer[64];
  std::size_t len = std::strlen(c.start);
  // The terminator is not copied, so later reads of the buffer must pass len; a start text may
  // hold at most 64 characters.
  std::memcpy(buffer, c.start, len);
  console_script_input(c.keys);
  EditField f{7, 26, buffer, static_cast<int>(len), attr_normal(), c.filter, -2};
  g_mouse_screen.kind = MOUSE_FORM;
  // The edited field on row 7 is the third one, eight wide, and a click on row 5 hits the first
  // and returns 0. The array is static so that a pointer to it in g_mouse_screen outlives the test
  // body.
  static constexpr int kWidths[] = {1, 1, 8};
  g_mouse_screen.field_widths = kWidths;
  int result = edit_line(0, f);
  EXPECT_EQ(std::string(buffer, len), c.after) << c.name;
  EXPECT_EQ(result, c.result) << c.name;
  EXPECT_EQ(g_beeps, c.beeps) << c.name;
  EXPECT_EQ(row_text(7).substr(26, len), c.after) << c.name;
}

// Held as std::string so that the cases can join them with + to literals and to each other.
const std::string F3 = kF3, F4 = kF4, F5 = kF5, F6 = kF6, Up = kUp, Down = kDown, Left = kLeft,
                  Right = kRight, End = kEnd, Ins = kInsert, Del = kDelete, Esc = kEsc;

// The cursor starts at index 0. In "typing at the last place", w and x fill indexes 0 and 1, y
// lands on index 2, and z replaces it there, giving "wxz". Backspace erases to the left only when
// the cursor is on a blank: from index 2 of "ab  " two of them remove b and then a. A refused
// character beeps and leaves the cursor where it was, so "5x6" puts 5 and 6 side by side. The
// click at column 30 is offset 4 from column 26, so X replaces e.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditLine,
    ::testing::Values(
        EditCase{"overwrites", "abcdefgh", FILTER_NAME, "XY" + Down, "XYcdefgh", KEY_DOWN, 0},
        EditCase{"insert moves the rest right", "abcdefgh", FILTER_NAME, Ins + "XY" + F3,
                 "XYabcdef", KEY_DOWN, 0},
        EditCase{"the filter refuses", "1234    ", FILTER_NUMERIC, "5x6" + Up, "5634    ", KEY_UP,
                 1},
        EditCase{"hex", "0000", FILTER_HEX, "fA9g" + F5, "fA90", KEY_F5, 1},
        EditCase{"typing at the last place stays there", "abc", FILTER_NAME, "wxyz" + F5, "wxz",
                 KEY_F5, 0},
        EditCase{"backspace over a blank", "ab  ", FILTER_NAME, Right + Right + "\x7f\x7f" + Down,
                 "    ", KEY_F7, 0},
        EditCase{"backspace on a character beeps", "abcd", FILTER_NAME, Right + "\x7f" + Down,
                 "abcd", KEY_DOWN, 1},
        EditCase{"delete pulls the rest left", "abcd", FILTER_NAME, Right + Del + Down, "acd ",
                 KEY_DOWN, 0},
        EditCase{"end blanks to the end", "abcd", FILTER_NAME, Right + Right + End + Down, "ab  ",
                 KEY_DOWN, 0},
        EditCase{"left at the start leaves upwards", "abcd", FILTER_NAME, Left, "abcd", KEY_UP, 0},
        EditCase{"right stops at a blank", "ab  ", FILTER_NAME, Right + Right + Right + F4, "ab  ",
                 KEY_UP, 1},
        EditCase{"right at the last place leaves downwards", "abc", FILTER_NAME,
                 Right + Right + Right, "abc", KEY_DOWN, 0},
        EditCase{"enter acts as down", "abc", FILTER_NAME, "\r", "abc", KEY_DOWN, 0},
        EditCase{"an emptied field asks for its default", "abc", FILTER_NAME, End + F5, "   ",
                 KEY_F7, 0},
        EditCase{"esc asks for the default", "abc", FILTER_NAME, "x" + Esc, "xbc", KEY_F7, 0},
        EditCase{"other keys end the edit", "abc", FILTER_NAME, "x" + F6, "xbc", KEY_F6, 0},
        EditCase{"tab ends the edit", "abc", FILTER_NAME, "\t", "abc", KEY_TAB, 0},
        EditCase{"zor name wildcards", "          ", FILTER_ZOR_NAME, "A*-?[]." + F5, "A*-?[]    ",
                 KEY_F5, 1},
        EditCase{"a drive colon at index 1", "        ", FILTER_DOS_PATH, "c:\\x.y" + F5,
                 "c:x.y   ", KEY_F5, 1},
        EditCase{"a colon elsewhere", "        ", FILTER_DOS_PATH, "ab:" + F5, "ab      ", KEY_F5,
                 1},
        EditCase{"directory fields take backslashes", "        ", FILTER_DOS_DIR, "c:\\a~" + F5,
                 "c:\\a~   ", KEY_F5, 0},
        // The DOS command prompt: every character, Enter runs, Backspace always erases.
        EditCase{"dos command", "        ", FILTER_DOS_COMMAND, "ls *|x\x7f\r", "ls *|   ", KEY_F5,
                 0},
        EditCase{"dos command left at start beeps", "dir     ", FILTER_DOS_COMMAND,
                 Left + Right + Right + Right + Right + "X" + Esc, "dir X   ", KEY_F7, 1},
        // A click on the field itself moves the cursor; elsewhere it ends the edit.
        EditCase{"click in the field", "abcdefgh", FILTER_NAME, click(30, 7) + "X" + F5, "abcdXfgh",
                 KEY_F5, 0},
        EditCase{"click on another field", "abcdefgh", FILTER_NAME, "X" + click(26, 5), "Xbcdefgh",
                 0, 0},
        EditCase{"click on a soft key", "abcdefgh", FILTER_NAME, click(75, 24), "abcdefgh", KEY_F8,
                 0}));

TEST_F(LineEditor, DrawsTheFieldReversedAndBlinksOnMonochrome) {
  for (bool mono : {false, true}) {
    start(mono);
    // Gives the cells a different attribute from the one expected, so the check below passes only
    // if edit_line painted columns 10 to 12 itself.
    clear_screen(0x07);
    char buffer[] = {'a', 'b', 'c'};
    console_script_input("x" + std::string(kF6));
    EditField f{3, 10, buffer, 3, ATTR_INACTIVE_VALUE, FILTER_NAME, std::nullopt};
    EXPECT_EQ(edit_line(0, f), KEY_F6);
    uint8_t want = mono ? 0xF0 : 0x70;  // the reverse of 0x0F is 0x70 with bit 3 kept: 0x78
    // Bit 7 is the blink bit of a text attribute, expected on monochrome only.
    want = static_cast<uint8_t>(reverse_attr(ATTR_INACTIVE_VALUE) | (mono ? 0x80 : 0));
    EXPECT_TRUE(row_attrs_are(3, 10, 12, want)) << mono;
    EXPECT_EQ(row_text(3).substr(10, 3), "xbc");
  }
}

TEST_F(LineEditor, AFirstKeyIsTakenBeforeReading) {
  char buffer[] = {' ', ' ', ' ', ' '};
  console_script_input(std::string(kDown));
  EditField f{3, 10, buffer, 4, attr_normal(), FILTER_NUMERIC, std::nullopt};
  // A nonzero first argument is handled as a key before the script is read: 7 goes to index 0,
  // then the scripted Down ends the edit. The other tests pass 0 to start with the script.
  EXPECT_EQ(edit_line('7', f), KEY_DOWN);
  EXPECT_EQ(std::string(buffer, 4), "7   ");
}

}  // namespace

}  // namespace zor
