// The PC's text screen, keyboard buffer and mouse driver, on a terminal.
//
// Video memory is a 25 x 80 array of cells (a code page 437 character and an attribute byte)
// that the screen services write directly. video_flush brings the terminal up to date through
// curses, sending only the cells that changed since the last flush; every keyboard and mouse
// call flushes first, so the screen is current whenever the program looks for input.
//
// Keys come from the console (console.h) as the PC's 16-bit codes: an ASCII code, or a scan
// code * 256. Mouse presses come from the terminal's mouse reports and are counted per button
// until the program asks, like the DOS mouse driver's "presses since the last call", at the
// driver's pixel position (column * 8, row * 8).
//
// Without video_open (the tests) the array, the cursor, the keyboard and the mouse work the same
// and nothing is sent anywhere; input then comes from console_script_input.
#pragma once

#include <cstdint>
#include <string>

namespace zor {

inline constexpr int kVideoRows = 25;
inline constexpr int kVideoCols = 80;

struct VideoCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const VideoCell&) const = default;
};

// Video memory, row by row.
extern VideoCell g_video[kVideoRows][kVideoCols];

// The hardware cursor. A row of 25 or more hides it.
void video_set_cursor(int row, int col);
void video_get_cursor(int* row, int* col);

// Video modes: 3 is colour text, 7 monochrome. The mode at start is 7 on a terminal without
// colours or when NO_COLOR is set, else 3. Setting a mode clears the screen to blanks in 0x07.
// On a monochrome terminal mode 3 still shows without colour.
inline constexpr int kModeColour = 3;
inline constexpr int kModeMono = 7;
int video_get_mode();
void video_set_mode(int mode);

// The one line that says why the menu cannot run here ("" when it can): standard input and
// output must both be a terminal of at least 80 x 25.
std::string menu_terminal_refusal();
// The line for a terminal of `rows` x `cols` ("" when it is large enough).
std::string terminal_size_refusal(int rows, int cols);

// Takes over the terminal (curses) and shows video memory; 0, or -1 when it cannot. Whatever
// way the program ends afterwards, the terminal is put back.
int video_open();
// Puts the terminal back (safe to call more than once).
void video_close();
// Leaves the full screen for a while (a shell command owns the terminal) and comes back to it,
// repainting every cell.
void video_suspend();
void video_resume();
// Sends the cells that changed (all of them after a resize or a resume) and the cursor.
void video_flush();

// How an attribute shows: CGA colours 0-15 (foreground) and 0-7 (background), bright
// foregrounds as bold where the terminal has fewer than 16 colours, bit 7 as blink. With no
// colours (`colours` 0), bright is bold and a dark character on a light background is reverse.
struct CellStyle {
  int fg = 7;
  int bg = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};
CellStyle cell_style(uint8_t attr, int colours);
// The curses colour number of a CGA colour (CGA counts blue as 1, curses red).
int cga_to_curses_colour(int cga);

// Code page 437 as Unicode (the character 0 as a blank).
char32_t cp437_to_unicode(uint8_t c);
// The letter of the curses alternate character set that draws a code page 437 character
// (lines, corners, blocks, arrows), or 0 when there is none.
char cp437_to_acs(uint8_t c);
// The plain ASCII stand-in where neither UTF-8 nor a line-drawing letter serves.
char cp437_to_ascii(uint8_t c);

// Keyboard buffer.
bool keyboard_waiting();  // a key can be read at once
int keyboard_read();      // waits for a key; its full 16-bit code
// Waits until a key or a mouse press is there (for ever with -1). False when the wait ran out.
bool input_wait(int wait_ms);

// The mouse driver. Present when the terminal reports mouse support, with two buttons;
// ZOR_NOMOUSE in the environment makes it absent.
struct MouseReset {
  bool present = false;
  int buttons = 0;
};
MouseReset mouse_reset();  // also hides the pointer and drops the presses counted so far
bool mouse_present();      // as the last reset found it
void mouse_show();
void mouse_hide();
bool mouse_shown();
void mouse_move(int x, int y);
void mouse_position(int* x, int* y);
// Presses of `button` (0 left, 1 right) since the last call, and the pixel position of the last.
int mouse_presses(int button, int* x, int* y);
// Tests: a mouse without a terminal (ZOR_NOMOUSE still takes it away).
void mouse_attach_for_tests(bool present);

}  // namespace zor
