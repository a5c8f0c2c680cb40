// Passing one program from an input container to the output: chunk by chunk through the end
// scan, which cuts the program after its END.
#pragma once

#include <cstdint>
#include <string>

#include "tarconv/instruction_table.h"

namespace tarconv {

struct ProgramInput;
struct ProgramWriter;

// The end scan over one chunk: walks the instructions from `walk` (whose state carries over from
// the previous chunk) and returns how many bytes of the chunk belong to the program. Sets *ended
// when an END was completed: its third byte is the last one used.
int end_scan(InstructionWalk* walk, const uint8_t* bytes, int n, bool* ended);

// Moves the program of `in` (already taken out) into `out` under the entry name `name`; a
// listing (TXT input) goes through the compiler. Returns true when the program was passed whole.
bool pass_program(ProgramInput* in, ProgramWriter* out, const std::string& name);

}  // namespace tarconv
