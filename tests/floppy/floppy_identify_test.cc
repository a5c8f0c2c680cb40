// Identification: the probe passes by drive class, the fast path, the PC-layout probe, observed
// through the calls the diskette service receives.
#include <gtest/gtest.h>

#include "floppy_fixture.h"

namespace zor {

namespace {

using Identify = FloppyTest;

// A kind-3 disk of `sectors` x `size_code` over 80 cylinders, the last with the information track.
TestDisk disk_with_info_track(int size_code, int kind = 3) {
  DiskLayout l = zor_layout(kind, size_code);
  // The information sector is read at 79/0/98, so the disk must reach cylinder 79.
  l.cylinders = 80;
  // A value that identification can learn only from the information track; a disk found by the
  // PC-layout probe reports -1 instead.
  l.interleave = 2;
  TestDisk disk = make_disk(l);
  add_info_track(&disk, l);
  return disk;
}

// The double-density passes that find nothing at 500 kbit/s on a double-density disk.
std::vector<std::string> failing_500_pass() {
  // One complete pass at one data rate. Sector 0 is tried on head 1, then head 0; next comes
  // information sector 98 with size codes 1, 3 and 2; last come the PC layouts, by sector 16 of
  // 256 bytes, 5 of 1024 and 9 of 512. Each "*3" is three attempts that calls() has folded
  // together after leaving out the resets.
  return {"media A: 3 -> 00",
          "read A: 0/1/0 N=1 eot=16 500 -> 02 *3",
          "read A: 0/0/0 N=1 eot=16 500 -> 02 *3",
          "read A: 79/0/98 N=1 eot=16 500 -> 02 *3",
          "read A: 79/0/98 N=3 eot=16 500 -> 02 *3",
          "read A: 79/0/98 N=2 eot=16 500 -> 02 *3",
          "read A: 0/0/16 N=1 eot=32 500 -> 02 *3",
          "read A: 0/0/5 N=3 eot=32 500 -> 02 *3",
          "read A: 0/0/9 N=2 eot=32 500 -> 02 *3"};
}

std::vector<std::string> then(std::vector<std::string> a, const std::vector<std::string>& b) {
  // `a` is a copy, so the caller's list is not changed.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(Identify, EmptyDriveEndsAtTheFirstRead) {
  insert(nullptr);
  // A marker: a failed identification must leave this field as it was.
  volume.sectors_per_track = 9;
  disk_trace_start();
  EXPECT_LT(floppy_identify(0, false, volume), 0);
  // No "*3" here: status 80 ends the search after a single attempt, without trying other rates or
  // layouts.
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"media A: 3 -> 00", "read A: 0/1/0 N=1 eot=16 500 -> 80"}));
  // Looks at the raw trace because calls() drops reset lines.
  EXPECT_EQ(disk_trace_lines().back(), "reset A: -> 00") << "one reset, no retry after a time-out";
  EXPECT_EQ(volume.media_word(), 0);
  EXPECT_EQ(volume.sectors_per_track, 9);
  EXPECT_EQ(dos_get_disk_table_vector(), bios_own_disk_table());
}

// `media_word` holds the size code in its high byte and the kind in its low byte, so 0x0203 is
// kind 3 with 512-byte sectors. `blocks` counts 256-byte blocks: 77 cylinders * 2 heads * 9
// sectors * 2 blocks = 2772.
struct ProbeCase {
  const char* what;
  TestDisk disk;
  const char* type;
  int drive_class;
  std::vector<std::string> calls;
  int media_word;
  uint32_t blocks;
  int sectors;
};

