// The menu interface: the main menu, the form engine, running a command from a form and showing
// its result.
//
//   menu_main        the whole menu (zortool without a command); returns when the user presses
//                    Esc on the main menu
//   draw_frame       rows 0 to 4 of every menu screen
//   run_form         one function form, until F8
//   start_command    START: the form's values into RunOptions, the handler, the result line
//
// The screens that come with the list picker, the hex-dump viewer and the initialisation screen
// join through the hooks at the end.
#pragma once

#include <string>

#include "core/ui.h"
#include "menu/form_state.h"

namespace zor {

inline constexpr int kMenuItems = 8;
inline constexpr int kZorinitItem = 7;

// Main menu item i: its name (also the title of its form) and its description.
struct MenuItem {
  const char* name;
  const char* description;
};
extern const MenuItem kMenuItemTexts[kMenuItems];

// The frame: identification, the maker's notice, the centred title ("MAIN MENU" for -1, else
// the name of main menu item `title`), and the double line on row 4.
void draw_frame(int title);
// The main menu screen with item `highlight` highlighted.
void draw_main_menu(int highlight);

// The whole menu. 0 when the user left it.
int menu_main();
// The main menu's loop on a screen already started, until Esc.
void run_main_menu(MenuSession& s);

// The form of function `form` (0 to 6), from its defaults, until F8.
void run_form(MenuSession& s, int form);
// Draws field `field`: mode 0 inactive, 1 active with its help, 2 active without it.
void draw_field(MenuSession& s, int field, int mode);
// What every form screen (and the initialisation screen) draws the same way: the help of the
// active field on rows 20 to 22, and the double line below the last of `fields` fields.
inline constexpr int kFormHelpTop = 20;
inline constexpr uint8_t kFormHelpAttribute = 0x70;
void show_form_help(const char* help);
void draw_form_end(int fields);
// The field `key` moves to from `active` of `fields`, or -1: F3 and Down (and Enter where
// `enter_moves`) the next, F4, Up and Left the one before, round the ends.
int field_moved_to(int key, int active, int fields, bool enter_moves);
// F6 on a drive field: searches for external drives and completes the drive list.
void search_external_drives(MenuSession& s);
// START for the open form; the result line, the CONTINUE wait and the form drawn again.
void start_command(MenuSession& s);
// START on a screen with a run of its own (the initialisation screen, command `command`) on the
// menu's drive: `run(what)` in place of the handler, with F8 stopping it as STOP UTILITY does. A
// negative status is shown on row 22 with the CONTINUE wait; 0 ends quietly (the screen showed
// its results).
void start_screen_command(MenuSession& s, int command, int (*run)(const void*), const void* what);

// The menu's YES/NO question on soft-key set 16 (F4 YES, F5 NO) on row 22: 1 yes, 0 no (Esc
// sets the abort state and answers 0).
int ask_yes_no(std::string_view question);

// The screens of the list picker, the viewer and the initialisation screen, reached through
// hooks so that the tests can put their own in place.
struct MenuScreens {
  // F6 on the name field of forms 0, 1, 2, 3 and 6.
  void (*list_picker)(MenuSession& s) = nullptr;
  // The hex dump's screen viewer (the output device is the screen): as the Ui's dump calls.
  bool (*dump_heading)(void* self, const std::string& text) = nullptr;
  int (*dump_block)(void* self, DumpBlock& block) = nullptr;
  // Main menu item 7.
  void (*zorinit_screen)(MenuSession& s) = nullptr;
};
extern MenuScreens g_menu_screens;

// The list picker over the open form (list_picker.h), the pick taken into its name field (or a
// folder into its DOS directory) and the "Copy as:" name derived again.
void menu_list_picker(MenuSession& s);

}  // namespace zor
