// The wand file: the barcode rows as a text hex dump, a label line and a line of up to 32
// upper-case hex digits per row.
#pragma once

#include "tarconv/barcode_output.h"

namespace tarconv {

void wand_head(BarcodeOutput* out);
void wand_row(BarcodeOutput* out, const BarcodeRow& row);
void wand_tail(BarcodeOutput* out, long registers);

}  // namespace tarconv
