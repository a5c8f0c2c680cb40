// The container writers: BIN, DAT, RAW, P41, the ZOR image of up to 448 programs, and the
// listing (TXT, through the de-compiler). One
// writer serves one output file for the whole run; programs arrive in chunks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "tarconv/decompiler.h"
#include "tarconv/run_settings.h"

namespace tarconv {

struct ProgramWriter {
  std::FILE* file = nullptr;
  std::string path;
  int kind = 0;  // FORMAT_* of the output
  const RunSettings* settings = nullptr;
  long total = 0;  // bytes in the output file so far (its length)

  // The ZOR image, for the whole run.
  long image_files = 1;  // F: the input files the run selected
  bool image_started = false;
  long next_block = 0;
  long next_entry = 0;

  // The program being written.
  std::string name;     // entry name (P41, ZOR image)
  long start = 0;       // file position of its first byte
  long count = 0;       // program bytes written
  uint8_t sum = 0;      // code sum
  bool failed = false;  // a write failed: the rest of the program is dropped

  // A listing (TXT output): the de-compiler and its output buffer.
  Decompiler decompiler;
  char listing[LISTING_BUFFER_BYTES] = {};
};

// Starts a writer on an output file opened for writing.
void start_writer(ProgramWriter* w, std::FILE* file, const std::string& path, int kind,
                  const RunSettings* settings, long image_files);

// Begins a program; the ZOR image is laid down (label, empty block, directory) before its first.
void begin_program(ProgramWriter* w, const std::string& name);
// Appends program bytes. False after printing "Error writing to" (the program then stops).
bool put_program_bytes(ProgramWriter* w, const uint8_t* bytes, long n);
// Ends the program: with `whole` the trailer, the header and the entry lines; otherwise only
// the header (BIN, DAT, P41) or the directory entry (ZOR image), with `size`.
void end_program(ProgramWriter* w, long size, bool whole);

// Prints the entry lines of a program (" name[ %s ]" only when a name is given).
void say_entry_lines(const std::string* name, long size);

}  // namespace tarconv
