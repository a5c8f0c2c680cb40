// Keys and clicks as the menu screens receive them, from the bytes a terminal sends.
#include <array>

#include "screen_fixture.h"

namespace zor {

namespace {

using Input = MenuScreen;

// --- What a press means on each screen ------------------------------------------------------

constexpr int kNothing = 1 << 20;

struct ClickCase {
  MouseScreenKind kind;
  int set;  // soft-key set on show
  int col;
  int row;
  int code;  // kNothing: the press is ignored
};

constexpr std::array<int, 3> kFieldWidths{4, 12, 1};

class MapClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(MapClick, GivesTheCodeOfTheScreenInFront) {
  const ClickCase& c = GetParam();
  MouseScreen screen;
  screen.kind = c.kind;
  screen.field_widths = kFieldWidths;
  screen.list_first = 13;
  screen.list_count = 60;
  screen.list_selected = 14;
  std::optional<int> code = map_click(screen, c.set, c.col, c.row, c.col * 8, c.row * 8);
  EXPECT_EQ(code.value_or(kNothing), c.code) << "column " << c.col << " row " << c.row;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, MapClick,
    ::testing::Values(
        // Main menu: item boxes, columns 2 to 18 on rows 5, 7, ... 19.
        ClickCase{MOUSE_MAIN_MENU, 0, 2, 5, 0}, ClickCase{MOUSE_MAIN_MENU, 0, 18, 19, -7},
        ClickCase{MOUSE_MAIN_MENU, 0, 10, 11, -3}, ClickCase{MOUSE_MAIN_MENU, 0, 19, 5, kNothing},
        ClickCase{MOUSE_MAIN_MENU, 0, 10, 6, kNothing},
        // ... and the soft keys only while the DOS command prompt's keys are on show.
        ClickCase{MOUSE_MAIN_MENU, 0, 45, 23, kNothing},
        ClickCase{MOUSE_MAIN_MENU, 18, 45, 23, KEY_F5},
        // Soft keys anywhere else: the key of column / 10, with or without a label.
        ClickCase{MOUSE_OTHER, 15, 0, 23, KEY_F1}, ClickCase{MOUSE_OTHER, 15, 9, 24, KEY_F1},
        ClickCase{MOUSE_OTHER, 15, 10, 24, KEY_F2}, ClickCase{MOUSE_OTHER, 15, 79, 23, KEY_F8},
        ClickCase{MOUSE_FORM, 1, 75, 24, KEY_F8}, ClickCase{MOUSE_OTHER, 15, 40, 22, kNothing},
        // Block editor: hex digits and characters, not the blank before or between bytes.
        ClickCase{MOUSE_BLOCK_EDITOR, 6, 7, 6, kNothing},
        ClickCase{MOUSE_BLOCK_EDITOR, 6, 8, 6, -(1 * 256 + 0)},
        ClickCase{MOUSE_BLOCK_EDITOR, 6, 9, 7, -(2 * 256 + 1)},
        ClickCase{MOUSE_BLOCK_EDITOR, 6, 10, 7, kNothing},
        ClickCase{MOUSE_BLOCK_EDITOR, 6, 54, 21, -(47 * 256 + 15)},
        ClickCase{MOUSE_BLOCK_EDITOR, 6, 55, 8, kNothing},
        ClickCase{MOUSE_BLOCK_EDITOR, 6, 56, 8, kNothing},
        ClickCase{MOUSE_BLOCK_EDITOR, 6, 57, 8, -(50 * 256 + 2)},
        ClickCase{MOUSE_BLOCK_EDITOR, 6, 72, 6, -(65 * 256 + 0)},
        ClickCase{MOUSE_BLOCK_EDITOR, 6, 73, 6, kNothing},
        ClickCase{MOUSE_BLOCK_EDITOR, 6, 20, 5, kNothing},
        ClickCase{MOUSE_BLOCK_EDITOR, 6, 20, 22, kNothing},
        ClickCase{MOUSE_BLOCK_EDITOR, 6, 40, 24, KEY_F5},
        // List picker (first on show 13, 60 entries, 14 selected): entries, frame arrows.
        ClickCase{MOUSE_LIST_PICKER, 4, 9, 8, -13}, ClickCase{MOUSE_LIST_PICKER, 4, 9, 9, KEY_F4},
        ClickCase{MOUSE_LIST_PICKER, 4, 25, 8, -26}, ClickCase{MOUSE_LIST_PICKER, 4, 71, 15, -59},
        ClickCase{MOUSE_LIST_PICKER, 4, 57, 16, kNothing},  // index 60: past the last entry
        ClickCase{MOUSE_LIST_PICKER, 4, 71, 20, kNothing},
        ClickCase{MOUSE_LIST_PICKER, 4, 24, 10, kNothing},  // a column separator
        ClickCase{MOUSE_LIST_PICKER, 4, 40, 10, kNothing},
        ClickCase{MOUSE_LIST_PICKER, 4, 30, 7, KEY_UP},
        ClickCase{MOUSE_LIST_PICKER, 4, 8, 7, KEY_UP},
        ClickCase{MOUSE_LIST_PICKER, 4, 30, 21, KEY_DOWN},
        ClickCase{MOUSE_LIST_PICKER, 4, 8, 14, KEY_LEFT},
        ClickCase{MOUSE_LIST_PICKER, 4, 72, 9, KEY_RIGHT},
        ClickCase{MOUSE_LIST_PICKER, 4, 73, 9, kNothing},
        ClickCase{MOUSE_LIST_PICKER, 4, 30, 6, kNothing},
        // Form: the value area of field d (row 5 + d, columns 26 to 26 + width - 1).
        ClickCase{MOUSE_FORM, 0, 26, 5, 0}, ClickCase{MOUSE_FORM, 0, 29, 5, 0},
        ClickCase{MOUSE_FORM, 0, 30, 5, kNothing}, ClickCase{MOUSE_FORM, 0, 37, 6, -1},
        ClickCase{MOUSE_FORM, 0, 26, 7, -2}, ClickCase{MOUSE_FORM, 0, 27, 7, kNothing},
        ClickCase{MOUSE_FORM, 0, 25, 6, kNothing}, ClickCase{MOUSE_FORM, 0, 26, 8, kNothing},
        ClickCase{MOUSE_FORM, 0, 26, 4, kNothing},
        // Any other screen: nothing above the soft keys.
        ClickCase{MOUSE_OTHER, 12, 26, 5, kNothing}));

// --- Keys -----------------------------------------------------------------------------------

TEST_F(Input, ExtendedKeysComeInTwoCallsAndAsOneCode) {
  console_script_input("\x1b[19~a\x1bOP\x1b[6~");
  EXPECT_TRUE(bios_key_waiting());
  EXPECT_EQ(get_key(), 0);
  EXPECT_TRUE(bios_key_waiting());  // the second half
  EXPECT_EQ(get_key(), 0x42);
  EXPECT_EQ(get_key(), 'a');
  EXPECT_EQ(read_full_key(), KEY_F1);
  EXPECT_EQ(read_full_key(), KEY_PGDN);
  EXPECT_FALSE(bios_key_waiting());
  EXPECT_EQ(read_full_key(), KEY_ESC);  // the end of the script
}

TEST_F(Input, ReadKeyTakesClicksAndKeysInTheOrderTyped) {
  g_mouse_screen.kind = MOUSE_MAIN_MENU;
  console_script_input(std::string(kDown) + click(5, 11) + click(40, 3) + "x" + click(3, 19, 2));
  EXPECT_EQ(read_key(), KEY_DOWN);
  EXPECT_EQ(read_key(), -3);
  EXPECT_EQ(g_mouse_button, 0);
  EXPECT_EQ(read_key(), 'x');  // the press on row 3 means nothing and is dropped
  EXPECT_EQ(read_key(), -7);
  EXPECT_EQ(g_mouse_button, 1);
  EXPECT_FALSE(mouse_shown());
}

TEST_F(Input, WithoutAMouseClicksAreDropped) {
  start(false, false);
  g_mouse_screen.kind = MOUSE_MAIN_MENU;
  console_script_input(click(5, 11) + "\r");
  EXPECT_EQ(read_key(), KEY_ENTER);
}

TEST_F(Input, AltDRunsTheDosPromptInTheMenuOnly) {
  static int prompts = 0;
  prompts = 0;
  g_dos_prompt = [] { ++prompts; };
  console_script_input(
      "\x1b"
      "d"
      "a"
      "\x1b"
      "db"
      "\x1b"
      "dc");
  EXPECT_EQ(read_key(), 'a');
  EXPECT_EQ(prompts, 1);
  g_dos_commands_allowed = false;  // a list picker is open: it beeps
  EXPECT_EQ(read_key(), 'b');
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(g_beeps, 1);
  g_run.command_line = 1;
  EXPECT_EQ(read_key(), KEY_ALT_D);
  g_run.command_line = 0;
  g_dos_commands_allowed = true;
  g_dos_prompt_open = true;  // inside the prompt Alt-D is an ordinary key
  console_script_input(
      "\x1b"
      "d");
  EXPECT_EQ(read_key(), KEY_ALT_D);
}

TEST_F(Input, PollAbortStopsOnEscAndOnF8OnlyWhileACommandRuns) {
  struct Case {
    std::string input;
    bool running;
    int abort;
  };
  const Case cases[] = {
      {"abc", false, ABORT_NONE},
      {"ab\x1b", false, ABORT_USER},
      {std::string("a") + kF8, false, ABORT_NONE},
      {std::string("a") + kF8, true, ABORT_USER},
      {click(75, 23), true, ABORT_USER},  // a click on the F8 box
      {click(75, 23), false, ABORT_NONE},
      {click(45, 23), true, ABORT_NONE},
      {click(45, 23) + "a" + click(10, 10) + "\x1b", false, ABORT_USER},  // all of it is read
  };
  for (const Case& c : cases) {
    g_abort = ABORT_NONE;
    g_menu_command_running = c.running;
    console_script_input(c.input);
    menu_poll_keys();
    EXPECT_EQ(g_abort, c.abort) << c.input;
    InputEvent left;
    EXPECT_FALSE(console_read_event(&left, 0)) << "everything pending is read: " << c.input;
  }
}

TEST_F(Input, WaitKeyEndsOnAnyPress) {
  g_mouse_screen.kind = MOUSE_FORM;
  console_script_input(click(40, 3) + click(75, 24) + "q");
  EXPECT_EQ(menu_wait_key(), 0);  // a press that maps to nothing
  EXPECT_EQ(menu_wait_key(), KEY_F8);
  EXPECT_EQ(menu_wait_key(), 'q');
}

TEST_F(Input, PointerPlaces) {
  place_pointer(kPointerF8[0], kPointerF8[1]);
  int x = 0;
  int y = 0;
  mouse_position(&x, &y);
  EXPECT_EQ(x * 1000 + y, 592192);
  pointer_on_item(3);
  mouse_position(&x, &y);
  EXPECT_EQ(x / 8, 10);
  EXPECT_EQ(y / 8, 11);
  // A click where the pointer is on item 3 selects it.
  g_mouse_screen.kind = MOUSE_MAIN_MENU;
  EXPECT_EQ(map_click(g_mouse_screen, 0, x / 8, y / 8, x, y).value_or(kNothing), -3);
}

}  // namespace

}  // namespace zor
