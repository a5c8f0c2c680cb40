// The PC console and keyboard of the virtual PC.
//
// On a terminal, keys are read raw and without echo; the terminal's escape sequences are turned
// into the PC's key codes (ASCII code, or scan code * 256 for an extended key). When standard
// input is not a terminal, each key is the next byte of it (a line feed is Enter), the end of
// input reads as Esc, and nothing is ever "waiting" (there is no keyboard to type ahead on).
// SIGINT, SIGTERM, SIGHUP and SIGQUIT never stop the program: they read as Esc at the next key or
// poll, so the running command stops cleanly where it polls for Esc.
#pragma once

#include <cstddef>
#include <string_view>

namespace zor {

inline constexpr int KEY_ENTER = 13;
inline constexpr int KEY_ESC = 27;
inline constexpr int KEY_BACKSPACE = 8;
inline constexpr int KEY_TAB = 9;
inline constexpr int KEY_F1 = 0x3B00;
inline constexpr int KEY_F2 = 0x3C00;
inline constexpr int KEY_F3 = 0x3D00;
inline constexpr int KEY_F4 = 0x3E00;
inline constexpr int KEY_F5 = 0x3F00;
inline constexpr int KEY_F6 = 0x4000;
inline constexpr int KEY_F7 = 0x4100;
inline constexpr int KEY_F8 = 0x4200;
inline constexpr int KEY_F9 = 0x4300;
inline constexpr int KEY_F10 = 0x4400;
inline constexpr int KEY_HOME = 0x4700;
inline constexpr int KEY_UP = 0x4800;
inline constexpr int KEY_PGUP = 0x4900;
inline constexpr int KEY_LEFT = 0x4B00;
inline constexpr int KEY_RIGHT = 0x4D00;
inline constexpr int KEY_END = 0x4F00;
inline constexpr int KEY_DOWN = 0x5000;
inline constexpr int KEY_PGDN = 0x5100;
inline constexpr int KEY_INSERT = 0x5200;
inline constexpr int KEY_DELETE = 0x5300;
inline constexpr int KEY_SHIFT_TAB = 0x0F00;
inline constexpr int KEY_ALT_D = 0x2000;

// Sets up the console once: raw mode on a terminal, the interrupt signals, restore at exit.
void console_init();
// Puts the terminal back as it was (safe to call more than once, and from exit paths).
void console_restore();
bool console_is_terminal();

// Waits for one key and returns its code; Esc at the end of input or after an interrupt signal.
int console_read_key();
// True when a key can be read at once (terminal only).
bool console_key_waiting();
// True once for each of those signals received since the last call.
bool console_take_interrupt();

// True when the person's terminal shows UTF-8, as the environment's locale (LC_ALL, LC_CTYPE,
// LANG) says; otherwise text goes out in the PC's single-byte code page unchanged.
bool console_shows_utf8();

// Writes to standard output (fd 1) or standard error (fd 2) at once. False when the write failed.
bool console_write(int fd, std::string_view text);
// While set (fd 0 or above), what goes to standard output is written to `fd` instead: the
// menu's report device or file takes the place of standard output, and the screen stays.
// -1 puts standard output back.
void console_redirect_output(int fd);

// One decoded piece of input: a key (0 for none), or a press of the left (0) or right (1) mouse
// button at a screen cell (rows and columns from 0).
struct InputEvent {
  int key = 0;
  int mouse_button = -1;
  int col = 0;
  int row = 0;
};

// Waits up to `wait_ms` (-1: for ever, 0: not at all) for one key or mouse press. True with
// *event filled; false when nothing came in time. An interrupt signal reads as Esc, and so does
// the end of input.
bool console_read_event(InputEvent* event, int wait_ms);

// True once input has ended (every blocking read then answers Esc).
bool console_input_ended();
// Raw mode again after console_restore (a shell command has had the terminal).
void console_resume();

// Tests: the terminal input becomes these bytes (decoded as a terminal sends them); after the
// last byte, input has ended. Replaces any input not yet read.
void console_script_input(std::string_view bytes);
// In a script, the user pausing: a poll (no wait) stops before it, a read that waits goes past.
// It lets a test type keys after a screen has dropped the keys typed ahead.
inline constexpr char kScriptPause = '\0';

// Like decode_key, and also takes mouse reports (SGR "ESC [ < b ; x ; y M" and X10
// "ESC [ M b x y") and Alt+letter sent with the meta bit. A mouse report that is not a press of
// the left or right button inside 80 x 25, or that is garbled, is taken whole and gives an
// event with neither key nor button.
InputEvent decode_input(const unsigned char* bytes, std::size_t n, std::size_t* used,
                        bool more_may_follow, bool terminal);

// Decodes one key from the start of `bytes`. Sets *used to the bytes taken; an unknown sequence
// is taken whole and answers 0. With `more_may_follow`, a lone Esc or an incomplete sequence
// answers 0 with *used = 0 (wait for more bytes). Esc + letter is Alt+letter only when
// `terminal` is set; from a script it is Esc followed by the letter.
int decode_key(const unsigned char* bytes, std::size_t n, std::size_t* used, bool more_may_follow,
               bool terminal);

}  // namespace zor
