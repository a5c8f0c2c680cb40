// The de-compiler: program bytes in, listing lines out, one line per instruction, in chunks.
//
// The caller feeds the program bytes in order, in pieces of any size, with an output buffer; the
// de-compiler appends whole items (and whole instruction lines) to it, says how many input bytes
// it consumed, and keeps every other state between calls. It returns early when the next item
// would not fit; the caller writes the buffer out and calls again with the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tarconv/instruction_table.h"

namespace tarconv {

struct DecompilerOptions {
  bool line_numbers = false;  // /n
  bool append_style = false;  // /a: the append mark as the byte 0xC3 inside the quotes
  bool xrom_names = true;     // off with /x
};

// The buffer the caller offers; any instruction line fits in far less.
inline constexpr std::size_t LISTING_BUFFER_BYTES = 1024;
inline constexpr std::size_t LISTING_LINE_MAX = 160;

// What the open number line holds so far.
struct NumberShape {
  bool point = false;            // a point in the mantissa
  bool mantissa_digits = false;  // a digit in the mantissa
  bool exponent = false;
};

struct Decompiler {
  DecompilerOptions options;
  int line = 1;              // number of the next line (1..1999, then 1 again)
  bool number_open = false;  // a number line is open
  NumberShape number;        // ... and its shape
  InstructionWalk walk;      // the instruction in progress ...
  uint8_t held[MAX_INSTRUCTION_BYTES] = {};
  int held_count = 0;        // ... and its bytes so far
  std::string pending;       // a finished line that did not fit into the last buffer
  bool pending_end = false;  // the pending line is the END
  bool end_written = false;
};

struct DecompileStep {
  std::size_t consumed = 0;  // input bytes taken
  bool line_open = false;    // a line needs finishing without more input: call again at the end
  bool end_written = false;  // END is out: stop
};

void start_decompiler(Decompiler* d, const DecompilerOptions& options);

// Takes bytes[0..n) (as much as fits) and appends text to out[*out_len .. room). With
// `input_ended`, the end of the program closes an open number line, and an instruction cut
// short by the end of the input is written as a comment line holding its bytes. `room` must be
// at least LISTING_LINE_MAX.
DecompileStep decompile(Decompiler* d, const uint8_t* bytes, std::size_t n, bool input_ended,
                        char* out, std::size_t room, std::size_t* out_len);

// The listing text of one whole instruction (not a number or a null byte), without line number
// and line end.
std::string instruction_text(const uint8_t* bytes, int n, const DecompilerOptions& options);

}  // namespace tarconv
