// The main menu, the form engine and START against the cell array, with scripted keys and
// clicks as a terminal sends them.
#include <gtest/gtest.h>

#include <string>

#include "core/messages.h"
#include "core/run_options.h"
#include "menu/form_tables.h"
#include "menu/menu.h"
#include "menu/menu_console.h"
#include "menu/screen.h"
#include "platform/console.h"
#include "platform/video.h"
#include "volume/drive_table.h"
#include "volume/fake_drive.h"
#include "volume/volume_info.h"

namespace zor {

namespace {

constexpr const char* kUp = "\x1b[A";
constexpr const char* kDown = "\x1b[B";
constexpr const char* kF2 = "\x1bOQ";
constexpr const char* kF5 = "\x1b[15~";
constexpr const char* kF6 = "\x1b[17~";
constexpr const char* kF8 = "\x1b[19~";

std::string row_text(int r, int from = 0, int to = 79) {
  std::string out;
  for (int c = from; c <= to; ++c) out.push_back(static_cast<char>(g_video[r][c].ch));
  return out;
}

// True when every cell of row r from `from` to `to` has attribute `attr`.
bool row_attr(int r, int from, int to, uint8_t attr) {
  for (int c = from; c <= to; ++c)
    if (g_video[r][c].attr != attr) return false;
  return true;
}

std::string keys(std::initializer_list<const char*> parts) {
  std::string out;
  for (const char* p : parts) out += p;
  return out;
}

class MenuScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("NO_COLOR");
    mouse_attach_for_tests(true);
    set_drive_display_name(0, "A:");
    set_drive_display_name(1, "B:");
    console_script_input("");
    screen_start();
    start_session(session_);
    session_.drive_count = 2;
    install_menu_console();
    reset_run_options();
    g_run.command_line = 0;
    g_run.command = CMD_MENU;
  }
  void TearDown() override {
    remove_menu_console();
    screen_end();
    reset_run_options();
    g_abort = ABORT_NONE;
  }
  PcDriveCount pc_drives_{2};
  MenuSession session_;
};

TEST_F(MenuScreenTest, MainMenuLayout) {
  draw_main_menu(2);
  EXPECT_EQ(row_text(0, 0, 49), "Quorvane ZOR Utilities for the PC  Version A.00.03");
  EXPECT_EQ(row_text(3), std::string(35, ' ') + "MAIN MENU" + std::string(36, ' '));
  EXPECT_EQ(row_text(4), std::string(80, '\xCD'));
  EXPECT_EQ(row_text(21), std::string(80, '\xCD'));
  EXPECT_TRUE(row_attr(3, 0, 79, 0x1F));
  // Items in 0x02 from column 2, the highlighted one in 0x70; descriptions from column 10.
  EXPECT_EQ(row_text(5, 2, 18), " ZOR to DOS Copy ");
  EXPECT_TRUE(row_attr(5, 2, 18, 0x02));
  EXPECT_TRUE(row_attr(5, 19, 79, 0x1F));
  EXPECT_EQ(row_text(9, 2, 18), " ZOR Catalog     ");
  EXPECT_TRUE(row_attr(9, 2, 18, 0x70));
  EXPECT_EQ(row_text(10, 10, 66), " Catalog a ZOR disk or selected files in KX BASIC format.");
  EXPECT_TRUE(row_attr(10, 0, 79, 0x1F));
  EXPECT_EQ(row_text(19, 0, 18), "   ZOR Initialize  ");
  EXPECT_EQ(row_text(23, 0, 73),
            "Press [Enter] to select the function or press [Esc] to exit this program. ");
}

int g_zorinit_opened = 0;

