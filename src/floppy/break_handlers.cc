/*
 * Forwards handler installation and removal to the console layer; the other three hooks do
 * nothing.
 */
#include "floppy/break_handlers.h"

#include "platform/console.h"

namespace zor {

void save_break_checking() {}

void restore_break_checking() {}

void install_break_handlers() { console_init(); }

void restore_break_handlers() { console_restore(); }

void install_critical_handler() {}

}  // namespace zor
