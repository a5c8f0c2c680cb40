// Video memory, keyboard buffer and mouse driver on a terminal (see video.h).
#include "platform/video.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/console.h"
#include "platform/terminal_curses.h"

namespace zor {

// The program writes here freely; nothing reaches the terminal until video_flush compares it with
// g_shown.
VideoCell g_video[kVideoRows][kVideoCols];

namespace {

// What the terminal shows, to send only the cells that differ.
VideoCell g_shown[kVideoRows][kVideoCols];
bool g_open = false;
bool g_suspended = false;
bool g_repaint_all = true;
// A row past the screen, so the cursor starts hidden.
int g_cursor_row = 30;
int g_cursor_col = 0;
int g_mode = -1;  // -1: not looked at yet
CursesInfo g_info;
// The one thing the signal handler touches; the curses work waits for take_resize, outside the
// handler.
volatile sig_atomic_t g_resized = 0;

std::deque<int> g_keys;

struct Button {
  int presses = 0;
  int x = 0;
  int y = 0;
};
Button g_buttons[2];
bool g_mouse_available = false;  // the terminal reports the mouse (or the tests attached one)
// Stays false until mouse_reset finds a mouse, and pump discards presses until then.
bool g_mouse_present = false;    // after the last reset
bool g_pointer_shown = false;
int g_pointer_x = 0;
int g_pointer_y = 0;

// An empty NO_COLOR counts as not set, whereas ZOR_NOMOUSE turns the mouse off even when empty.
bool colour_wanted() {
  const char* no_color = std::getenv("NO_COLOR");
  return !(no_color && *no_color);
}

bool mouse_wanted() { return std::getenv("ZOR_NOMOUSE") == nullptr; }

void on_resize(int) { g_resized = 1; }

// A reported size of zero counts as unknown, and the outputs are then left unset.
bool terminal_size(int* rows, int* cols) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  *rows = ws.ws_row;
  *cols = ws.ws_col;
  return true;
}

void take_resize() {
  if (!g_resized) return;
  // Cleared before the size is read, so a resize that arrives meanwhile sets it again and is
  // handled next time.
  g_resized = 0;
  int rows = 0;
  int cols = 0;
  if (g_open && terminal_size(&rows, &cols)) curses_resize(rows, cols);
  g_repaint_all = true;
}

// Takes one key or press from the console into the buffers. False when none came in time.
bool pump(int wait_ms) {
  InputEvent event;
  // True means that an event was consumed, not that one was stored: key 0 and presses without a
  // mouse driver are dropped. Callers therefore check something_waiting as well.
  if (!console_read_event(&event, wait_ms)) return false;
  if (event.mouse_button >= 0) {
    if (g_mouse_present) {
      Button& b = g_buttons[event.mouse_button];
      ++b.presses;
      // Mouse positions are in units of an eighth of a cell, so column 10 becomes x 80.
      b.x = event.col * 8;
      b.y = event.row * 8;
    }
  } else if (event.key != 0) {
    g_keys.push_back(event.key);
  }
  return true;
}

bool something_waiting() {
  return !g_keys.empty() || g_buttons[0].presses > 0 || g_buttons[1].presses > 0;
}

// Takes what the console has without waiting, up to the first key or press: a later press of
// the same button would otherwise hide where the first one was.
void pump_ready() {
  while (!something_waiting() && pump(0)) {
  }
}

void restore_at_exit() { video_close(); }

}  // namespace

void video_set_cursor(int row, int col) {
  g_cursor_row = row;
  g_cursor_col = col;
}

void video_get_cursor(int* row, int* col) {
  *row = g_cursor_row;
  *col = g_cursor_col;
}

int video_get_mode() {
  // Before the screen is opened the mode rests on NO_COLOR alone; video_open replaces it with what
  // curses could provide.
  if (g_mode < 0) g_mode = colour_wanted() ? kModeColour : kModeMono;
  return g_mode;
}

void video_set_mode(int mode) {
  g_mode = mode;
  // g_shown is left as it is, so the next flush still sends only the cells that changed.
  for (auto& row : g_video)
    for (VideoCell& cell : row) cell = VideoCell{};
}

std::string terminal_size_refusal(int rows, int cols) {
  if (rows >= kVideoRows && cols >= kVideoCols) return std::string();
  return "The menu needs a terminal of at least 80 x 25; this one is " + std::to_string(cols) +
         " x " + std::to_string(rows) + ".";
}

std::string menu_terminal_refusal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return "The menu needs a terminal: standard input and output are not both one.";
  int rows = 0;
  int cols = 0;
  if (!terminal_size(&rows, &cols)) return "The menu cannot tell the size of this terminal.";
  return terminal_size_refusal(rows, cols);
}

