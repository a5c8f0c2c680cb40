// The spare memory block and the DOS command prompt (Alt-D from any menu screen but the list
// picker). The prompt runs one line through the user's shell ($SHELL -c LINE, /bin/sh without
// SHELL) with the terminal out of full-screen mode, waits for a key and puts the screen back.
#pragma once

#include <string>

#include "platform/video.h"

namespace zor {

// The menu's spare block: a copy of the whole screen while a command runs, and the picker's list
// of 512 entries of 16 bytes. Reserved once at menu start; without it there is no DOS command
// prompt and no list (the warning is shown and a key awaited).
bool reserve_spare_memory();
void release_spare_memory();
bool spare_memory_available();
VideoCell* spare_screen();  // 2000 cells
char* spare_list();         // 512 x 16 bytes

// The command line kept between uses (80 characters: 79 used, the last NUL).
extern char g_dos_command[80];
// The directory the menu started in; restored after each command.
extern std::string g_menu_directory;

// The prompt itself (installed as g_dos_prompt by the menu).
void dos_command_prompt();

// Runs `line` through the user's shell and waits for it. 0 when it ran and ended by itself (its
// status is not looked at), else the line that says why not.
std::string run_shell_line(const std::string& line);

}  // namespace zor
