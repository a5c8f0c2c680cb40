// The output file of a barcode run and the small writing primitives its three forms share:
// text and bytes appended at the end, and reserved fields filled in afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "tarconv/barcode_rows.h"

namespace tarconv {

// PostScript pages: 16 rows on the first, 17 on every later one.
inline constexpr long POSTSCRIPT_MAX_PAGES = 1 + (BARCODE_MAX_ROWS - 16 + 16) / 17;

struct BarcodeOutput {
  std::FILE* file = nullptr;
  bool failed = false;    // a write failed; nothing more is written
  std::string title;      // empty: no title
  long registers_at = 0;  // file position of the registers text, filled in at the end

  long rows_on_page = 0;  // VGX: rows written since the page began
  long page_rows = 0;     // VGX: rows the current page holds

  float y = 0;     // PostScript: the current height in points, a 32-bit float
  long pages = 0;  // PostScript: pages begun
  long page_comment_at[POSTSCRIPT_MAX_PAGES] = {};  // where "Page: %d %d" goes on each
};

void put_bytes(BarcodeOutput* out, const void* bytes, std::size_t n);
void put_text(BarcodeOutput* out, std::string_view text);
// The text and CR LF.
void put_line(BarcodeOutput* out, std::string_view text);
void put_format(BarcodeOutput* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The position at the end of what has been written.
long output_position(BarcodeOutput* out);
// Writes `text` over the file from `at`, then goes back to the end.
void overwrite_at(BarcodeOutput* out, long at, std::string_view text);

// A row's label: `word` (ROW or Row), its number and the program lines it holds, as
// "Row 3 (12 - 15)", or "Row 3 ( 12 )" when it holds one line.
std::string row_label(const char* word, const BarcodeRow& row);

// The registers line's text once the count is known.
std::string registers_text(long registers);
// The registers line's text as the head writes it: the count's five places left blank.
inline constexpr std::string_view REGISTERS_BLANK = "Program Registers Needed:     ";

}  // namespace tarconv
