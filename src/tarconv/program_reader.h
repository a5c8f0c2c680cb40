// Taking a program out of an input file of each container format, then reading its bytes in
// chunks. A program never sits in memory as a whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tarconv {

// Program bytes per chunk (a DAT chunk is twice as many hex characters).
inline constexpr int CHUNK_BYTES = 256;
// The largest program: sizes are 16-bit in every container.
inline constexpr long MAX_PROGRAM_BYTES = 65535;

struct ProgramInput {
  std::FILE* file = nullptr;
  std::string path;        // full path, as the messages name it
  int kind = 0;            // FORMAT_* of the container
  long length = 0;         // the file's length in bytes
  long code_size = 0;      // program bytes the container holds, before the end scan
  long delivered = 0;      // program bytes handed out so far
  long offset = 0;         // the file position of the next byte to read
  std::string entry_name;  // a P41 input's name from its header (up to the first blank)
};

// Opens `path` (a full path) for reading and finds its length. Prints the message and returns
// false when it cannot be opened.
bool open_program_input(ProgramInput* in, const std::string& path, int kind);
void close_program_input(ProgramInput* in);

// Reads the container's header and positions the file at the first program byte, setting
// code_size (and entry_name for P41). A ZOR image is checked and searched for `search_name`.
// Prints the message and returns false when the file is given up.
bool take_program_out(ProgramInput* in, const std::string& search_name);

// Reads the next chunk of program bytes into `bytes` (room for CHUNK_BYTES). Returns the number
// of bytes, 0 when the program is used up, or -1 after printing a read or hex-digit error.
int read_program_chunk(ProgramInput* in, uint8_t* bytes);

// The code size a header value `header` gives when `available` bytes follow the header: the
// header when it is neither 0 nor more than is there, otherwise everything there is, up to
// the largest program.
long choose_code_size(long header, long available);

// Reads exactly n bytes at the current position; false on a short read.
bool read_exact(std::FILE* f, void* bytes, std::size_t n);

}  // namespace tarconv
