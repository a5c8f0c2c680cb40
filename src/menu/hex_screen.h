// HEXDUMP on the menu's screen: the block viewer (soft keys 5) and the block editor (soft keys 6,
// the update question 7). They are the menu Ui's dump_heading and dump_block while the report
// goes to the screen; the editor writes only through the block layer, after the question.
#pragma once

#include <string>

#include "core/ui.h"

namespace zor {

// Clears rows 5 to 10 and writes the heading on row 5.
bool menu_dump_heading(void* self, const std::string& text);
// Shows the block on rows 6 to 21 and runs the viewer's keys: F5 next, F6 previous, F4 the
// editor, F8 the end of the dump (the abort state becomes 2: no CONTINUE wait).
int menu_dump_block(void* self, DumpBlock& block);

}  // namespace zor