TEST_F(MenuScreenTest, MainMenuHighlightByKeysAndClicks) {
  // Each script ends on item 7 (the initialisation screen, a hook here) or does not reach it.
  auto* installed = g_menu_screens.zorinit_screen;
  g_menu_screens.zorinit_screen = [](MenuSession&) { ++g_zorinit_opened; };
  struct Case {
    std::string keys;
    int opened;
  } cases[] = {
      {keys({kUp, "\r"}), 1},  // Up from item 0 wraps to 7
      {keys({kDown, kDown, kDown, kDown, kDown, kDown, kDown, "\r"}), 1},
      {keys({kDown, kDown, kDown, kDown, kDown, kDown, "\r"}), 0},  // item 6 is a form
      {"\x1b[<0;6;20M\x1b[<0;6;20M", 1},  // a click moves there, a second one opens it
      {"\x1b[<0;6;20M", 0},
      {"\x1b[<0;40;20M\r", 0},  // a click beside the item box is nothing
      {keys({kUp, "x"}), 0},    // other keys beep
  };
  for (const Case& c : cases) {
    g_zorinit_opened = 0;
    console_script_input(c.keys);
    run_main_menu(session_);
    EXPECT_EQ(g_zorinit_opened, c.opened) << c.keys;
  }
  g_menu_screens.zorinit_screen = installed;
  // Leaving clears the screen in the attribute found at the start.
  EXPECT_TRUE(row_attr(0, 0, 79, start_attribute()));
}

TEST_F(MenuScreenTest, FormFieldsAndHelp) {
  console_script_input(keys({kDown, "DATA*", kF8}));
  run_form(session_, 0);
  EXPECT_EQ(row_text(3, 0, 47), std::string(31, ' ') + " ZOR to DOS Copy ");
  EXPECT_EQ(row_text(5, 1, 33), "         ZOR drive name:  A:     ");
  EXPECT_TRUE(row_attr(5, 1, 24, 0x1F));
  EXPECT_TRUE(row_attr(5, 26, 33, 0x0F));  // inactive value
  EXPECT_EQ(row_text(6, 26, 38), "DATA*        ");
  EXPECT_TRUE(row_attr(6, 26, 38, reverse_attr(0x1F)));  // being edited
  EXPECT_EQ(row_text(12), std::string(80, '\xCD'));
  EXPECT_EQ(row_text(20, 1, 78),
            "Enter a file name (wildcard *, ? and range allowed) or use default for copying");
  EXPECT_TRUE(row_attr(20, 1, 78, 0x70));
  EXPECT_EQ(row_text(11, 1, 73),
            " File format conversion:  Binary image: no format change (all file types)");
  EXPECT_EQ(session_.field[1].text, "DATA*        ");
  EXPECT_TRUE(session_.field[1].changed);
}

TEST_F(MenuScreenTest, ChoiceFieldsStepAndClickBack) {
  // F2 steps the drive back, a right click on the active drive value steps it again, a left
  // click on field 4 makes it active and a second one steps it.
  console_script_input(keys({kF2, "\x1b[<2;28;6M", "\x1b[<0;28;10M", "\x1b[<0;28;10M", kF8}));
  run_form(session_, 0);
  EXPECT_EQ(session_.drive, 0);
  EXPECT_EQ(session_.field[4].choice, 1);
  EXPECT_EQ(row_text(9, 26, 36), " Truncate  ");
}

TEST_F(MenuScreenTest, StartShowsTheResultOnRow22) {
  // A DOS directory on the ZOR drive fails before anything is read.
  open_form(session_, 0);
  set_field_text(session_, 2, "a:\\out");
  console_script_input(kF8);
  start_command(session_);
  EXPECT_EQ(row_text(22, 0, 47), "Source and destination drives must be different.");
  EXPECT_TRUE(row_attr(22, 0, 47, 0x4F));
  EXPECT_EQ(row_text(5, 0, 74),
            "You can terminate this function by pressing the [Esc] key during execution.");
  EXPECT_TRUE(row_attr(5, 0, 74, 0x17));
  EXPECT_EQ(shown_soft_key_set(), 15);  // CONTINUE
  EXPECT_EQ(g_run.command_line, 0);     // RunOptions reset for the next command, still the menu
}

TEST_F(MenuScreenTest, ExternalDriveSearch) {
  search_external_drives(session_);
  EXPECT_EQ(row_text(20, 1, 56), "Searching for external disk drives ....  no drive found.");
  EXPECT_TRUE(row_attr(20, 1, 56, 0x9F));  // the normal attribute, blinking
  EXPECT_EQ(session_.drive_count, 2);
}

