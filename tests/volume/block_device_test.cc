// The block device layer on an in-memory drive: transfers at every sector size, the directory
// cache, and the mount's checks in their order.
#include "volume/block_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "core/error_codes.h"
#include "core/run_options.h"
#include "volume/fake_drive.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

// 64 blocks are 16384 bytes, a whole number of sectors at each size used with it, up to 2048 bytes
// (8 blocks).
constexpr uint32_t kTotal = 64;

// Every byte of the medium tells its block and offset, so a misplaced block shows.
void fill_pattern(FakeDrive& d) {
  // Block 1 starts with 7, block 2 with 14 and so on, modulo 256. As 7 is odd, no two of the 64
  // blocks start with the same value.
  for (std::size_t i = 0; i < d.image.size(); ++i)
    d.image[i] = static_cast<uint8_t>((i / 256) * 7 + (i % 256));
}

// Opens the fake medium without a label check, as a mount would before reading block 0, with
// the directory at `dir_start`, `dir_blocks` long.
void open_fake(FakeDrive& d, uint16_t dir_start = 0, uint16_t dir_blocks = 0) {
  // The geometry is copied first, so the drive number and directory range set here change only the
  // mounted record and not the fake's own geometry.
  VolumeInfo volume = d.geometry;
  volume.drive = 0;
  volume.dir_start = dir_start;
  volume.dir_blocks = dir_blocks;
  reset_mounted_volume(volume);
}

// The parameter is the sector size in bytes; the block stays at 256 bytes throughout.
class Transfers : public ::testing::TestWithParam<uint16_t> {};

TEST_P(Transfers, ReadAnyRangeWhateverTheSectorSize) {
  FakeDrive d(kTotal, GetParam());
  fill_pattern(d);
  open_fake(d);
  std::vector<uint8_t> buf(kTotal * 256);
  // The starts and lengths cover each alignment. With 2048-byte sectors, 13 blocks from block 7
  // take the end of sector 0, all of sector 1 and half of sector 2.
  for (uint32_t block = 0; block < 20; ++block)
    for (uint32_t count = 1; count <= 13; ++count) {
      // Refilling before each read keeps bytes of an earlier range from passing as a result, and
      // sets the sentinel that the last check looks for just behind the blocks asked for.
      std::fill(buf.begin(), buf.end(), 0xEE);
      ASSERT_EQ(read_blocks(0, block, count, buf.data()), 0) << block << "+" << count;
      ASSERT_EQ(std::memcmp(buf.data(), d.block(block), count * 256), 0) << block << "+" << count;
      ASSERT_EQ(buf[count * 256], 0xEE) << "wrote past the caller's blocks";
    }
}

TEST_P(Transfers, WriteAnyRangeKeepsTheNeighbours) {
  for (uint32_t block = 0; block < 10; ++block)
    for (uint32_t count = 1; count <= 9; ++count) {
      // Each range gets a fresh drive, so the expected image is always the plain pattern with one
      // range changed.
      FakeDrive d(kTotal, GetParam());
      fill_pattern(d);
      std::vector<uint8_t> before = d.image;
      open_fake(d);
      std::vector<uint8_t> data(count * 256, 0xA5);
      ASSERT_EQ(write_blocks(0, block, count, data.data()), 0);
      // The whole medium is compared, not just the written range. A sector that is only partly
      // covered must go back with its other blocks as they were, and any slip there shows up here.
      std::vector<uint8_t> want = before;
      std::memset(want.data() + block * 256, 0xA5, count * 256);
      ASSERT_EQ(d.image, want) << block << "+" << count;
    }
}

INSTANTIATE_TEST_SUITE_P(SectorSizes, Transfers, ::testing::Values(256, 512, 1024, 2048));

