// The VGX printer raster form of the barcode: escape sequences for the printer, each row as
// a label and 24 identical raster lines of bars.
#pragma once

#include <cstdint>

#include "tarconv/barcode_output.h"

namespace tarconv {

// One raster line: 24 white dots, two zero bits, the row's bytes from the most significant bit,
// a one bit and a zero bit. A zero bit is 2 white dots and 1 black, a one bit 2 white and 3
// black; dots are packed 8 to a byte from the most significant bit (1 = black).
inline constexpr int VGX_MARGIN_DOTS = 24;
inline constexpr int VGX_ZERO_BLACK = 1;
inline constexpr int VGX_ONE_BLACK = 3;
inline constexpr int VGX_GAP_DOTS = 2;
inline constexpr int VGX_LINE_MAX_BYTES =
    (VGX_MARGIN_DOTS + (ROW_MAX_BYTES * 8 + 4) * (VGX_GAP_DOTS + VGX_ONE_BLACK) + 7) / 8;
inline constexpr int VGX_LINES_PER_ROW = 24;

// Builds the raster line of `row` into `line` (room for VGX_LINE_MAX_BYTES); returns its bytes.
int vgx_raster_line(const BarcodeRow& row, uint8_t* line);

void vgx_head(BarcodeOutput* out);
void vgx_row(BarcodeOutput* out, const BarcodeRow& row);
void vgx_tail(BarcodeOutput* out, long registers);

}  // namespace tarconv
