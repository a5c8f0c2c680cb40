// The run settings: every choice of the command line, read by all parts of the converter.
#pragma once

#include <string>

namespace tarconv {

enum BarcodeKind : int { BARCODE_WAND = 0, BARCODE_VGX = 1, BARCODE_POSTSCRIPT = 2 };

struct RunSettings {
  char input_letter = 0;   // B, D, L, P, R or T; 0 for none
  std::string input_path;  // may be empty
  char output_letter = 0;  // B, D, L, P, R, T, or W for a barcode; 0 for none
  std::string output_path;
  bool help_asked = false;  // "?" ended the command line: the help is the answer, not an error
  bool has_name = false;    // the first plain word: entry name, search name, filter or title
  std::string name;
  bool append_style = false;    // /a
  bool global_letters = false;  // /g
  bool line_numbers = false;    // /n
  bool raw_trailer = true;      // /k turns it off
  bool xrom_names = true;       // /x turns them off
  int barcode_kind = BARCODE_WAND;
};

}  // namespace tarconv
