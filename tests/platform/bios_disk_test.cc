// The virtual diskette controller: sector search, data rates, statuses, formatting, drives.
#include "platform/bios_disk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/disk_hooks.h"
#include "support/disk_images.h"
#include "support/temp_dir.h"

namespace zor {

namespace {

// Fills one slot only; the others keep their defaults, so in a test that maps drive 0 the second
// drive holds no disk.
DriveMap map_drive(int drive, const std::string& path, bool readonly = false) {
  DriveMap map;
  map.drive[drive].path = path;
  map.drive[drive].readonly = readonly;
  return map;
}

// The fatal assertion leaves only this helper, so after a failed start the calling test still runs
// on and its later checks fail too.
void start(const DriveMap& map) {
  std::string error;
  ASSERT_EQ(disk_service_start_with(map, &error), 0) << error;
}

// A parameter table with the given size code and last sector, put in force.
struct Table {
  uint8_t bytes[11] = {0xDF, 0x02, 0x25, 1, 16, 24, 0xFF, 0x2C, 0xFF, 0x0F, 0x08};
  Table(int size_code, int last_sector) {
    bytes[3] = static_cast<uint8_t>(size_code);
    bytes[4] = static_cast<uint8_t>(last_sector);
    // The vector refers to this array rather than a copy: the format test changes bytes after
    // construction and expects the controller to use the new values. The object must therefore
    // live as long as calls depend on it.
    dos_set_disk_table_vector(bytes);
  }
  // Puts the controller's own table back before the array goes away, since the vector would
  // otherwise point into a dead object.
  ~Table() { dos_set_disk_table_vector(bios_own_disk_table()); }
};

// Cylinder 0 of a double-density disk with 16 x 256 numbered from 0 (data: the sector number),
// cylinder 1 head 0 high density 18 x 512 from 1, everything else unformatted.
TestDisk mixed_disk() {
  // One cylinder gives tracks 0/0 and 0/1. With the high density track added below, the disk has
  // three tracks.
  DiskLayout dd = zor_layout(1, 1);
  dd.cylinders = 1;
  TestDisk disk = make_disk(dd);
  for (ImageTrack& t : disk.tracks) {
    // With the sector number as its content, the first byte read back tells which sector was
    // really found.
    for (ImageSector& s : t.sectors) std::fill(s.data.begin(), s.data.end(), s.sector);
  }
  // Two cylinders are made only so that a cylinder 1 exists to copy from. Just its head 0 is
  // taken, which leaves 1/1 as the unformatted track of the transfer cases.
  DiskLayout hd = zor_layout(4, 2);
  hd.cylinders = 2;
  TestDisk high = make_disk(hd);
  disk.tracks.push_back(*high.track(1, 0));
  return disk;
}

class BiosDisk : public ::testing::Test {
 protected:
  // The service, the faults and the trace outlive a single test, so each is reset here. This runs
  // before the fixture's members are destroyed, so the shutdown can still save an image into the
  // temporary folder.
  void TearDown() override {
    disk_service_shutdown();
    disk_fault_clear();
    disk_trace_stop();
  }
  TempDir dir;
};

struct TransferCase {
  const char* what;
  int media_type, size_code, last_sector, cylinder, head, sector, count;
  int ax;  // status << 8 | sectors done
};

TEST_F(BiosDisk, FindsSectorsByIdSizeAndRate) {
  // The low byte counts the sectors finished before an error. With 14 as the last sector, three
  // sectors from 13 give 13 and 14 and then status 04, hence 0x0402; with 15 all three succeed,
  // hence 0x0003. Media types 1, 2 and 3 select 250, 300 and 500: the double density track reads
  // at the first two, the high density track only at 500.
  const TransferCase cases[] = {
      {"a sector of cylinder 0", 2, 1, 16, 0, 1, 5, 1, 0x0001},
      {"several, to the end of the track", 2, 1, 15, 0, 0, 13, 3, 0x0003},
      {"past the table's last sector", 2, 1, 14, 0, 0, 13, 3, 0x0402},
      {"an ID that does not exist", 2, 1, 16, 0, 0, 16, 1, 0x0400},
      {"the right number at another size code", 2, 2, 16, 0, 0, 1, 1, 0x0400},
      {"double density read at 250", 1, 1, 16, 0, 0, 0, 1, 0x0001},
      {"double density read at 500", 3, 1, 16, 0, 0, 0, 1, 0x0200},
      {"high density read at 500", 3, 2, 18, 1, 0, 18, 1, 0x0001},
      {"high density read at 300", 2, 2, 18, 1, 0, 18, 1, 0x0200},
      {"an unformatted track", 3, 2, 18, 1, 1, 1, 1, 0x0200},
      {"beyond the drive's cylinders", 3, 2, 18, 84, 0, 1, 1, 0x4000},
      {"head 2", 3, 2, 18, 0, 2, 1, 1, 0x0100},
  };
  write_image(mixed_disk(), dir.file("a.imd"), "imd");
  start(map_drive(0, dir.file("a.imd")));
  std::vector<uint8_t> buffer(4096);
  for (const TransferCase& c : cases) {
    ASSERT_EQ(disk_set_media_type(0, c.media_type), 0);
    Table table(c.size_code, c.last_sector);
    // 0xAA is no sector number used here, so data left from the previous case cannot pass for a
    // successful read.
    std::fill(buffer.begin(), buffer.end(), 0xAA);
    EXPECT_EQ(bios_disk_read(0, c.cylinder, c.head, c.sector, c.count, buffer.data()), c.ax)
        << c.what;
    // Only the 256-byte tracks were filled with their sector numbers, so the content of the high
    // density track is not compared.
    if (c.ax == 0x0001 && c.size_code == 1) {
      EXPECT_EQ(buffer[0], c.sector) << c.what;
    }
    // A verify has to report the same status and count as the read, though it takes no buffer.
    EXPECT_EQ(bios_disk_verify(0, c.cylinder, c.head, c.sector, c.count), c.ax) << c.what;
  }
}

TEST_F(BiosDisk, EmptyDriveTimesOutAndProtectedDiskRefusesWrites) {
  write_image(mixed_disk(), dir.file("a.imd"), "imd");
  DriveMap map = map_drive(0, dir.file("a.imd"), true);
  start(map);
  Table table(1, 16);
  uint8_t buffer[256] = {};
  EXPECT_EQ(bios_disk_read(1, 0, 0, 0, 1, buffer), 0x8000);  // B: holds no disk
  ASSERT_EQ(disk_set_media_type(0, 2), 0);
  EXPECT_EQ(bios_disk_write(0, 0, 0, 0, 1, buffer), 0x0300);
  const uint8_t ids[4] = {0, 0, 0, 1};
  // Only the status byte is compared; the count in the low byte is left open.
  EXPECT_EQ(bios_disk_format(0, 0, 0, 1, ids) >> 8, 0x03);
  EXPECT_EQ(bios_disk_read(0, 0, 0, 0, 1, buffer), 0x0001);
}

TEST_F(BiosDisk, UnknownMediumTriesTheSlowerRatesUntilOneReads) {
  write_image(mixed_disk(), dir.file("a.imd"), "imd");
  start(map_drive(0, dir.file("a.imd")));
  Table table(1, 16);
  uint8_t buffer[256];
  disk_trace_start();
  // No media type is set, so the service picks the rate. A failed read moves on to the next rate
  // but does not repeat itself: the caller sees 02 at 500 and has to call again to get the sector
  // at 300.
  EXPECT_EQ(bios_disk_read(0, 0, 0, 0, 1, buffer), 0x0200);
  EXPECT_EQ(bios_disk_read(0, 0, 0, 0, 1, buffer), 0x0001);
  // Track 1/0 would read at 500, but the earlier success has fixed the rate at 300, so this read
  // fails instead of starting a new search.
  EXPECT_EQ(bios_disk_read(0, 1, 0, 1, 1, buffer), 0x0200) << "the rate stays once known";
  std::vector<std::string> expected = {"read A: 0/0/0 N=1 eot=16 500 -> 02",
                                       "read A: 0/0/0 N=1 eot=16 300 -> 00",
                                       "read A: 1/0/1 N=1 eot=16 300 -> 02"};
  EXPECT_EQ(disk_trace_lines(), expected);
}

TEST_F(BiosDisk, DrivesAndTheirTypes) {
  struct Case {
    const char* what;
    const char* a;
    const char* exp1;
    const char* exp2;
    int a_class;
    int types[5];
  } cases[] = {
      {"nothing mapped", nullptr, nullptr, nullptr, 2, {2, 2, 0, 0, 0x8100}},
      {"A: of class 1", "x.imd", nullptr, nullptr, 1, {1, 2, 0, 0, 0x8100}},
      {"EXP1: mapped", nullptr, "x.imd", nullptr, 2, {2, 2, 2, 0, 0x8100}},
      {"EXP2: alone brings EXP1:", nullptr, nullptr, "x.imd", 2, {2, 2, 2, 2, 0x8100}},
  };
  for (const Case& c : cases) {
    DriveMap map;
    if (c.a) map.drive[0].path = dir.file(c.a);
    // The class is set even where no image is mapped, because A: reports its type without a disk.
    // Slots 2 and 3 are EXP1: and EXP2:, which report 0 until mapped; drive 4 does not exist and
    // gives 0x8100.
    map.drive[0].drive_class = c.a_class;
    if (c.exp1) map.drive[2].path = dir.file(c.exp1);
    if (c.exp2) map.drive[3].path = dir.file(c.exp2);
    start(map);
    // The equipment word is the same in every case, so neither the extra drives nor the class of
    // A: shows in it.
    EXPECT_EQ(equipment_list(), 0x0041) << c.what;
    for (int d = 0; d < 5; ++d) EXPECT_EQ(disk_get_type(d), c.types[d]) << c.what << " drive " << d;
  }
}

TEST_F(BiosDisk, FormatLaysDownTheIdListAndTheImageKeepsIt) {
  const std::string path = dir.file("new.imd");
  start(map_drive(0, path));
  ::testing::internal::CaptureStderr();
  uint8_t buffer[512];
  Table table(2, 9);
  disk_set_media_type(0, 1);
  // A missing image behaves like an unformatted disk, not like an empty drive: status 02 instead
  // of 80.
  EXPECT_EQ(bios_disk_read(0, 0, 0, 1, 1, buffer), 0x0200);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(path + " does not exist"),
            std::string::npos);

