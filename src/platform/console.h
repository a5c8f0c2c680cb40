// The PC console and keyboard of the virtual PC.
//
// On a terminal, keys are read raw and without echo; the terminal's escape sequences are turned
// into the PC's key codes (ASCII code, or scan code * 256 for an extended key). When standard
// input is not a terminal, each key is the next byte of it (a line feed is Enter), the end of
// input reads as Esc, and nothing is ever "waiting" (there is no keyboard to type ahead on).
// SIGINT, SIGTERM, SIGHUP and SIGQUIT never stop the program: they read as Esc at the next key or poll, so the
// running command stops cleanly where it polls for Esc.
#pragma once

#include <cstddef>
#include <string_view>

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

// Decodes one key from the start of `bytes`. Sets *used to the bytes taken; an unknown sequence
// is taken whole and answers 0. With `more_may_follow`, a lone Esc or an incomplete sequence
// answers 0 with *used = 0 (wait for more bytes). Esc + letter is Alt+letter only when
// `terminal` is set; from a script it is Esc followed by the letter.
int decode_key(const unsigned char* bytes, std::size_t n, std::size_t* used, bool more_may_follow,
               bool terminal);
