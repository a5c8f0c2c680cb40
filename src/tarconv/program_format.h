// The program file formats: one row per format, and the command-line letters that name them.
#pragma once

namespace tarconv {

enum FormatKind : int {
  FORMAT_BIN = 0,
  FORMAT_DAT = 1,
  FORMAT_ZOR = 2,  // a ZOR volume image holding programs
  FORMAT_P41 = 3,
  FORMAT_RAW = 4,
  FORMAT_TXT = 5,  // a program listing
};

struct ProgramFormat {
  int kind;                // selects the reader and the writer
  char letter;             // the command-line letter (upper case)
  long header_size;        // an output of no more bytes than this is empty and deleted
  long input_header_size;  // an input of no more bytes than this is empty
  const char* extension;   // default extension, upper case
  const char* label;       // lower-case name in the summary lines
};

const ProgramFormat& program_format(int kind);
// The format of an input or output letter B, D, L, P, R or T (either case); nullptr otherwise.
const ProgramFormat* format_for_letter(char letter);

}  // namespace tarconv
