// The hex dump.
//
//   lines    dump_line, dump_block_lines
//   ranges   file_dump_range, disk_dump_range
//   views    the command line's lines, or the Ui's own view (the menu's)
//   runs     show_block, dump_range
//   command  hex_dump_command
#include "maint/hex_dump.h"

#include <algorithm>
#include <cstdio>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "maint/command_volume.h"
#include "volume/block_device.h"
#include "volume/directory.h"
#include "volume/volume_info.h"
#include "volume/zor_format.h"

namespace zor {

// ---------------------------------------------------------------------------------------------
// Lines

std::string dump_line(const uint8_t* row, uint32_t offset) {
  char offset_text[16];
  std::snprintf(offset_text, sizeof offset_text, "%06lx:", static_cast<unsigned long>(offset));
  std::string line(offset_text);
  static const char kHex[] = "0123456789abcdef";
  for (int i = 0; i < kDumpRowBytes; ++i) {
    line += ' ';
    line += kHex[row[i] >> 4];
    line += kHex[row[i] & 15];
  }
  line += "  ";
  for (int i = 0; i < kDumpRowBytes; ++i)
    line += row[i] < 0x20 || row[i] >= 0x80 ? '.' : static_cast<char>(row[i]);
  return line;
}

std::array<std::string, kDumpRows> dump_block_lines(const uint8_t* block, uint32_t offset) {
  std::array<std::string, kDumpRows> lines;
  for (int r = 0; r < kDumpRows; ++r)
    lines[r] =
        dump_line(block + r * kDumpRowBytes, offset + static_cast<uint32_t>(r * kDumpRowBytes));
  return lines;
}

// ---------------------------------------------------------------------------------------------
// Ranges

int file_dump_range(int32_t start, uint32_t count, uint32_t file_first, uint32_t file_blocks,
                    DumpRange* out) {
  uint32_t from = 0;
  if (start >= 0) {
    if (static_cast<uint32_t>(start) >= file_blocks) return ERR_DUMP_START;
    from = static_cast<uint32_t>(start);
  }
  uint32_t rest = file_blocks - from;
  out->first = file_first + from;
  out->count = count > 0 && count <= rest ? count : rest;
  return 0;
}

DumpRange disk_dump_range(int32_t start, uint32_t count, uint32_t total_blocks) {
  DumpRange range;
  range.first = start >= 0 ? static_cast<uint32_t>(start) : 0;
  uint32_t rest = range.first < total_blocks ? total_blocks - range.first : 0;
  // A count beyond the medium is cut as a file's is, so every block that exists is shown.
  range.count = count > 0 && count <= rest ? count : rest;
  return range;
}

// ---------------------------------------------------------------------------------------------
// Views

namespace {

bool command_line_heading(const std::string& text) { return show_line(text, LINE_RESULT); }

// The 16 lines on standard output, then the paging prompt (it waits only under PAUSE).
int command_line_block(DumpBlock& b) {
  for (const std::string& line : dump_block_lines(b.data, b.index * kBlockBytes))
    if (!show_line(line, LINE_RESULT)) return ERR_OUTPUT_DEVICE;
  prompt_press_any_key();
  return g_abort ? DUMP_END : DUMP_NEXT;
}

// The heading and a block through the Ui in charge, or as result lines where it leaves them.
bool view_heading(const std::string& text) {
  const Ui& u = ui();
  return u.dump_heading ? u.dump_heading(u.self, text) : command_line_heading(text);
}

int view_block(DumpBlock& b) {
  const Ui& u = ui();
  return u.dump_block ? u.dump_block(u.self, b) : command_line_block(b);
}

// The run buffer: 32 blocks, allocated once.
uint8_t g_run_buffer[kDumpRunBlocks * kBlockBytes];

}  // namespace

// ---------------------------------------------------------------------------------------------
// Runs

int show_block(const DumpRun& run, uint32_t at) {
  while (at < run.blocks) {
    DumpBlock b;
    b.data = run.data + static_cast<std::size_t>(at) * kBlockBytes;
    b.block = run.first_block + at;
    b.index = run.shown + at;
    b.first = b.index == 0;
    b.last = b.index + 1 == run.range_blocks;
    int step = view_block(b);
    if (step < 0 || step == DUMP_END) return step;
    if (step == DUMP_PREV) {
      if (at == 0) return DUMP_PREV;
      --at;
    } else {
      ++at;
    }
  }
  return DUMP_NEXT;
}

int dump_range(uint32_t first, uint32_t count) {
  uint32_t run_start = 0;  // blocks of the range before the run
  uint32_t run_blocks = std::min(count, kDumpRunBlocks);
  uint32_t at = 0;
  bool first_run = true;
  while (run_start < count) {
    int r = read_blocks(mounted_volume().volume.drive, first + run_start, run_blocks, g_run_buffer);
    if (r < 0) return r;
    // Once per run: Esc typed during a long dump stops it between runs.
    if (poll_abort()) return first_run ? ERR_ABORTED : 0;
    first_run = false;
    DumpRun run{g_run_buffer, run_blocks, run_start, first + run_start, count};
    int step = show_block(run, at);
    if (step < 0) return step;
    if (step == DUMP_END) return 0;
    if (step == DUMP_NEXT) {
      run_start += run_blocks;
      run_blocks = std::min(count - run_start, kDumpRunBlocks);
      at = 0;
    } else if (run_start == 0) {
      at = 0;  // back from the first block of the range: show it again
    } else {
      run_blocks = std::min(run_start, kDumpRunBlocks);
      run_start -= run_blocks;
      at = run_blocks - 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Command

int hex_dump_command() {
  const bool whole_disk = !g_run.zor_name_given;
  // The blocks of any disk can be dumped, ZOR-formatted or not.
  int r = open_command_volume(whole_disk);
  if (r < 0) return r;

  DumpRange range;
  std::string heading;
  if (whole_disk) {
    range =
        disk_dump_range(g_run.dump_start, g_run.dump_count, mounted_volume().volume.total_blocks);
    heading = g_run.command_line ? "** Hexdump of ZOR disk in drive: " + g_run.drive_text + " **\n"
                                 : "[ZOR disk in drive " + g_run.drive_text + "]";
  } else {
    FoundEntry found;
    r = find_name(g_run.zor_name10, &found);
    if (r < 0) return r;
    r = file_dump_range(g_run.dump_start, g_run.dump_count, found.entry.start, found.entry.length,
                        &range);
    if (r < 0) return r;
    heading = g_run.command_line
                  ? "** Hexdump of ZOR file: " + g_run.zor_name + " in drive " + g_run.drive_text +
                        " **\n"
                  : "[ZOR file " + g_run.zor_name + " in drive " + g_run.drive_text + "]";
  }
  // On the command line the heading's own line feed leaves an empty line before the dump.
  if (!view_heading(heading)) return ERR_OUTPUT_DEVICE;
  return dump_range(range.first, range.count);
}

}  // namespace zor