int video_open() {
  if (g_open) return 0;
  // The console is set up before curses starts; video_resume keeps the same order.
  console_init();
  if (!curses_start(colour_wanted(), mouse_wanted(), &g_info)) return -1;
  g_open = true;
  g_mode = g_info.colours ? kModeColour : kModeMono;
  g_mouse_available = g_info.mouse;
  g_repaint_all = true;
  // The flags stay zero, without SA_RESTART, so a blocking read is interrupted by a resize instead
  // of being restarted.
  struct sigaction sa {};
  sa.sa_handler = on_resize;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
  // The static makes the exit handler register once, however often the screen is opened and
  // closed.
  static const bool registered = [] {
    std::atexit(restore_at_exit);
    return true;
  }();
  (void)registered;
  return 0;
}

void video_close() {
  if (!g_open) return;
  // Cleared first, so the call at exit does nothing after an ordinary close.
  g_open = false;
  curses_stop();
  std::fflush(stdout);
}

void video_suspend() {
  if (!g_open || g_suspended) return;
  g_suspended = true;
  curses_suspend();
  console_restore();
}

void video_resume() {
  if (!g_open || !g_suspended) return;
  g_suspended = false;
  console_resume();
  curses_resume();
  // Another program may have drawn on the terminal meanwhile, so g_shown can no longer be relied
  // on.
  g_repaint_all = true;
  video_flush();
}

void video_flush() {
  // Comes first because a resize sets g_repaint_all, which the loop below reads.
  take_resize();
  if (!g_open || g_suspended) return;
  if (g_repaint_all) curses_clear_all();
  for (int r = 0; r < kVideoRows; ++r)
    for (int c = 0; c < kVideoCols; ++c) {
      const VideoCell& cell = g_video[r][c];
      if (!g_repaint_all && cell == g_shown[r][c]) continue;
      curses_cell(r, c, cell.ch, cell.attr);
      g_shown[r][c] = cell;
    }
  g_repaint_all = false;
  curses_show(g_cursor_row, g_cursor_col);
}

bool keyboard_waiting() {
  video_flush();
  pump_ready();
  return !g_keys.empty();
}

int keyboard_read() {
  video_flush();
  while (g_keys.empty()) input_wait(-1);
  int key = g_keys.front();
  g_keys.pop_front();
  return key;
}

// True when a key or press is waiting, false when the time runs out; a negative wait has no limit.
bool input_wait(int wait_ms) {
  video_flush();
  pump_ready();
  if (something_waiting()) return true;
  // Waits in short steps so that a resize is repainted while nothing is typed.
  constexpr int kStepMs = 200;
  int left = wait_ms;
  for (;;) {
    // A wait of 500 ms runs as 200, 200 and 100. A wait of 0 polls once.
    int step = wait_ms < 0 || left > kStepMs ? kStepMs : left;
    // At the end of input a wait for ever is answered at once (with Esc).
    bool got = console_input_ended() && wait_ms < 0 ? pump(-1) : pump(step);
    if (got) {
      pump_ready();
      if (something_waiting()) return true;
      // The event was one that pump dropped, so waiting goes on with the remaining time unchanged.
      continue;
    }
    if (g_resized) video_flush();
    if (wait_ms >= 0) {
      left -= step;
      if (left <= 0) return false;
    }
  }
}

MouseReset mouse_reset() {
  // An environment setting or a missing mouse makes the reset report no driver. Presses not yet
  // fetched are forgotten either way.
  g_mouse_present = g_mouse_available && mouse_wanted();
  g_buttons[0] = Button{};
  g_buttons[1] = Button{};
  g_pointer_shown = false;
  // The middle of the screen: column 40, row 12.
  g_pointer_x = 320;
  g_pointer_y = 96;
  if (!g_mouse_present) return MouseReset{};
  return MouseReset{true, 2};
}

bool mouse_present() { return g_mouse_present; }

void mouse_show() { g_pointer_shown = g_mouse_present; }
void mouse_hide() { g_pointer_shown = false; }
bool mouse_shown() { return g_pointer_shown; }

// The position changes only here and in mouse_reset; a press keeps its own position in its Button.
void mouse_move(int x, int y) {
  g_pointer_x = x;
  g_pointer_y = y;
}

void mouse_position(int* x, int* y) {
  *x = g_pointer_x;
  *y = g_pointer_y;
}

// Fetching the count also clears it. The position is that of the last press, even when the count
// is 0, but an early return leaves x and y unset.
int mouse_presses(int button, int* x, int* y) {
  if (button < 0 || button > 1 || !g_mouse_present) return 0;
  pump_ready();
  Button& b = g_buttons[button];
  int n = b.presses;
  *x = b.x;
  *y = b.y;
  b.presses = 0;
  return n;
}

// Takes effect at the next mouse_reset, and video_open overwrites it.
void mouse_attach_for_tests(bool present) { g_mouse_available = present; }

}  // namespace zor
