// Cutting a program into barcode rows. A row is a 3-byte head and up to 13 program bytes:
//   byte 0  running checksum (end-around carry) over everything but the checksum bytes
//   byte 1  0x10 + ((row number - 1) mod 16)
//   byte 2  leading count (high nibble): bytes at the start that continue an instruction begun
//           in an earlier row; trailing count (low nibble): bytes at the end that begin (or
//           continue) an instruction finished in a later row
// Rows fall at every 13th program byte wherever the instructions begin and end. A row with a
// trailing count is held back until the next row is formed, because its count and checksum
// are settled only when that row shows the instruction (or the number) really goes on.
#pragma once

#include <cstdint>

#include "tarconv/instruction_table.h"
#include "tarconv/program_reader.h"

namespace tarconv {

inline constexpr int ROW_HEAD_BYTES = 3;
inline constexpr int ROW_PROGRAM_BYTES = 13;
inline constexpr int ROW_MAX_BYTES = ROW_HEAD_BYTES + ROW_PROGRAM_BYTES;

// The largest program; bytes beyond it (a RAW file without END) are not cut into rows. It also
// bounds every number the outputs reserve room for (register count, page numbers).
inline constexpr long BARCODE_MAX_PROGRAM_BYTES = MAX_PROGRAM_BYTES;
inline constexpr long BARCODE_MAX_ROWS =
    (BARCODE_MAX_PROGRAM_BYTES + ROW_PROGRAM_BYTES - 1) / ROW_PROGRAM_BYTES;

struct BarcodeRow {
  uint8_t bytes[ROW_MAX_BYTES] = {};
  int length = 0;       // head and program bytes
  long number = 0;      // from 1
  long first_line = 0;  // program lines it holds, counted as the de-compiler counts them
  long last_line = 0;
};

// Where finished rows go, in order.
using RowOutput = void (*)(void* context, const BarcodeRow& row);

struct RowCutter {
  InstructionWalk walk;
  long line = 0;             // the line of the last instruction (or number) begun
  bool number_open = false;  // the last byte was a number byte: the number may go on
  uint8_t checksum = 0;
  long rows = 0;           // rows begun
  long program_bytes = 0;  // program bytes put into rows
  bool done = false;       // END completed, or the largest program reached

  BarcodeRow row;            // the row being filled; length 0 before its first byte
  bool continuing = false;   // the row began inside an instruction (or number) still going on
  int leading = 0;           // bytes of that instruction in this row
  int unit_bytes = 0;        // bytes in this row of the instruction (or number) in progress
  bool first_known = false;  // row.first_line is settled

  BarcodeRow held;  // a full row whose successor decides its trailing count
  bool holding = false;
  int held_trailing = 0;
};

void start_rows(RowCutter* c);

// Cuts bytes[0..n) into rows, handing each finished row to `out`. Returns how many bytes were
// used: fewer than n once the END is completed (its third byte is the last one used) or the
// largest program is reached; c->done tells which.
int cut_rows(RowCutter* c, const uint8_t* bytes, int n, RowOutput out, void* context);

// The end of the input: the row being filled and any held row go out as they stand.
void finish_rows(RowCutter* c, RowOutput out, void* context);

// s + b with end-around carry: a sum of 256 or more wraps to sum - 255.
uint8_t end_around_add(uint8_t s, uint8_t b);

// The registers a program of `bytes` bytes needs: 7 bytes each, rounded up.
inline long registers_needed(long bytes) { return (bytes + 6) / 7; }

}  // namespace tarconv
