// The hex dump (HEXDUMP): the 256-byte blocks of a ZOR disk, or of one file on it, as hexadecimal
// and characters.
//
// The range is read in runs of up to 32 blocks and handed one block at a time to a block view.
// The command line's view writes the 16 lines to standard output and runs the paging prompt; the
// menu's screen viewer and block editor show the blocks through their Ui (Ui::dump_block), which
// may also step back. Lines look like this (offsets count from the start of the range):
//   000010: 48 45 4c 4c 4f 00 ff 20 31 32 33 34 35 36 37 38  HELLO.. 12345678
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/ui.h"

namespace zor {

inline constexpr uint32_t kDumpRunBlocks = 32;
inline constexpr int kDumpRowBytes = 16;
inline constexpr int kDumpRows = 16;  // per block

// One row: "%06lx:" with the row's offset in the range, " %02x" per byte, two blanks, and the
// bytes as characters (below 0x20 and from 0x80 up as "."). 73 characters while the offset has
// six digits; a larger offset widens the line rather than being cut.
std::string dump_line(const uint8_t* row, uint32_t offset);
// The 16 rows of a block whose first byte lies `offset` bytes into the range.
std::array<std::string, kDumpRows> dump_block_lines(const uint8_t* block, uint32_t offset);

// The blocks to dump: the first absolute block and the count.
struct DumpRange {
  uint32_t first = 0;
  uint32_t count = 0;
};
// A file's range. `start` counts from the file's first block (negative: not given, the first
// block); a count of 0, or one beyond the end of the file, runs to its end. Returns 0, or -22 when
// the start is not inside the file.
int file_dump_range(int32_t start, uint32_t count, uint32_t file_first, uint32_t file_blocks,
                    DumpRange* out);
// A disk's range. `start` is absolute (negative: block 0); a count of 0, or one beyond the end of
// the medium, runs to its end; a start beyond the end gives an empty range.
DumpRange disk_dump_range(int32_t start, uint32_t count, uint32_t total_blocks);

// One run in the run buffer.
struct DumpRun {
  uint8_t* data = nullptr;    // up to 32 blocks
  uint32_t blocks = 0;        // in the run
  uint32_t shown = 0;         // blocks of the range before the run
  uint32_t first_block = 0;   // absolute number of the run's first block
  uint32_t range_blocks = 0;  // blocks in the whole range
};
// Shows the blocks of `run` from its block `at` on through the view. Returns DUMP_NEXT after its
// last block, DUMP_PREV when the view steps back from its first block, DUMP_END, or a negative
// code.
int show_block(const DumpRun& run, uint32_t at);

// Reads the range run by run and shows it. Going back from a run's first block re-reads the run
// of up to 32 blocks that ends before it and shows its last block; going back from the range's
// first block shows it again. Returns 0 (also when the dump ends on an abort or the view's end
// key), a read or output error, or -41 when the abort state is set before the first block.
int dump_range(uint32_t first, uint32_t count);

// HEXDUMP: mounts g_run.drive (a whole-disk dump goes on when the disk is not ZOR-formatted or has
// a bad label), finds the file g_run.zor_name10 when one is named, works out the range from
// g_run.dump_start and g_run.dump_count, writes the heading and dumps. Returns what dump_range
// returns, or an error of the mount, the lookup or the range.
int hex_dump_command();

}  // namespace zor
