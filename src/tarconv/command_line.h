// The command line: options, letters with their paths, and the name, into the run settings.
#pragma once

#include <string>
#include <vector>

#include "tarconv/run_settings.h"

namespace tarconv {

// Fills `s` from the arguments (after the program name). Returns false when the general help is
// wanted: "?", an unknown letter, a repeated input letter, a third format letter, a second
// plain word.
bool parse_command_line(const std::vector<std::string>& args, RunSettings* s);

}  // namespace tarconv