  // Nine 512-byte sectors in interleave 2, the sector IDs as a formatter hands them over.
  const int order[9] = {1, 6, 2, 7, 3, 8, 4, 9, 5};
  for (int h = 0; h < 2; ++h) {
    std::vector<uint8_t> ids;
    for (int s : order)
      ids.insert(ids.end(), {0, static_cast<uint8_t>(h), static_cast<uint8_t>(s), 2});
    // Changes the table already in force: 0x50 has to appear in the trace as gap=80 and 0xF6 as
    // the fill byte.
    table.bytes[7] = 0x50;
    table.bytes[8] = 0xF6;
    disk_trace_start();
    EXPECT_EQ(bios_disk_format(0, 0, h, 9, ids.data()), 0);
    EXPECT_EQ(disk_trace_lines().at(0),
              "format A: 0/" + std::to_string(h) + " x9 N=2 gap=80 fill=F6 250 -> 00");
  }
  // Sectors are found by ID, so 1 to 9 verify in sequence although they lie interleaved on the
  // track.
  EXPECT_EQ(bios_disk_verify(0, 0, 1, 1, 9), 0x0009);
  std::memset(buffer, 0x5A, sizeof buffer);
  EXPECT_EQ(bios_disk_write(0, 0, 1, 7, 1, buffer), 0x0001);
  // The image is written out by the shutdown, so it has to come before the file is read back.
  disk_service_shutdown();

