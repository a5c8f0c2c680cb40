// zortool's start-up, its choice between the menu and the command line, and its one way out.
#pragma once

#include "front/command_words.h"

// Ends the program: shows the message of a negative code (positive codes have shown their
// own), puts back the drives' media types, the break handling and the terminal, and exits
// with status 0 for code 0 and 255 otherwise.
[[noreturn]] void exit_program(int code);

// The menu starts without arguments, with /MENU or -MENU first, or with a lone /TOS... or
// -TOS... (which also sets toshiba).
bool is_menu_start(Args args);

// The full-screen menu; returns when the user leaves it.
using MenuEntry = void (*)();

// The whole program, from the arguments after the program name, with the menu to run in menu
// mode (nullptr: the menu is not available). Never returns.
[[noreturn]] void zortool_main(Args args, MenuEntry menu);
