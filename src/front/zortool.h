// zortool's start-up, its choice between the menu and the command line, and its one way out.
#pragma once

#include "core/program_profile.h"
#include "front/command_words.h"

namespace zor {

// Ends the program through the end of every run (floppy/pc_drive.h: end_run) with its status:
// 0 for code 0, 255 otherwise.
[[noreturn]] void exit_program(int code);

// The menu starts without arguments, with /MENU or -MENU first, or with a lone /TOS... or
// -TOS... (which also sets toshiba).
bool is_menu_start(Args args);

// The full-screen menu; returns when the user leaves it: 0, or nonzero after the menu could not
// start (its line has been shown).
using MenuEntry = int (*)();

// The whole program, from the arguments after the program name, with the menu to run in menu
// mode. Never returns.
[[noreturn]] void zortool_main(Args args, MenuEntry menu);

// The lines every run starts with (the menu's frame shows them on rows 0 and 1), and the notice
// before a command runs.
inline constexpr const char* kIdentification = "Quorvane ZOR Utilities for the PC  Version A.00.03";
inline constexpr const char* kEscNotice =
    "You can terminate this function by pressing the [Esc] key during execution.";

}  // namespace zor
