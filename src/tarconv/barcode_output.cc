// Writing primitives of the barcode outputs (see barcode_output.h).
#include "tarconv/barcode_output.h"

#include <cstdarg>

namespace tarconv {

// Appends output through one fwrite and carries errors in the shared failed flag. Text, lines and
// formatted output all pass through here, so after the first failure further writes do nothing and
// callers need to check the flag only at the end. A field filled in later needs its position taken
// before its blanks are written.
void put_bytes(BarcodeOutput* out, const void* bytes, std::size_t n) {
  if (out->failed || n == 0) return;
  if (std::fwrite(bytes, 1, n, out->file) != n) out->failed = true;
}

void put_text(BarcodeOutput* out, std::string_view text) {
  put_bytes(out, text.data(), text.size());
}

void put_line(BarcodeOutput* out, std::string_view text) {
  put_text(out, text);
  put_text(out, "\r\n");
}

void put_format(BarcodeOutput* out, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) {
    out->failed = true;
    return;
  }
  // vsnprintf returns the length it wanted, not what it stored: a 600-character result is cut to
  // the 511 that fit before the terminating zero.
  put_bytes(
      out, text,
      static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : sizeof text - 1);
}

long output_position(BarcodeOutput* out) {
  long at = std::ftell(out->file);
  if (at < 0) out->failed = true;
  return at;
}

// Replaces bytes without inserting any, so text longer than the reserved blanks would run over
// what follows; shorter text leaves the remaining blanks.
void overwrite_at(BarcodeOutput* out, long at, std::string_view text) {
  if (out->failed) return;
  if (std::fseek(out->file, at, SEEK_SET) != 0) {
    out->failed = true;
    return;
  }
  put_text(out, text);
  if (std::fseek(out->file, 0, SEEK_END) != 0) out->failed = true;
}

std::string row_label(const char* word, const BarcodeRow& row) {
  char text[64];
  if (row.first_line < row.last_line)
    std::snprintf(text, sizeof text, "%s %ld (%ld - %ld)", word, row.number, row.first_line,
                  row.last_line);
  else
    std::snprintf(text, sizeof text, "%s %ld ( %ld )", word, row.number, row.first_line);
  return text;
}

std::string registers_text(long registers) {
  char text[48];
  std::snprintf(text, sizeof text, "Program Registers Needed: %ld", registers);
  return text;
}

}  // namespace tarconv
