// Console input and output of the virtual PC (see console.h for the contract).
#include "platform/console.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/output_devices.h"

namespace zor {

namespace {

volatile sig_atomic_t g_interrupts = 0;

bool g_initialised = false;
bool g_terminal = false;
bool g_raw = false;
termios g_saved_termios{};

// Bytes read but not yet decoded into a key.
std::string g_pending;
bool g_input_ended = false;
bool g_scripted = false;  // tests: input is a script, decoded as a terminal's

// How long a lone Esc waits for the rest of an escape sequence, in milliseconds.
constexpr int kEscapeWaitMs = 40;

void on_interrupt(int) { g_interrupts = g_interrupts + 1; }

// A closed output pipe is a failed write, not the end of the program. Set from the first write
// on: the identification lines go out before the console is set up.
void ignore_broken_pipe() {
  static const bool ignored = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

void enter_raw_mode() {
  if (tcgetattr(STDIN_FILENO, &g_saved_termios) != 0) return;
  termios raw = g_saved_termios;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) g_raw = true;
}

// Reads more bytes into g_pending. With wait_ms >= 0 gives up after that long.
// Returns false at the end of input, on an interrupt, or when the wait ran out.
bool fill(int wait_ms) {
  if (g_input_ended || g_scripted) return false;
  if (wait_ms >= 0) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return false;
  }
  // A non-terminal input is read one byte at a time: each prompt takes exactly its own key.
  unsigned char chunk[64];
  std::size_t room = g_terminal ? sizeof chunk : 1;
  ssize_t got = read(STDIN_FILENO, chunk, room);
  if (got > 0) {
    g_pending.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(got));
    return true;
  }
  if (got == 0 || errno != EINTR) g_input_ended = true;
  return false;
}

}  // namespace

void console_init() {
  if (g_initialised) return;
  g_initialised = true;
  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked key read returns and reads as Esc
  // A closed terminal (SIGHUP) and Ctrl-\ (SIGQUIT) stop the command the same way: an image
  // held in memory is still saved and the terminal put back.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
  ignore_broken_pipe();
  g_terminal = isatty(STDIN_FILENO) == 1;
  if (g_terminal) enter_raw_mode();
  std::atexit(console_restore);
}

void console_restore() {
  if (g_raw) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_termios);
    g_raw = false;
  }
}

bool console_is_terminal() {
  if (!g_initialised) console_init();
  return g_terminal;
}

bool console_take_interrupt() {
  if (g_interrupts == 0) return false;
  g_interrupts = 0;
  return true;
}

bool console_read_event(InputEvent* event, int wait_ms) {
  if (!g_initialised) console_init();
  std::fflush(stdout);
  bool terminal = g_terminal || g_scripted;
  for (;;) {
    if (console_take_interrupt()) {
      *event = InputEvent{KEY_ESC};
      return true;
    }
    if (g_scripted && !g_pending.empty() && g_pending[0] == kScriptPause) {
      if (wait_ms == 0) return false;  // a poll sees nothing typed yet
      g_pending.erase(0, 1);
      continue;
    }
    if (!g_pending.empty()) {
      std::size_t used = 0;
      bool may_wait = !g_input_ended && !g_scripted;
      const auto* bytes = reinterpret_cast<const unsigned char*>(g_pending.data());
      InputEvent got = decode_input(bytes, g_pending.size(), &used, may_wait, terminal);
      if (used == 0 && may_wait) {
        // An incomplete escape sequence: the rest arrives at once when it is one; a lone Esc
        // is delivered after this short wait.
        if (fill(kEscapeWaitMs)) continue;
        bytes = reinterpret_cast<const unsigned char*>(g_pending.data());
        got = decode_input(bytes, g_pending.size(), &used, false, terminal);
      }
      g_pending.erase(0, used);
      if (got.key != 0 || got.mouse_button >= 0) {
        *event = got;
        return true;
      }
      continue;  // an unknown sequence: read the next key
    }
    if (g_input_ended || g_scripted) {
      // The end of input answers every wait with Esc, but is nothing waiting for a poll.
      if (wait_ms >= 0) return false;
      *event = InputEvent{KEY_ESC};
      return true;
    }
    if (!fill(wait_ms)) {
      if (g_interrupts != 0 || g_input_ended) continue;
      if (wait_ms >= 0) return false;
    }
  }
}

int console_read_key() {
  InputEvent event;
  for (;;) {
    console_read_event(&event, -1);
    if (event.key != 0) return event.key;
  }
}

bool console_input_ended() { return g_input_ended || (g_scripted && g_pending.empty()); }

void console_resume() {
  if (g_terminal && !g_raw) enter_raw_mode();
}

void console_script_input(std::string_view bytes) {
  if (!g_initialised) console_init();
  g_scripted = true;
  g_input_ended = false;
  g_pending.assign(bytes);
}

bool console_key_waiting() {
  if (!g_initialised) console_init();
  if (g_scripted) return !g_pending.empty() && g_pending[0] != kScriptPause;
  if (!g_terminal) return false;
  if (!g_pending.empty()) return true;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

namespace {
// Where standard output's text goes while the menu sends a report to a device or file.
int g_report_fd = -1;
}  // namespace

void console_redirect_output(int fd) { g_report_fd = fd; }

bool console_write(int fd, std::string_view text) {
  ignore_broken_pipe();
  if (fd == 1 && g_report_fd >= 0) return write_all(g_report_fd, text);
  std::FILE* f = fd == 2 ? stderr : stdout;
  if (fd == 2) std::fflush(stdout);  // keep the order a person sees on one terminal
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) return false;
  return std::fflush(f) == 0;
}

}  // namespace zor
