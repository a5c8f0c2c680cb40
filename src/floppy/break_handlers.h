// Ctrl-C, Ctrl-Break and critical errors.
//
// The program must never stop in the middle of a medium write, so Ctrl-C and Ctrl-Break do not
// end it: the user stops a command with Esc. On the host, Ctrl-C arrives as SIGINT (and a
// shutdown as SIGTERM); the console layer reads either as Esc at the next key or poll, so the
// running command ends cleanly with "Utility terminated by user.".
#pragma once

namespace zor {

// DOS break checking: saved and switched off at start, put back at exit. The host has no such
// setting (nothing checks for Ctrl-C inside a file call), so there is nothing to save or switch.
void save_break_checking();
void restore_break_checking();

// Routes Ctrl-C and Ctrl-Break to the abort state (the console's interrupt signals).
void install_break_handlers();
// Exit: puts back what install_break_handlers changed (the terminal's modes).
void restore_break_handlers();

// The DOS critical-error handler answers Fail so that the failing call returns its error to the
// command. Host file calls always return their error to the caller, so nothing is installed.
void install_critical_handler();

}  // namespace zor