TEST_F(MenuScreenTest, UserTypePopupRefusesHalfAnswers) {
  // Field 6, the last conversion, DEFINE: a type without its implementation is refused (beep,
  // defaults back); then 12AB with 10 closes with F3 from the implementation.
  std::string to_field6 = keys({kDown, kDown, kDown, kDown, kDown, kDown, kF2});
  console_script_input(to_field6 + keys({kF6, "1234", kF5, "12AB", kDown, "10", "\x1bOR", kF8}));
  int beeps = g_beeps;
  run_form(session_, 1);
  EXPECT_GT(g_beeps, beeps);
  EXPECT_EQ(session_.user_type, "12AB");
  EXPECT_EQ(session_.user_implementation, "10      ");
  EXPECT_EQ(session_.field[6].choice, kUserTypeConversion);
}

TEST_F(MenuScreenTest, AFormIsLeftWhenTheKeysEndInAnyOfItsEdits) {
  // A terminal that has gone answers every read with Esc or F8 and stops what runs: the form
  // leaves from a field's edit and from both pop-ups instead of waiting for ever.
  std::string to_field6 = keys({kDown, kDown, kDown, kDown, kDown, kDown, kF2});
  std::string to_file;
  for (int f = 0; f < form_field_index(2, ROLE_DEVICE); ++f) to_file += kDown;
  for (int c = DEVICE_CRT; c < DEVICE_FILE; ++c) to_file += "\x1bOP";  // F1: the next device
  struct Case {
    const char* where;
    int form;
    std::string keys;
  } cases[] = {
      {"a name's edit", 0, keys({kDown, "DATA"})},
      {"the user-defined type pop-up", 1, to_field6 + kF6 + "12"},
      {"the output file pop-up", 2, to_file + "out"},
  };
  for (const Case& c : cases) {
    g_abort = ABORT_NONE;
    console_script_input(c.keys);
    run_form(session_, c.form);
    EXPECT_EQ(g_abort, ABORT_USER) << c.where;
  }
}

std::string g_looked_at;

TEST_F(MenuScreenTest, EscInTheOutputFilePopupShowsTheDefaultAgainAtOnce) {
  // Alt-D stands in for the user looking at the screen: the pop-up's value row after Esc.
  g_dos_prompt = [] { g_looked_at = row_text(10, 25, 35); };
  std::string to_file;
  for (int f = 0; f < form_field_index(2, ROLE_DEVICE); ++f) to_file += kDown;
  to_file += "\x1bOP";  // F1: the next device, "File" (no printer or port here)
  console_script_input(to_file + "abc" + "\x1b" + "\x1b" + "d");
  run_form(session_, 2);
  g_dos_prompt = nullptr;
  EXPECT_EQ(g_looked_at, "zortool.out");
  EXPECT_EQ(trim_trailing_blanks(session_.output_file), "zortool.out");
}

TEST_F(MenuScreenTest, CatalogMoreAndQuestion) {
  // Keys typed ahead are dropped before MORE is offered; a typed-ahead Esc stops at once.
  g_abort = ABORT_NONE;
  show_soft_keys(17);
  console_script_input("\x1b");
  catalog_screen_more();
  EXPECT_EQ(g_abort, ABORT_USER);
  EXPECT_EQ(shown_soft_key_set(), 17);
  g_abort = ABORT_NONE;
  console_script_input("x");
  catalog_screen_more();  // MORE, then the end of input reads as Esc
  EXPECT_EQ(shown_soft_key_set(), 14);
  EXPECT_EQ(g_abort, ABORT_USER);
  EXPECT_EQ(row_text(23), std::string(80, ' '));  // the soft-key rows are cleared afterwards
  EXPECT_TRUE(row_attr(24, 0, 79, 0x1F));

  g_abort = ABORT_NONE;
  console_script_input("\x1bOS");  // F4: YES
  EXPECT_EQ(ask_yes_no("OK to purge file: F01? "), 1);
  EXPECT_EQ(row_text(22), std::string(80, ' '));
  EXPECT_EQ(shown_soft_key_set(), 17);
  console_script_input(kF5);
  EXPECT_EQ(ask_yes_no("Do you want to proceed? YES/NO"), 0);
}

}  // namespace

}  // namespace zor
