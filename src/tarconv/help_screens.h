// The help screens: the general screen and one per letter (B, D, L, P, R, T, and W for the
// barcode outputs in the variant of the barcode kind).
#pragma once

namespace tarconv {

// Prints the screen of `letter` (0 for the general screen). The screens hold the byte 0xC3, the
// append mark of listings; a UTF-8 terminal is shown the character it stands for, U+251C.
void show_help(char letter, int barcode_kind);

// The program's identification, the general screen's first line.
const char* identification_line();

}  // namespace tarconv