TEST_F(Identify, ProbePassesFindEveryLayout) {
  DiskLayout pc18 = zor_layout(4, 2);
  // The drive class sets the passes: class 2 starts at 500 kbit/s and then tries 300, while class
  // 1 uses 250. For 512-byte PC layouts, sector 9 alone does not settle the format, so sector 10
  // is read too: if it is missing the track has 9 sectors, if it is there 18. The 1024-byte case
  // has 80 cylinders on the disk, yet its 6160 blocks count only 77.
  const ProbeCase cases[] = {
      {"kind 1 in a drive of class 2", make_disk(zor_layout(1, 1)), "imd", 2,
       then(failing_500_pass(), {"media A: 2 -> 00", "read A: 0/1/0 N=1 eot=16 300 -> 00"}), 0x0101,
       1056, 16},
      {"kind 1 in a drive of class 1",
       make_disk(zor_layout(1, 1)),
       "imd",
       1,
       {"media A: 4 -> 00", "read A: 0/1/0 N=1 eot=16 250 -> 00"},
       0x0101,
       1056,
       16},
      {"single-sided 3 1/2-inch", make_disk(zor_layout(2, 1)), "imd", 2,
       then(failing_500_pass(), {"media A: 2 -> 00", "read A: 0/1/0 N=1 eot=16 300 -> 02 *3",
                                 "read A: 0/0/0 N=1 eot=16 300 -> 00"}),
       0x0102, 1056, 16},
      {"9 x 512 from 1 without information track", make_disk(zor_layout(3, 2)), "flat", 2,
       then(failing_500_pass(),
            {"media A: 2 -> 00", "read A: 0/1/0 N=1 eot=16 300 -> 04 *3",
             "read A: 0/0/0 N=1 eot=16 300 -> 04 *3", "read A: 79/0/98 N=1 eot=16 300 -> 02 *3",
             "read A: 79/0/98 N=3 eot=16 300 -> 02 *3", "read A: 79/0/98 N=2 eot=16 300 -> 02 *3",
             "read A: 0/0/16 N=1 eot=32 300 -> 04 *3", "read A: 0/0/5 N=3 eot=32 300 -> 04 *3",
             "read A: 0/0/9 N=2 eot=32 300 -> 00", "read A: 0/0/10 N=2 eot=32 300 -> 04 *3"}),
       0x0203, 2772, 9},
      {"18 x 512 from 1",
       make_disk(pc18),
       "flat",
       2,
       {"media A: 3 -> 00", "read A: 0/1/0 N=1 eot=16 500 -> 04 *3",
        "read A: 0/0/0 N=1 eot=16 500 -> 04 *3", "read A: 79/0/98 N=1 eot=16 500 -> 02 *3",
        "read A: 79/0/98 N=3 eot=16 500 -> 02 *3", "read A: 79/0/98 N=2 eot=16 500 -> 02 *3",
        "read A: 0/0/16 N=1 eot=32 500 -> 04 *3", "read A: 0/0/5 N=3 eot=32 500 -> 04 *3",
        "read A: 0/0/9 N=2 eot=32 500 -> 00", "read A: 0/0/10 N=2 eot=32 500 -> 00"},
       0x0204,
       5544,
       18},
      {"high density with the information track, 1024-byte sectors",
       disk_with_info_track(3, 4),
       "imd",
       2,
       {"media A: 3 -> 00", "read A: 0/1/0 N=1 eot=16 500 -> 04 *3",
        "read A: 0/0/0 N=1 eot=16 500 -> 04 *3", "read A: 79/0/98 N=1 eot=16 500 -> 04 *3",
        "read A: 79/0/98 N=3 eot=16 500 -> 00"},
       0x0304,
       6160,
       10},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.what);
    insert(&c.disk, c.type, c.drive_class);
    disk_trace_start();
    EXPECT_EQ(floppy_identify(0, false, volume), c.media_word);
    EXPECT_EQ(calls(), c.calls);
    EXPECT_EQ(volume.media_word(), c.media_word);
    EXPECT_EQ(volume.total_blocks, c.blocks);
    EXPECT_EQ(volume.sectors_per_track, c.sectors);
    // Size code 3 gives 256 << 2 = 1024 bytes.
    EXPECT_EQ(volume.sector_bytes, 256 << ((c.media_word >> 8) - 1));
    EXPECT_EQ(dos_get_disk_table_vector(), bios_own_disk_table());
    disk_service_shutdown();
  }
}

TEST_F(Identify, SecondIdentificationTakesTheFastPathAndKeepsTheRecord) {
  TestDisk disk = disk_with_info_track(2);
  insert(&disk);
  ASSERT_EQ(floppy_identify(0, false, volume), 0x0203);
  EXPECT_EQ(volume.interleave, 2);
  volume.total_blocks = 1234;  // a rewrite would set 2772 again
  disk_trace_start();
  EXPECT_EQ(floppy_identify(0, false, volume), 0x0203);
  // The fast path sets no media type and reads only the information sector, with the record's 9
  // sectors as eot instead of the 16 of a first search. The size codes are tried in the order 1,
  // 3, 2, so this 512-byte disk answers on the last.
  EXPECT_EQ(calls(), (std::vector<std::string>{"read A: 79/0/98 N=1 eot=9 300 -> 04 *3",
                                               "read A: 79/0/98 N=3 eot=9 300 -> 04 *3",
                                               "read A: 79/0/98 N=2 eot=9 300 -> 00"}));
  EXPECT_EQ(volume.total_blocks, 1234u);
  EXPECT_EQ(volume.interleave, 2);
}

TEST_F(Identify, FastPathOnAnotherFormatIdentifiesAnew) {
  TestDisk disk = disk_with_info_track(1, 4);
  insert(&disk);
  // The record describes a 9 x 512 disk while the drive holds 32 x 256, as after a change of disk.
  // The media type is set to 3 so that the fast path reads at 500 kbit/s and can find the new
  // disk's information sector; being set before the trace starts, it does not appear in the calls.
  volume.set_media_word(0x0203);
  volume.sector_bytes = 512;
  volume.sectors_per_track = 9;
  disk_set_media_type(0, 3);
  disk_trace_start();
  EXPECT_EQ(floppy_identify(0, false, volume), 0x0104);
  EXPECT_EQ(calls(), std::vector<std::string>{"read A: 79/0/98 N=1 eot=9 500 -> 00"});
  // 77 * 2 * 32 blocks: the old record has been replaced from the information sector alone.
  EXPECT_EQ(volume.total_blocks, 4928u);
  EXPECT_EQ(volume.sectors_per_track, 32);
}

