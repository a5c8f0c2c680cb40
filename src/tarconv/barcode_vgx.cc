// The VGX printer raster writer (see barcode_vgx.h).
#include "tarconv/barcode_vgx.h"

#include <cstdio>
#include <cstring>

namespace tarconv {
namespace {

constexpr int FIRST_PAGE_ROWS = 19;  // the head takes the room of one row
constexpr int PAGE_ROWS = 20;

// Dots appended one run at a time to a packed raster line.
struct Dots {
  uint8_t* line;
  int count = 0;
};

void add_dots(Dots* d, int n, bool black) {
  for (int i = 0; i < n; ++i, ++d->count)
    if (black)
      d->line[d->count / 8] =
          static_cast<uint8_t>(d->line[d->count / 8] | (0x80 >> (d->count % 8)));
}

void add_bit(Dots* d, bool one) {
  add_dots(d, VGX_GAP_DOTS, false);
  add_dots(d, one ? VGX_ONE_BLACK : VGX_ZERO_BLACK, true);
}

// The title in bold, as the head and every new page show it.
void put_title(BarcodeOutput* out) {
  put_text(out, "    \x1B(s1B");
  put_text(out, out->title);
  put_text(out, "\x1B(s0B");
}

}  // namespace

int vgx_raster_line(const BarcodeRow& row, uint8_t* line) {
  std::memset(line, 0, VGX_LINE_MAX_BYTES);
  Dots d{line};
  add_dots(&d, VGX_MARGIN_DOTS, false);
  add_bit(&d, false);
  add_bit(&d, false);
  for (int i = 0; i < row.length; ++i)
    for (int bit = 7; bit >= 0; --bit) add_bit(&d, (row.bytes[i] >> bit) & 1);
  add_bit(&d, true);
  add_bit(&d, false);
  return (d.count + 7) / 8;
}

void vgx_head(BarcodeOutput* out) {
  put_text(out, "\x1B&k0S\x1B&l8D\x1B*r640S");
  if (!out->title.empty()) put_title(out);
  put_text(out, "\r\n\r\n");
  out->registers_at = output_position(out);
  put_text(out, "    ");
  put_text(out, REGISTERS_BLANK);
  put_text(out, "\r\n\r\n\x1B&k2S");
  out->rows_on_page = 0;
  out->page_rows = FIRST_PAGE_ROWS;
}

void vgx_row(BarcodeOutput* out, const BarcodeRow& row) {
  if (out->rows_on_page == out->page_rows) {
    put_text(out, "\f");
    if (!out->title.empty()) {
      put_text(out, "\x1B&k0S");
      put_title(out);
      put_text(out, "\x1B&k2S");
    }
    put_text(out, "\r\n\r\n");
    out->rows_on_page = 0;
    out->page_rows = PAGE_ROWS;
  }
  put_text(out, "      ");
  put_text(out, row_label("ROW", row));
  // The row's raster goes out in one write: two empty lines, then the same line 24 times.
  uint8_t line[VGX_LINE_MAX_BYTES];
  int n = vgx_raster_line(row, line);
  char lead[16];
  int lead_n = std::snprintf(lead, sizeof lead, "\x1B*b%dW", n);
  static constexpr char kOpen[] = "\x1B*rA\x1B*b0W\x1B*b0W";
  static constexpr char kClose[] = "\x1B*rB\r\n";
  char block[sizeof kOpen + VGX_LINES_PER_ROW * (sizeof lead + VGX_LINE_MAX_BYTES) + sizeof kClose];
  std::size_t at = 0;
  auto append = [&](const void* bytes, std::size_t count) {
    std::memcpy(block + at, bytes, count);
    at += count;
  };
  append(kOpen, sizeof kOpen - 1);
  for (int i = 0; i < VGX_LINES_PER_ROW; ++i) {
    append(lead, static_cast<std::size_t>(lead_n));
    append(line, static_cast<std::size_t>(n));
  }
  append(kClose, sizeof kClose - 1);
  put_bytes(out, block, at);
  ++out->rows_on_page;
}

void vgx_tail(BarcodeOutput* out, long registers) {
  put_text(out, "\f");
  overwrite_at(out, out->registers_at, "    " + registers_text(registers));
}

}  // namespace tarconv
