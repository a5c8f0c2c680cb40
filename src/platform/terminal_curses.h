// The curses side of the terminal screen (video.cc uses it; nothing else should). Kept apart
// because curses.h defines macros (KEY_UP, clear, move, beep) that clash with the program's names.
#pragma once

#include <cstdint>

namespace zor {

struct CursesInfo {
  int colours = 0;  // 0 when the screen is monochrome
  bool utf8 = false;
  bool mouse = false;
};

// Starts curses on the terminal of standard input and output. False when it cannot.
bool curses_start(bool want_colour, bool want_mouse, CursesInfo* info);
void curses_stop();
void curses_suspend();
void curses_resume();
// The terminal's size after a resize signal (curses told of it).
void curses_resize(int rows, int cols);
void curses_cell(int row, int col, uint8_t ch, uint8_t attr);
// Puts the cursor (hidden for a row past the screen) and sends everything out.
void curses_show(int row, int col);
// Forgets what the terminal shows, so the next show repaints all of it.
void curses_clear_all();

}  // namespace zor