TEST(BlockTransfers, UnalignedRunOnKilobyteSectorsSplitsIntoPartialWholeAndPartial) {
  FakeDrive d(kTotal, 1024);
  open_fake(d);
  uint8_t buf[6 * 256];
  // Blocks 3..8: the last block of sector 0, sector 1 whole, the first block of sector 2.
  ASSERT_EQ(read_blocks(0, 3, 6, buf), 0);
  // A log item holds the direction, the first sector and the length in 256-byte blocks, not in
  // sectors. A partly wanted sector is still read whole, hence 4 blocks for each 1024-byte sector.
  std::vector<FakeTransfer> want{{'r', 0, 4}, {'r', 1, 4}, {'r', 2, 4}};
  EXPECT_EQ(d.log, want);
  // Blocks 3..7 end on a sector boundary: no trailing partial.
  d.log.clear();
  ASSERT_EQ(read_blocks(0, 3, 5, buf), 0);
  want = {{'r', 0, 4}, {'r', 1, 4}};
  EXPECT_EQ(d.log, want);
  // Two blocks inside one sector: one read.
  d.log.clear();
  ASSERT_EQ(read_blocks(0, 5, 2, buf), 0);
  want = {{'r', 1, 4}};
  EXPECT_EQ(d.log, want);
}

TEST(BlockTransfers, WholeSectorsGoInOneDriverCall) {
  FakeDrive d(kTotal, 512);
  open_fake(d);
  std::vector<uint8_t> buf(32 * 256);
  ASSERT_EQ(read_blocks(0, 4, 32, buf.data()), 0);
  ASSERT_EQ(write_blocks(0, 4, 32, buf.data()), 0);
  // Block 4 is sector 2 with 512-byte sectors, and the 32 blocks (16 sectors) move as a single
  // transfer in each direction.
  std::vector<FakeTransfer> want{{'r', 2, 32}, {'w', 2, 32}};
  EXPECT_EQ(d.log, want);
}

