// How commands run from the menu reach the screen: the message area, keys and clicks, the YES/NO
// question, the catalog's screen pages, and the report output to a device or file.
#pragma once

#include <string>

#include "menu/form_state.h"

namespace zor {

// Installs the menu's side of show_line, wait_key, poll_abort and the questions, and the
// catalog's screen pages; remove_menu_console takes them away again.
void install_menu_console();
void remove_menu_console();
// The hex dump shows its blocks in the screen viewer (when one is installed) instead of as lines.
void use_screen_dump_view(bool on);

// The report output of the form's device field: nothing for the screen; else the device or the
// output file is opened and takes the place of standard output. 0, or -48 when it cannot be
// opened.
int open_report_output(const MenuSession& s, int device);
// Puts standard output back after the command.
void close_report_output();

// Waits for F8 (CONTINUE), or a closed terminal.
void wait_continue();

// The catalog's screen side: entry line `index` on row 9 + index, the page cleared, and the MORE
// wait (soft-key set 14: F5 goes on, Esc stops, F8 leaves without the CONTINUE wait).
void catalog_screen_line(const std::string& text, int index);
void catalog_screen_clear();
void catalog_screen_more();

}  // namespace zor
