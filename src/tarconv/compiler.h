// The compiler: listing characters in, program bytes out, one whole instruction at a time.
//
// The caller hands over the listing in chunks of any size with an output area; the compiler
// reads characters through its state machine and writes each finished instruction into the
// area. When the area cannot take the next instruction, that instruction stays pending and
// the call returns; the next call puts it out first. The compiler stops at END, at the first
// error, or at the end-of-file byte 0x1A (which the caller feeds once the listing is used up).
// It never puts the END itself into the area: the caller appends it from the chain distance,
// both for an END line and for a listing without one.
//
// Listings are in the calculator's character set: 0xC3 is the append mark ├ and 0xE4 is Σ. The
// UTF-8 forms of those two characters (E2 94 9C and CE A3) are read as the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tarconv/compiler_parts.h"

namespace tarconv {

struct CompilerOptions {
  bool line_numbers = false;    // /n: every instruction is preceded by a line number
  bool global_letters = false;  // /g: LBL "A" and the like make global labels
};

// The caller's chunks and output area.
inline constexpr std::size_t LISTING_CHUNK_CHARS = 1024;
inline constexpr std::size_t COMPILE_AREA_BYTES = 256;
// The most program bytes there may be before the END.
inline constexpr long PROGRAM_BYTES_BEFORE_END = 65532;

enum CompileStatus {
  COMPILE_NORMAL,       // wants more characters
  COMPILE_ERROR,        // the listing has an error; the messages say where
  COMPILE_END,          // an END line ended the program
  COMPILE_END_OF_FILE,  // the end-of-file byte ended the listing
};

struct Compiler {
  CompilerOptions options;
  int state = 0;   // where the state machine is
  int resume = 0;  // the state after the pending instruction is out
  CompileStatus status = COMPILE_NORMAL;
  int line = 1;  // line counter (LF and form feed)
  bool last_was_number = false;
  long chain = 0;  // bytes since the start of the last global label put out; 0 before one

  // The instruction being read.
  int token = 0;  // what kind of instruction it is
  NumberEntry number;
  char word[8] = {};
  int word_len = 0;
  char postfix[5] = {};
  int postfix_len = 0;
  char third[3] = {};
  int third_len = 0;
  bool has_postfix = false;
  bool has_third = false;
  bool has_operand = false;
  bool append_text = false;  // a text directly after an append word
  char quoted[TEXT_CHARS_MAX] = {};
  int quoted_len = 0;
  uint8_t quote = 0;      // the character that closes the quoted text
  bool escaping = false;  // the last character was an unpaired backslash
  KeyEntry key;

  Instruction pending;  // a finished instruction that did not fit into the output area
  uint8_t held = 0;     // bytes of a UTF-8 form read so far
  int held_form = 0;    // ... and which form

  std::string report;         // message lines for the caller to print, each ending in '\n'
  bool reason_given = false;  // an error message has been said: the refusal needs no other
};

struct CompileStep {
  std::size_t consumed = 0;  // characters taken
  std::size_t produced = 0;  // bytes written into the area
  CompileStatus status = COMPILE_NORMAL;
  bool pending = false;     // an instruction waits for the next call
  long chain_distance = 0;  // the END chain distance over the bytes produced so far
};

void start_compiler(Compiler* c, const CompilerOptions& options);

// Takes chars[0..n) and writes whole instructions into out[0..room). `room` must be at least
// MAX_INSTRUCTION_BYTES. Calls after the status left COMPILE_NORMAL do nothing.
CompileStep compile(Compiler* c, const char* chars, std::size_t n, uint8_t* out, std::size_t room);

// The three bytes of END for the chain distance from the last global label.
void end_bytes(long distance, uint8_t out[3]);

}  // namespace tarconv
