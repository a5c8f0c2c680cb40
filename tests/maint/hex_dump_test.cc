// The dump's lines, its ranges, and the runs a block view walks forwards and back.
#include "maint/hex_dump.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "support/scripted_ui.h"
#include "volume/block_device.h"
#include "volume/fake_drive.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

TEST(DumpLine, OffsetHexAndCharacters) {
  struct Case {
    std::string row;
    uint32_t offset;
    std::string line;
  } cases[] = {
      {std::string(16, 'A'), 0,
       "000000: 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41  AAAAAAAAAAAAAAAA"},
      {std::string("\x00\x1f\x7f\xff\x20\x7e\x80\x30HELLO, W", 16), 0x1230,
       "001230: 00 1f 7f ff 20 7e 80 30 48 45 4c 4c 4f 2c 20 57  ..\x7f. ~.0HELLO, W"},
      {std::string(16, '\0'), 0xabcdf0,
       "abcdf0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  ................"},
      // Past six digits the offset stays whole and the line grows by a column.
      {std::string(16, 'z'), 0x1000000,
       "1000000: 7a 7a 7a 7a 7a 7a 7a 7a 7a 7a 7a 7a 7a 7a 7a 7a  zzzzzzzzzzzzzzzz"},
  };
  for (const auto& c : cases) {
    std::string line = dump_line(reinterpret_cast<const uint8_t*>(c.row.data()), c.offset);
    EXPECT_EQ(line, c.line);
  }
  EXPECT_EQ(cases[0].line.size(), 73u);
}

TEST(DumpLine, BlockRowsCountFromTheBlocksOffset) {
  uint8_t block[256];
  for (int i = 0; i < 256; ++i) block[i] = static_cast<uint8_t>(i);
  auto lines = dump_block_lines(block, 3 * 256);
  EXPECT_EQ(lines[0].substr(0, 13), "000300: 00 01");
  EXPECT_EQ(lines[15], "0003f0: f0 f1 f2 f3 f4 f5 f6 f7 f8 f9 fa fb fc fd fe ff  ................");
}

TEST(DumpRange, FileAndDiskRanges) {
  // A file of 10 blocks at block 100.
  struct FileCase {
    int32_t start;
    uint32_t count;
    int result;
    uint32_t first, blocks;
  } files[] = {
      {-1, 0, 0, 100, 10},
      {0, 0, 0, 100, 10},
      {3, 2, 0, 103, 2},
      {3, 7, 0, 103, 7},
      {3, 8, 0, 103, 7},
      {9, 0, 0, 109, 1},
      {10, 0, ERR_DUMP_START, 0, 0},
      {11, 1, ERR_DUMP_START, 0, 0},
  };
  for (const auto& c : files) {
    DumpRange r;
    EXPECT_EQ(file_dump_range(c.start, c.count, 100, 10, &r), c.result)
        << c.start << "," << c.count;
    if (c.result == 0) {
      EXPECT_EQ(r.first, c.first) << c.start << "," << c.count;
      EXPECT_EQ(r.count, c.blocks) << c.start << "," << c.count;
    }
  }
  DumpRange empty;
  EXPECT_EQ(file_dump_range(-1, 0, 50, 0, &empty), 0);
  EXPECT_EQ(empty.count, 0u);

  // A disk of 1056 blocks.
  struct DiskCase {
    int32_t start;
    uint32_t count;
    uint32_t first, blocks;
  } disks[] = {
      {-1, 0, 0, 1056},   {0, 5, 0, 5},       {1000, 0, 1000, 56}, {1000, 100, 1000, 56},
      {1055, 1, 1055, 1}, {1056, 0, 1056, 0}, {5000, 3, 5000, 0},
  };
  for (const auto& c : disks) {
    DumpRange r = disk_dump_range(c.start, c.count, 1056);
    EXPECT_EQ(r.first, c.first) << c.start << "," << c.count;
    EXPECT_EQ(r.count, c.blocks) << c.start << "," << c.count;
  }
}

