// Everything tarconv says goes to standard output, one line at a time.
#pragma once

#include <string_view>

namespace tarconv {

// Prints one line made from a printf format.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints one line that tells of a failure, and records that the run has failed.
void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Records a failure whose lines were printed another way (a compiler's error report).
void note_failure();
// Whether anything failed since the last reset (tarconv's exit status is 1 then, else 0).
bool run_failed();
void reset_run_failed();
// Prints text as it is, with no line end added (a prompt, an echoed key).
void say_text(std::string_view text);

}  // namespace tarconv
