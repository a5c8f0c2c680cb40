// Output lines of the converter.
#include "tarconv/report.h"

#include <cstdarg>
#include <cstdio>

namespace tarconv {
namespace {

// Stays set once a line has failed, so a later success cannot hide an earlier failure; only
// reset_run_failed clears it.
bool g_failed = false;

void say_line(const char* format, va_list args) {
  std::vfprintf(stdout, format, args);
  std::fputc('\n', stdout);
}

}  // namespace

void say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  say_line(format, args);
  va_end(args);
}

void fail(const char* format, ...) {
  g_failed = true;
  va_list args;
  va_start(args, format);
  say_line(format, args);
  va_end(args);
}

void note_failure() { g_failed = true; }
bool run_failed() { return g_failed; }
void reset_run_failed() { g_failed = false; }

void say_text(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Without the flush, a prompt with no line end could sit in the buffer while the program waits
  // for an answer.
  std::fflush(stdout);
}

}  // namespace tarconv