// A view that follows a script of steps and records what it was shown.
struct Seen {
  uint32_t index, block;
  uint8_t byte;  // the block's first byte: the test image holds each block's number there
  bool first, last;
  bool operator==(const Seen&) const = default;
};
std::vector<int> g_script;
std::vector<Seen> g_seen;

bool scripted_heading(void*, const std::string&) { return true; }
int scripted_block(void*, DumpBlock& b) {
  g_seen.push_back({b.index, b.block, b.data[0], b.first, b.last});
  if (g_seen.size() > g_script.size()) return DUMP_END;
  return g_script[g_seen.size() - 1];
}

TEST(DumpRuns, ViewStepsForwardAndBackAcrossRuns) {
  FakeDrive d(200, 256);
  for (uint32_t b = 0; b < 200; ++b) d.block(b)[0] = static_cast<uint8_t>(b);
  VolumeBuilder v(200, 4);
  std::copy(v.bytes.begin(), v.bytes.begin() + 256, d.image.begin());  // a label to mount
  ASSERT_EQ(mount_volume(0, HFS_ACCEPTED), 1);
  d.log.clear();
  ScriptedUi menu;  // polls for Esc go to the script, never to the terminal
  menu.set_dump_view(scripted_heading, scripted_block);

  // 70 blocks from block 10: runs of 32, 32 and 6.
  g_script.assign(31, DUMP_NEXT);                    // indexes 0..31
  g_script.push_back(DUMP_NEXT);                     // 31 -> 32: the second run
  g_script.push_back(DUMP_PREV);                     // 32 -> 31: back into the first run, re-read
  g_script.push_back(DUMP_PREV);                     // 31 -> 30 within the run
  g_script.resize(g_script.size() + 30, DUMP_PREV);  // down to index 0 ...
  g_script.push_back(DUMP_PREV);  // ... and back from the first block: shown again
  g_script.push_back(DUMP_END);
  g_seen.clear();
  EXPECT_EQ(dump_range(10, 70), 0);

  ASSERT_EQ(g_seen.size(), g_script.size());
  EXPECT_EQ(g_seen[0], (Seen{0, 10, 10, true, false}));
  EXPECT_EQ(g_seen[32], (Seen{32, 42, 42, false, false}));
  EXPECT_EQ(g_seen[33], (Seen{31, 41, 41, false, false}));
  EXPECT_EQ(g_seen[34], (Seen{30, 40, 40, false, false}));
  EXPECT_EQ(g_seen[g_seen.size() - 2], (Seen{0, 10, 10, true, false}));
  EXPECT_EQ(g_seen.back(), (Seen{0, 10, 10, true, false}));
  std::vector<FakeTransfer> reads = d.transfers('r');
  ASSERT_GE(reads.size(), 3u);
  EXPECT_EQ(reads[0], (FakeTransfer{'r', 10, 32}));
  EXPECT_EQ(reads[1], (FakeTransfer{'r', 42, 32}));
  EXPECT_EQ(reads[2], (FakeTransfer{'r', 10, 32}));
}

TEST(DumpRuns, LastBlockAndShortRun) {
  FakeDrive d(200, 512);
  for (uint32_t b = 0; b < 200; ++b) d.block(b)[0] = static_cast<uint8_t>(b);
  VolumeBuilder v(200, 4);
  std::copy(v.bytes.begin(), v.bytes.begin() + 256, d.image.begin());
  ASSERT_EQ(mount_volume(0, HFS_ACCEPTED), 1);
  ScriptedUi menu;
  menu.set_dump_view(scripted_heading, scripted_block);
  g_script.assign(40, DUMP_NEXT);
  g_seen.clear();
  EXPECT_EQ(dump_range(160, 35), 0);  // runs of 32 and 3; NEXT on the last block ends the dump
  ASSERT_EQ(g_seen.size(), 35u);
  EXPECT_EQ(g_seen[34], (Seen{34, 194, 194, false, true}));
}

}  // namespace

}  // namespace zor