TEST(BlockTransfers, RangeOffTheVolumeMovesNothing) {
  FakeDrive d(kTotal, 256);
  open_fake(d);
  uint8_t buf[4 * 256];
  // The last two cases guard against wrapping: 1 + UINT32_MAX is 0 and UINT32_MAX + 2 is 1 in 32
  // bits, so a check on the plain sum would take both for ranges inside the volume.
  struct Case {
    uint32_t block, count;
  } cases[] = {{kTotal, 1},     {kTotal + 5, 1}, {kTotal - 1, 2},
               {kTotal - 3, 4}, {1, UINT32_MAX}, {UINT32_MAX, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(read_blocks(0, c.block, c.count, buf), ERR_OUT_OF_RANGE) << c.block << "+" << c.count;
    EXPECT_EQ(write_blocks(0, c.block, c.count, buf), ERR_OUT_OF_RANGE)
        << c.block << "+" << c.count;
  }
  // The range is checked before the drive is touched, so a refused request leaves no partial
  // transfer behind.
  EXPECT_TRUE(d.log.empty());
  // Block 63 is the last valid one, which pins the limit from the inside.
  EXPECT_EQ(read_blocks(0, kTotal - 1, 1, buf), 0);
}

TEST(BlockTransfers, DriverFaultsComeBackAndShortTransfersAreErrors) {
  FakeDrive d(kTotal, 1024);
  open_fake(d);
  uint8_t buf[8 * 256] = {};
  // fail_at and short_at are positions in the drive's log, counted from 0, and -1 switches the
  // fault off. Setting one to log.size() aims it at the next transfer.
  d.fail_at = 0;
  d.fail_code = ERR_NO_DISK;
  EXPECT_EQ(read_blocks(0, 0, 8, buf), ERR_NO_DISK);
  d.fail_at = -1;
  d.short_at = static_cast<int>(d.log.size());
  // A short transfer brings no error code from the driver, so the layer supplies its own: ERR_READ
  // for a read and ERR_WRITE for a write.
  EXPECT_EQ(read_blocks(0, 0, 8, buf), ERR_READ);
  d.short_at = static_cast<int>(d.log.size());
  EXPECT_EQ(write_blocks(0, 0, 8, buf), ERR_WRITE);
}

TEST(BlockTransfers, PartialSectorIsNeverWrittenAfterItsReadFailed) {
  FakeDrive d(kTotal, 1024);
  open_fake(d);
  uint8_t buf[8 * 256] = {};
  d.fail_at = 0;
  d.fail_code = ERR_NO_DISK;
  // Blocks 1 and 2 cover only part of sector 0, so the sector must be read before it is written. A
  // failure of that read comes back as ERR_READ, not as the driver's ERR_NO_DISK.
  EXPECT_EQ(write_blocks(0, 1, 2, buf), ERR_READ);
  EXPECT_TRUE(d.transfers('w').empty());
  // Whole sector written, then the trailing partial's read fails: that sector stays untouched.
  d.fail_at = static_cast<int>(d.log.size()) + 1;
  EXPECT_EQ(write_blocks(0, 4, 6, buf), ERR_READ);
  std::vector<FakeTransfer> want{{'w', 1, 4}};
  EXPECT_EQ(d.transfers('w'), want);
}

// ---------------------------------------------------------------------------------------------
// Directory cache

TEST(DirectoryCache, ReadsEachGroupOnceAndServesItsBlocksFromMemory) {
  FakeDrive d(kTotal, 512);
  fill_pattern(d);
  // Groups are four blocks aligned on the volume, not on the directory, so the first group also
  // takes in blocks 0 and 1. On 512-byte sectors group 4 begins at sector 2.
  open_fake(d, 2, 14);  // blocks 2..15: groups 0, 4, 8, 12
  uint8_t buf[256];
  for (int i = 0; i < 14; ++i) {
    ASSERT_EQ(read_dir_block(buf, i), 0);
    ASSERT_EQ(std::memcmp(buf, d.block(2 + static_cast<uint32_t>(i)), 256), 0) << i;
  }
  // Going back to entries 13 and 12 (blocks 15 and 14) stays within group 12, the last one loaded,
  // so the log must not grow.
  for (int i = 13; i >= 12; --i) ASSERT_EQ(read_dir_block(buf, i), 0);
  std::vector<FakeTransfer> want{{'r', 0, 4}, {'r', 2, 4}, {'r', 4, 4}, {'r', 6, 4}};
  EXPECT_EQ(d.log, want);
  // Both ends are checked: the 14 directory blocks are numbered 0..13, and a negative index is
  // refused as well.
  EXPECT_EQ(read_dir_block(buf, 14), ERR_OUT_OF_RANGE);
  EXPECT_EQ(read_dir_block(buf, -1), ERR_OUT_OF_RANGE);
}

TEST(DirectoryCache, PlainBlockWriteOverADirectoryGroupIsSeenByTheNextRead) {
  // One block is a whole sector at 256 bytes but a quarter of one at 1024, so the cache is tested
  // behind both a direct write and a read-and-rewrite of the sector.
  for (int sector : {256, 1024}) {
    FakeDrive d(kTotal, static_cast<uint16_t>(sector));
    fill_pattern(d);
    open_fake(d, 2, 6);
    uint8_t buf[256];
    ASSERT_EQ(read_dir_block(buf, 1), 0);  // caches group 0..3
    uint8_t edited[256];
    std::memset(edited, 0x5A, sizeof edited);
    ASSERT_EQ(write_blocks(0, 3, 1, edited), 0);  // directory block 1, written as a plain block
    ASSERT_EQ(read_dir_block(buf, 1), 0);
    EXPECT_EQ(std::memcmp(buf, edited, 256), 0) << sector;
  }
}

// With sectors larger than a block, the cached group of four blocks is written back as a unit.
// Directory block 4 is volume block 6, so blocks 4..7 go out, which are sectors 2 and 3.
TEST(DirectoryCache, WriteOnLargerSectorsRewritesExactlyItsGroup) {
  FakeDrive d(kTotal, 512);
  fill_pattern(d);
  std::vector<uint8_t> before = d.image;
  open_fake(d, 2, 14);
  uint8_t buf[256];
  ASSERT_EQ(read_dir_block(buf, 4), 0);  // block 6, group 4
  std::memset(buf, 0x5A, 32);
  // Clearing the log leaves out the read that filled the cache, so what follows counts only the
  // write.
  d.log.clear();
  ASSERT_EQ(write_dir_block(buf, 4), 0);
  std::vector<FakeTransfer> want{{'w', 2, 4}};
  EXPECT_EQ(d.log, want);
  std::vector<uint8_t> expected = before;
  // Only the first 32 bytes of block 6, one entry, were changed; blocks 4, 5 and 7 are rewritten
  // with what they held.
  std::memset(expected.data() + 6 * 256, 0x5A, 32);
  EXPECT_EQ(d.image, expected);
  // The cached group sees the new entry without a medium access.
  uint8_t again[256];
  ASSERT_EQ(read_dir_block(again, 4), 0);
  EXPECT_EQ(std::memcmp(again, buf, 256), 0);
  EXPECT_EQ(d.log.size(), 1u);
}

TEST(DirectoryCache, WriteOfAnUncachedGroupReadsItFirst) {
  FakeDrive d(kTotal, 1024);
  fill_pattern(d);
  std::vector<uint8_t> before = d.image;
  open_fake(d, 2, 14);
  uint8_t buf[256];
  std::memset(buf, 0x11, sizeof buf);
  // The caller supplies block 9 alone, yet sector 2 also holds blocks 8, 10 and 11. Without the
  // read first, the write would put wrong data over them.
  ASSERT_EQ(write_dir_block(buf, 7), 0);  // block 9, group 8 = sector 2
  std::vector<FakeTransfer> want{{'r', 2, 4}, {'w', 2, 4}};
  EXPECT_EQ(d.log, want);
  std::vector<uint8_t> expected = before;
  std::memset(expected.data() + 9 * 256, 0x11, 256);
  EXPECT_EQ(d.image, expected);
}

TEST(DirectoryCache, WriteOnSmallSectorsWritesTheBlockAloneAndKeepsTheCacheTrue) {
  FakeDrive d(kTotal, 256);
  open_fake(d, 2, 14);
  uint8_t buf[256];
  ASSERT_EQ(read_dir_block(buf, 1), 0);
  std::memset(buf, 0x77, sizeof buf);
  d.log.clear();
  ASSERT_EQ(write_dir_block(buf, 1), 0);
  // A block fills a 256-byte sector, so block 3 goes out by itself and its group is not rewritten.
  std::vector<FakeTransfer> want{{'w', 3, 1}};
  EXPECT_EQ(d.log, want);
  uint8_t again[256];
  ASSERT_EQ(read_dir_block(again, 1), 0);
  EXPECT_EQ(again[0], 0x77);
  // The log still holds just the write, so the new bytes came from the cache, which the write must
  // have updated.
  EXPECT_EQ(d.log.size(), 1u);
}

TEST(DirectoryCache, FailedGroupReadLeavesNothingCached) {
  FakeDrive d(kTotal, 512);
  open_fake(d, 2, 2);
  uint8_t buf[256];
  // Only the first transfer fails. The second call must go back to the drive, giving two log
  // items; a group marked as cached before its read succeeded would return stale bytes with no
  // error.
  d.fail_at = 0;
  EXPECT_EQ(read_dir_block(buf, 0), ERR_READ);
  EXPECT_EQ(read_dir_block(buf, 0), 0);
  EXPECT_EQ(d.log.size(), 2u);
}

TEST(DirectoryCache, LastGroupOfAnOddSizedVolumeStopsAtItsEnd) {
  FakeDrive d(18, 256);
  open_fake(d, 14, 4);  // blocks 14..17; group 16 holds only two blocks
  uint8_t buf[256];
  ASSERT_EQ(read_dir_block(buf, 3), 0);
  ASSERT_EQ(write_dir_block(buf, 3), 0);
  // Directory block 3 is block 17. Its group would be 16..19, but the volume ends after 17, so the
  // read is cut to two blocks instead of failing as out of range.
  std::vector<FakeTransfer> want{{'r', 16, 2}, {'w', 17, 1}};
  EXPECT_EQ(d.log, want);
}

TEST(DirectoryCache, DirectoryRunningOffTheVolumeIsOutOfRange) {
  FakeDrive d(kTotal, 256);
  // The directory claims blocks 62..66 of a 64-block volume. Entries 0 and 1 can be reached; entry
  // 2 is within the claimed length but would be block 64, so the volume's end is checked too.
  open_fake(d, kTotal - 2, 5);
  uint8_t buf[256];
  EXPECT_EQ(read_dir_block(buf, 1), 0);
  EXPECT_EQ(read_dir_block(buf, 2), ERR_OUT_OF_RANGE);
  EXPECT_EQ(write_dir_block(buf, 4), ERR_OUT_OF_RANGE);
}

// ---------------------------------------------------------------------------------------------
// Mount

class Mount : public ::testing::Test {
 protected:
  // Run options are shared state, so they are reset both before and after each test to keep one
  // from influencing the next.
  void SetUp() override { reset_run_options(); }
  void TearDown() override { reset_run_options(); }
};

TEST_F(Mount, GoodVolumeFillsTheRecordsAndEmptiesTheCache) {
  FakeDrive d(2464, 512);
  VolumeBuilder v(2464, 14, "MYDISK");
  d.image = v.bytes;
  ASSERT_EQ(mount_volume(0, HFS_ACCEPTED), 1);
  EXPECT_STREQ(mounted_volume().label, "MYDISK");
  EXPECT_EQ(mounted_volume().hfs, 0);
  EXPECT_EQ(mounted_volume().volume.dir_start, 2);
  EXPECT_EQ(mounted_volume().volume.dir_blocks, 14);
  // `stored` is the drive's copy of the geometry, which a successful mount updates along with the
  // mounted record.
  EXPECT_EQ(d.stored.total_blocks, 2464u);
  EXPECT_EQ(d.stored.dir_blocks, 14);

  uint8_t buf[256];
  ASSERT_EQ(read_dir_block(buf, 0), 0);
  std::size_t reads = d.log.size();
  ASSERT_EQ(mount_volume(0, HFS_ACCEPTED), 1);
  ASSERT_EQ(read_dir_block(buf, 0), 0);
  // A mount must drop the cached directory even for the same drive, as the disk in it may have
  // changed. Were the cache kept, the count would grow by two instead of three.
  EXPECT_EQ(d.log.size(), reads + 3) << "label, block 37, then the directory group again";
}

TEST_F(Mount, ChecksInOrder) {
  struct Case {
    const char* what;
    void (*damage)(VolumeBuilder&);
    int want;
  } cases[] = {
      {"identifier byte 0", [](VolumeBuilder& v) { v.block(0)[0] = 0x81; }, ERR_NOT_ZOR},
      {"identifier byte 1", [](VolumeBuilder& v) { v.block(0)[1] = 0x01; }, ERR_NOT_ZOR},
      {"NUL in the label", [](VolumeBuilder& v) { v.block(0)[4] = 0x00; }, ERR_BAD_LABEL},
      {"byte 128 in the label", [](VolumeBuilder& v) { v.block(0)[7] = 0x80; }, ERR_BAD_LABEL},
      {"bad identifier wins over a bad label",
       [](VolumeBuilder& v) {
         // Both faults are present, so the result shows which check runs first.
         v.block(0)[1] = 1;
         v.block(0)[4] = 0;
       },
       ERR_NOT_ZOR},
      {"directory start = total", [](VolumeBuilder& v) { put_be32(v.block(0), 8, 1056); },
       ERR_NOT_ZOR},
      {"directory start = total - 1", [](VolumeBuilder& v) { put_be32(v.block(0), 8, 1055); }, 1},
      {"directory start negative", [](VolumeBuilder& v) { put_be32(v.block(0), 8, 0x80000002u); },
       ERR_NOT_ZOR},
      {"directory length = total", [](VolumeBuilder& v) { put_be32(v.block(0), 16, 1056); },
       ERR_NOT_ZOR},
      {"directory length = total - 1", [](VolumeBuilder& v) { put_be32(v.block(0), 16, 1055); }, 1},
      {"label with bytes 32 and 127",
       [](VolumeBuilder& v) {
         // Bytes 32 and 127 are accepted where the cases above refuse 0 and 128.
         v.block(0)[2] = 32;
         v.block(0)[3] = 127;
       },
       1},
  };
  // The directory's start and length are each held below the total of 1056, but not their sum: a
  // length of 1055 from block 2 would end past the volume and still mounts.
  for (const auto& c : cases) {
    FakeDrive d(1056, 256, 1);
    VolumeBuilder v(1056);
    c.damage(v);
    d.image = v.bytes;
    EXPECT_EQ(mount_volume(0, HFS_ACCEPTED), c.want) << c.what;
  }
}

TEST_F(Mount, OpenAndReadFailuresComeBackUnchanged) {
  FakeDrive d(1056, 256, 1);
  d.image = VolumeBuilder(1056).bytes;
  d.open_result = ERR_NOT_PRESENT;
  EXPECT_EQ(mount_volume(0, HFS_ACCEPTED), ERR_NOT_PRESENT);
  // A failed open ends the mount before any block is read.
  EXPECT_TRUE(d.log.empty());
  d.open_result = 0;
  d.fail_at = 0;
  d.fail_code = ERR_UNFORMATTED;
  EXPECT_EQ(mount_volume(0, HFS_ACCEPTED), ERR_UNFORMATTED);
  // The next transfer reads the label block and succeeds; the one after it, block 37, fails and
  // must end the mount with the driver's code.
  d.fail_at = static_cast<int>(d.log.size()) + 1;  // block 37
  EXPECT_EQ(mount_volume(0, HFS_ACCEPTED), ERR_UNFORMATTED);
}

TEST_F(Mount, FailedMountLeavesTheStoredRecordAlone) {
  FakeDrive d(1056, 256, 1);
  VolumeBuilder v(1056);
  v.block(0)[0] = 0;
  d.image = v.bytes;
  EXPECT_EQ(mount_volume(0, HFS_ACCEPTED), ERR_NOT_ZOR);
  // The drive's stored record is filled only by a mount that succeeds, so it is still zero here,
  // while the mounted record already has the size.
  EXPECT_EQ(d.stored.total_blocks, 0u);
  EXPECT_EQ(mounted_volume().volume.total_blocks, 1056u)
      << "the geometry stays for a dump of the raw disk";
}

TEST_F(Mount, HfsMarkIsFlaggedAndRefusedOnlyByCopiesAndPurge) {
  for (int command = CMD_ZOR2DOS; command < CMD_HANDLER_COUNT; ++command) {
    FakeDrive d(1056, 256, 1);
    VolumeBuilder v(1056);
    // The mark is a big-endian 32-bit value at byte 92 of block 37.
    put_be32(v.block(37), 92, 0x11954);
    d.image = v.bytes;
    bool refused = command == CMD_ZOR2DOS || command == CMD_DOS2ZOR || command == CMD_ZORPURGE;
    EXPECT_EQ(mount_volume(0, hfs_rule(command)), refused ? ERR_HFS : 1) << command;
    // The flag is set even when the mount is refused, so a caller can still tell what kind of disk
    // it met.
    EXPECT_EQ(mounted_volume().hfs, 1);
  }
}

TEST_F(Mount, HfsMarkWinsOverABadLabelForTheCommandsThatRefuseIt) {
  FakeDrive d(1056, 256, 1);
  VolumeBuilder v(1056);
  put_be32(v.block(37), 92, 0x11954);
  // This breaks the identifier, so the disk has two grounds for refusal. When HFS is refused the
  // mark decides; when it is accepted the identifier check still applies.
  v.block(0)[0] = 0;
  d.image = v.bytes;
  EXPECT_EQ(mount_volume(0, HFS_REFUSED), ERR_HFS);
  EXPECT_EQ(mount_volume(0, HFS_ACCEPTED), ERR_NOT_ZOR);
}

TEST_F(Mount, TinyVolumeWithoutBlock37Mounts) {
  // With 20 blocks there is no block 37 to look at. The mount must take that as no mark, not as a
  // read error.
  FakeDrive d(20, 256, 5);
  d.image = VolumeBuilder(20, 2).bytes;
  EXPECT_EQ(mount_volume(0, HFS_ACCEPTED), 1);
  EXPECT_EQ(mounted_volume().hfs, 0);
}

}  // namespace

}  // namespace zor