TEST_F(Identify, FastPathThatFindsNothingSkipsHeadOneAndTheInformationSector) {
  TestDisk disk = make_disk(zor_layout(3, 2));
  insert(&disk, "flat");
  volume.set_media_word(0x0203);
  volume.sector_bytes = 512;
  volume.sectors_per_track = 9;
  // Media type 1 makes the fast path read at 250 kbit/s, where this disk gives nothing.
  disk_set_media_type(0, 1);
  disk_trace_start();
  EXPECT_EQ(floppy_identify(0, false, volume), 0x0203);
  // After the three failed fast reads the normal passes follow, but shortened: neither 0/1/0 nor
  // 79/0/98 appears in them. The disk is then recognised at 300 kbit/s by sector 9 being present
  // and sector 10 missing.
  std::vector<std::string> expected = {"read A: 79/0/98 N=1 eot=9 250 -> 02 *3",
                                       "read A: 79/0/98 N=3 eot=9 250 -> 02 *3",
                                       "read A: 79/0/98 N=2 eot=9 250 -> 02 *3",
                                       "media A: 3 -> 00",
                                       "read A: 0/0/0 N=1 eot=16 500 -> 02 *3",
                                       "read A: 0/0/16 N=1 eot=32 500 -> 02 *3",
                                       "read A: 0/0/5 N=3 eot=32 500 -> 02 *3",
                                       "read A: 0/0/9 N=2 eot=32 500 -> 02 *3",
                                       "media A: 2 -> 00",
                                       "read A: 0/0/0 N=1 eot=16 300 -> 04 *3",
                                       "read A: 0/0/16 N=1 eot=32 300 -> 04 *3",
                                       "read A: 0/0/5 N=3 eot=32 300 -> 04 *3",
                                       "read A: 0/0/9 N=2 eot=32 300 -> 00",
                                       "read A: 0/0/10 N=2 eot=32 300 -> 04 *3"};
  EXPECT_EQ(calls(), expected);
}

TEST_F(Identify, ToshibaOptionNeverTakesTheFastPath) {
  TestDisk disk = disk_with_info_track(2);
  insert(&disk);
  // Fills the record first, so that the fast path would be open to the second call if the option
  // did not rule it out.
  ASSERT_EQ(floppy_identify(0, false, volume), 0x0203);
  disk_trace_start();
  EXPECT_EQ(floppy_identify(0, true, volume), 0x0203);
  EXPECT_EQ(calls().at(0), "media A: 3 -> 00");
}

TEST_F(Identify, InformationSectorThatDescribesNoFormatEndsTheSearch) {
  // Each entry spoils one byte of the information sector on a newly made disk, so each value must
  // be enough on its own to have the sector refused.
  const struct {
    int offset;
    uint8_t value;
  } flaws[] = {{3, 0}, {3, 33}, {9, 0}, {4, 4}, {1, 0x03}};
  for (const auto& flaw : flaws) {
    SCOPED_TRACE("offset " + std::to_string(flaw.offset));
    TestDisk disk = disk_with_info_track(1);
    disk.sector(79, 0, 98)->data[static_cast<std::size_t>(flaw.offset)] = flaw.value;
    // Class 1 keeps the expected calls to a single pass at 250 kbit/s, the rate at which this disk
    // can be read.
    insert(&disk, "imd", 1);
    disk_trace_start();
    EXPECT_EQ(floppy_identify(0, false, volume), 0x0103) << "found by the PC-layout probe";
    // Sector 98 is read without error at size code 1, so codes 3 and 2 are not tried after its
    // contents are refused. The PC-layout probe then finds sector 16 but not 17, which gives 16
    // sectors of 256 bytes.
    EXPECT_EQ(
        calls(),
        (std::vector<std::string>{
            "media A: 4 -> 00", "read A: 0/1/0 N=1 eot=16 250 -> 04 *3",
            "read A: 0/0/0 N=1 eot=16 250 -> 04 *3", "read A: 79/0/98 N=1 eot=16 250 -> 00",
            "read A: 0/0/16 N=1 eot=32 250 -> 00", "read A: 0/0/17 N=1 eot=32 250 -> 04 *3"}));
    // The disk was laid out with interleave 2, but nothing may be taken from a refused information
    // sector.
    EXPECT_EQ(volume.interleave, -1);
    disk_service_shutdown();
  }
}

}  // namespace

}  // namespace zor
