// Compiling a listing (TXT input) into the program of an output container: the listing is read
// in chunks and fed to the compiler, the compiled bytes go to the writer in batches of one
// output area each, and the END is appended from the compiler's chain distance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "tarconv/compiler.h"

namespace tarconv {

struct ProgramInput;
struct ProgramWriter;

// Where the listing comes from and the program goes.
struct ListingIo {
  // Reads up to `room` characters; 0 at the end of the listing, -1 after a failed read (the
  // reader has said why).
  std::function<long(char* chars, std::size_t room)> read;
  // Appends program bytes; false after a failed write (the writer has said why).
  std::function<bool(const uint8_t* bytes, long n)> write;
  // Prints one message line.
  std::function<void(const std::string& line)> say;
};

enum ListingOutcome {
  LISTING_COMPILED,  // a whole program, END included
  LISTING_EMPTY,     // no instruction at all: nothing was written
  LISTING_FAILED,    // an error in the listing, or a failed read or write
};

struct ListingResult {
  ListingOutcome outcome = LISTING_EMPTY;
  long size = 0;  // program bytes written, the END included
};

// Compiles one listing from a cleared compiler state. A program that would hold more than
// PROGRAM_BYTES_BEFORE_END bytes before its END is cut before the batch that would carry it
// beyond, and ended there.
ListingResult compile_listing(const CompilerOptions& options, const ListingIo& io);

// Compiles the listing of `in` (taken out as a TXT input) into `out` under the entry name
// `name`, with /n and /g from the writer's run settings. Returns true when the program was
// written whole; an empty listing writes nothing.
bool compile_program(ProgramInput* in, ProgramWriter* out, const std::string& name);

}  // namespace tarconv
