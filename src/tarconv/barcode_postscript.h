// The PostScript form of the barcode: a prolog that draws a row of bars from its bytes, then a
// label and one drawing line per row, pages of 16 rows (17 after the first), and page comments
// numbered once the page count is known.
#pragma once

#include <string>
#include <string_view>

#include "tarconv/barcode_output.h"

namespace tarconv {

// `text` as the inside of a PostScript string: backslash and both parentheses escaped.
std::string postscript_string(std::string_view text);

void postscript_head(BarcodeOutput* out);
void postscript_row(BarcodeOutput* out, const BarcodeRow& row);
void postscript_tail(BarcodeOutput* out, long registers);

}  // namespace tarconv
