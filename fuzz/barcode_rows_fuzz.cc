// The barcode row cutter on any program bytes, fed in pieces: every row is within its size, rows
// come numbered in order, and no more program bytes go into rows than were given.
#include <algorithm>
#include <cstdint>

#include "fuzz_support.h"
#include "tarconv/barcode_rows.h"

namespace {

struct Seen {
  long rows = 0;
  long bytes = 0;
};

void take_row(void* context, const tarconv::BarcodeRow& row) {
  auto* seen = static_cast<Seen*>(context);
  if (row.length < tarconv::ROW_HEAD_BYTES || row.length > tarconv::ROW_MAX_BYTES) __builtin_trap();
  if (row.number != ++seen->rows) __builtin_trap();
  seen->bytes += row.length - tarconv::ROW_HEAD_BYTES;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  int piece = 1 + data[0] % 40;
  tarconv::RowCutter cutter;
  tarconv::start_rows(&cutter);
  Seen seen;
  std::size_t at = 1;
  while (at < size && !cutter.done) {
    int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(piece), size - at));
    int used = tarconv::cut_rows(&cutter, data + at, n, take_row, &seen);
    if (used < 0 || used > n) __builtin_trap();
    at += static_cast<std::size_t>(used);
    if (used < n && !cutter.done) __builtin_trap();
  }
  tarconv::finish_rows(&cutter, take_row, &seen);
  if (seen.bytes > static_cast<long>(size - 1)) __builtin_trap();
  return 0;
}
