// Everything tarconv says goes to standard output, one line at a time.
#pragma once

#include <string_view>

namespace tarconv {

// Prints one line made from a printf format.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints text as it is, with no line end added (a prompt, an echoed key).
void say_text(std::string_view text);

}  // namespace tarconv