  TestDisk saved = read_image(path);
  ASSERT_EQ(saved.tracks.size(), 2u);
  const ImageTrack* t = saved.track(0, 1);
  ASSERT_NE(t, nullptr);
  std::vector<int> numbers;
  for (const ImageSector& s : t->sectors) numbers.push_back(s.sector);
  // The saved track keeps the physical order 1, 6, 2, 7 and so on, not a sorted one.
  EXPECT_EQ(numbers, std::vector<int>(order, order + 9));
  EXPECT_EQ(saved.sector(0, 1, 7)->data, std::vector<uint8_t>(512, 0x5A));
  // Sector 8 was never written, so it still holds the format's fill byte.
  EXPECT_EQ(saved.sector(0, 1, 8)->data, std::vector<uint8_t>(512, 0xF6));
}

TEST_F(BiosDisk, ImagesKeepIdsDataAndRatesThroughASave) {
  for (const char* type : {"imd", "edsk", "ldbs"}) {
    const std::string path = dir.file(std::string("disk.") + type);
    TestDisk disk = mixed_disk();
    disk.remove_track(0, 1);  // a hole: EDSK records it as an empty track
    write_image(disk, path, type);
    start(map_drive(0, path));
    Table table(2, 18);
    disk_set_media_type(0, 3);
    uint8_t buffer[512];
    std::memset(buffer, 0x33, sizeof buffer);
    ASSERT_EQ(bios_disk_write(0, 1, 0, 4, 1, buffer), 0x0001) << type;
    disk_service_shutdown();

    TestDisk saved = read_image(path);
    // Three tracks less the removed one: the hole must not come back as a track.
    ASSERT_EQ(saved.tracks.size(), 2u) << type;
    EXPECT_EQ(saved.track(0, 0)->rate_kbps, 250) << type;
    EXPECT_EQ(saved.track(1, 0)->rate_kbps, 500) << type;
    EXPECT_EQ(saved.sector(0, 0, 9)->data, std::vector<uint8_t>(256, 9)) << type;
    EXPECT_EQ(saved.sector(1, 0, 4)->data, std::vector<uint8_t>(512, 0x33)) << type;
    // The sector after the written one must be unchanged by the save.
    EXPECT_EQ(saved.sector(1, 0, 5)->data, disk.sector(1, 0, 5)->data) << type;
  }
}

}  // namespace

}  // namespace zor
