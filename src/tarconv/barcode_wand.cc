// The wand file writer (see barcode_wand.h).
#include "tarconv/barcode_wand.h"

namespace tarconv {

// Writes the barcode as text, in the order head, rows, tail: the head puts a blank in place of the
// register count and notes its position, and the tail fills it in.
void wand_head(BarcodeOutput* out) {
  if (!out->title.empty()) {
    put_text(out, out->title);
    put_text(out, "\r\n\r\n");
  }
  out->registers_at = output_position(out);
  put_text(out, REGISTERS_BLANK);
  put_text(out, "\r\n\r\n");
}

void wand_row(BarcodeOutput* out, const BarcodeRow& row) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  put_line(out, row_label("Row", row));
  char digits[2 * ROW_MAX_BYTES];
  for (int i = 0; i < row.length; ++i) {
    digits[2 * i] = kHex[row.bytes[i] >> 4];
    digits[2 * i + 1] = kHex[row.bytes[i] & 0x0F];
  }
  // The length is passed along because digits has no terminating null.
  put_line(out, std::string_view(digits, 2 * static_cast<std::size_t>(row.length)));
}

void wand_tail(BarcodeOutput* out, long registers) {
  put_text(out, "\f");
  overwrite_at(out, out->registers_at, registers_text(registers));
}

}  // namespace tarconv
