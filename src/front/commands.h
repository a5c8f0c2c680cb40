// The entry points of the commands, indexed by RunOptions::command. The command line and the
// menu call the same table; a handler reads g_run and returns 0 or a negative error code.
#pragma once

#include "front/command_words.h"
#include "core/run_options.h"

using CommandHandler = int (*)();
extern CommandHandler g_command_handlers[CMD_HANDLER_COUNT];

// ZORINIT on the command line parses its own options (the arguments after the drive). It returns
// 0, -1 (a run failed or an option was refused; the message has been shown) or a code of the
// message table still to be shown, and the program exits with that value as its status (its low
// byte, as DOS takes it: -1 gives 255).
using ZorinitCommandLine = int (*)(Args options);
extern ZorinitCommandLine g_zorinit_command_line;


// Runs the handler of `command` (which must be in the table). A handler that comes back without
// an error, or with a failed output write, after the user pressed Esc (or sent an interrupt)
// ends with -41 ("Utility terminated by user."); the leave-at-once state of the menu keeps the
// handler's own result.
int run_handler(int command);

// Start-up: puts the handlers into the table and fills g_zorinit_command_line (ZORINIT keeps an
// empty table entry until the menu calls it by index).
void fill_handler_table();
