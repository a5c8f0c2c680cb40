// The space and directory figures of the status report.
#include "maint/status.h"

#include <gtest/gtest.h>

#include <random>

#include "core/run_options.h"
#include "volume/block_device.h"
#include "volume/fake_drive.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

constexpr uint32_t kTotal = 2464;  // 3.5" double-sided, 256-byte sectors
constexpr uint32_t kBase = 16;     // directory at 2, 14 blocks

// Each file is name, type, start block and length; want lists files, null_files, null_blocks,
// trailing_free and largest_free in that order.
struct StatsCase {
  const char* what;
  std::vector<TestFile> files;
  MediaStatistics want;
};

MediaStatistics stats_of(const VolumeBuilder& v) {
  FakeDrive d(static_cast<uint32_t>(v.bytes.size() / 256), 256);
  d.image = v.bytes;
  EXPECT_EQ(mount_volume(0, HFS_ACCEPTED), 1);
  MediaStatistics s;
  EXPECT_EQ(compute_statistics(&s), 0);
  return s;
}

TEST(Statistics, PurgedRunsAndFreeRoom) {
  // A hole is measured between live files, whatever length the purged entries give: A ends at 26
  // and B starts at 40, so 14 blocks are null though P and Q list only 7. In the unordered case A
  // gives 100 - 16 = 84, B at 50 lies below A's end at 110 and adds nothing, and C gives 300 - 110
  // = 190.
  const StatsCase cases[] = {
      {"fresh directory", {}, {0, 0, 0, kTotal - kBase, kTotal - kBase}},
      {"files back to back",
       {{"A", TYPE_NORIX, 16, 10}, {"B", TYPE_BDAT, 26, 5}},
       {2, 0, 0, kTotal - 31, kTotal - 31}},
      {"room before the first file is null but no hole",
       {{"A", TYPE_NORIX, 20, 5}},
       {1, 0, 4, kTotal - 25, kTotal - 25}},
      {"room between files without a purged entry counts as used",
       {{"A", TYPE_NORIX, 16, 5}, {"B", TYPE_NORIX, 30, 5}},
       {2, 0, 0, kTotal - 35, kTotal - 35}},
      {"hole behind a purged entry, measured from the end of the file before it",
       {{"A", TYPE_NORIX, 16, 10},
        {"P", TYPE_NULL, 26, 5},
        {"Q", TYPE_NULL, 31, 2},
        {"B", TYPE_NORIX, 40, 2}},
       {2, 2, 14, kTotal - 42, kTotal - 42}},
      {"purged run at the front is a hole from the directory on",
       {{"P", TYPE_NULL, 16, 4}, {"A", TYPE_NORIX, 2000, 2}},
       {1, 1, 1984, kTotal - 2002, 1984}},
      {"purged entries after the last file lie in the trailing room, stale length ignored",
       {{"A", TYPE_NORIX, 16, 10}, {"P", TYPE_NULL, 26, 500}},
       {1, 1, 0, kTotal - 26, kTotal - 26}},
      {"extent past the end of the volume", {{"A", TYPE_NORIX, 16, 0xFFFFFFFF}}, {1, 0, 0, 0, 0}},
      {"unordered extents are not counted twice",
       {{"A", TYPE_NORIX, 100, 10},
        {"P", TYPE_NULL, 0, 0},
        {"B", TYPE_NORIX, 50, 10},
        {"P", TYPE_NULL, 0, 0},
        {"C", TYPE_NORIX, 300, 10}},
       {3, 2, 84 + 190, kTotal - 310, kTotal - 310}},
  };
  for (const auto& c : cases) {
    VolumeBuilder v(kTotal, 14);
    for (const auto& f : c.files) v.add(f);
    MediaStatistics s = stats_of(v);
    EXPECT_EQ(s.files, c.want.files) << c.what;
    EXPECT_EQ(s.null_files, c.want.null_files) << c.what;
    EXPECT_EQ(s.null_blocks, c.want.null_blocks) << c.what;
    EXPECT_EQ(s.trailing_free, c.want.trailing_free) << c.what;
    EXPECT_EQ(s.largest_free, c.want.largest_free) << c.what;
  }
}

TEST(Statistics, WalkEndsAtNulNamesButNotAt0xFFNames) {
  VolumeBuilder v(kTotal, 14);
  v.append("A", 2).append("B", 2).append("C", 2);
  v.entry(1)[0] = 0xFF;
  EXPECT_EQ(stats_of(v).files, 3);
  // NUL ends the walk at entry 1, so B and C drop out though their entries remain, and used room
  // ends after A at 16 + 2 = 18.
  v.entry(1)[0] = 0x00;
  MediaStatistics s = stats_of(v);
  EXPECT_EQ(s.files, 1);
  EXPECT_EQ(s.trailing_free, kTotal - 18);
}

TEST(Statistics, FullDirectoryWalksEveryBlock) {
  VolumeBuilder v(kTotal, 2);
  // Two blocks of eight entries are filled, leaving no end marker to stop at. Data starts at block
  // 2 + 2 = 4 and takes 16 * 3 = 48 blocks.
  for (int i = 0; i < 16; ++i) v.append("F" + std::to_string(i), 3);
  MediaStatistics s = stats_of(v);
  EXPECT_EQ(s.files, 16);
  EXPECT_EQ(s.trailing_free, kTotal - 4 - 48);
}

TEST(Statistics, ReadErrorComesBack) {
  VolumeBuilder v(kTotal, 14);
  FakeDrive d(kTotal, 256);
  d.image = v.bytes;
  ASSERT_EQ(mount_volume(0, HFS_ACCEPTED), 1);
  // Transfers are numbered from 0, so the log size after the mount picks the next one, the first
  // that compute_statistics makes.
  d.fail_at = static_cast<int>(d.log.size());
  d.fail_code = -4;
  MediaStatistics s;
  EXPECT_EQ(compute_statistics(&s), -4);
}

// Whatever the directory holds, the figures describe disjoint parts of the volume.
TEST(Statistics, RandomDirectoriesKeepTheAccountsBalanced) {
  // The fixed seed repeats the same directories on each run.
  std::mt19937 gen(7);
  auto rng = [&gen] { return static_cast<uint32_t>(gen()); };
  for (int round = 0; round < 300; ++round) {
    VolumeBuilder v(kTotal, 4);
    for (int i = 0; i < 32; ++i) {
      // About a third of the starts and a quarter of the lengths span all 32 bits, so extents can
      // pass the end of the volume or overflow when added.
      uint32_t start = rng() % 3 == 0 ? rng() : rng() % kTotal;
      uint32_t length = rng() % 4 == 0 ? rng() : rng() % 200;
      uint16_t type = rng() % 3 == 0 ? TYPE_NULL : TYPE_NORIX;
      v.add({"F", type, start, length});
    }
    MediaStatistics s = stats_of(v);
    // Directory blocks 2 to 5 leave data from block 6 on; the 64-bit sum cannot wrap and hide an
    // excess.
    ASSERT_LE(uint64_t{s.null_blocks} + s.trailing_free, kTotal - 6u) << round;
    ASSERT_GE(s.largest_free, s.trailing_free) << round;
    // null_blocks sums the separate holes, so no single hole can exceed it.
    ASSERT_LE(s.largest_free, std::max(s.null_blocks, s.trailing_free)) << round;
  }
}

}  // namespace

}  // namespace zor
