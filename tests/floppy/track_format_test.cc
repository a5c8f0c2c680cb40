// The track formatter: interleave, skew, tables and the directory's sectors; runs on the virtual
// diskette service, with faults where the failure rows need them.
#include "floppy/track_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "floppy/floppy.h"
#include "floppy/pc_drive.h"
#include "platform/bios_disk.h"
#include "platform/disk_hooks.h"
#include "support/disk_images.h"
#include "support/temp_dir.h"
#include "volume/block_device.h"
#include "volume/new_volume.h"
#include "volume/volume_info.h"

namespace zor {

namespace {

std::vector<int> table_entries(const uint8_t* table, int n) {
  return std::vector<int>(table, table + n);
}

// Builds the slot table first, since the id list is made from it, and then takes the third byte of
// each four-byte id, the sector number. The result lists the sectors in the order they pass the
// head, with both interleave and skew applied.
std::vector<int> id_order(int c, int h, int heads, int sectors, int interleave, int first) {
  uint8_t table[kMaxTrackSectors];
  uint8_t ids[4 * kMaxTrackSectors];
  build_interleave_table(sectors, interleave, first, table);
  build_id_list(c, h, heads, sectors, 1, table, ids);
  std::vector<int> order;
  for (int i = 0; i < sectors; ++i) order.push_back(ids[4 * i + 2]);
  return order;
}

// --- Tables ----------------------------------------------------------------------------------

TEST(Interleave, SpacesSectorsAndMovesOnFromTakenSlots) {
  struct Case {
    int sectors, interleave, first;
    // Expected slots come from stepping by the interleave modulo the sector count. With 5 sectors
    // at interleave 3, sector 2 goes to slot 3, sector 3 to slot 6 mod 5 = 1, sector 4 to slot 4
    // and sector 5 to slot 7 mod 5 = 2. With 16 sectors numbered from 0 at interleave 2, sector 8
    // would return to slot 0, which is taken, so it goes to slot 1.
    std::vector<int> slots;
  } cases[] = {
      {16, 2, 0, {0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15}},
      {9, 2, 1, {1, 6, 2, 7, 3, 8, 4, 9, 5}},
      {5, 3, 1, {1, 3, 5, 2, 4}},
      {10, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    uint8_t table[kMaxTrackSectors];
    build_interleave_table(c.sectors, c.interleave, c.first, table);
    EXPECT_EQ(table_entries(table, c.sectors), c.slots) << c.sectors << "/" << c.interleave;
    // The slots a track does not use stay empty.
    EXPECT_TRUE(std::all_of(table + c.sectors, table + kMaxTrackSectors,
                            [](uint8_t b) { return b == 0xFF; }));
  }
}

// The skew is two slots per track, modulo the sectors, and tracks count head by head through the
// cylinders. Cylinder 0 head 1 is track 1, so the last two entries of the pattern, 7 and 15, come
// round to the front.
TEST(Skew, TurnsThePatternBackTwoSlotsPerTrack) {
  EXPECT_EQ(id_order(0, 0, 2, 16, 2, 0),
            (std::vector<int>{0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15}));
  EXPECT_EQ(id_order(0, 1, 2, 16, 2, 0),
            (std::vector<int>{7, 15, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14}));
  EXPECT_EQ(id_order(1, 0, 2, 16, 2, 0),
            (std::vector<int>{6, 14, 7, 15, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13}));
  // The information track of a two-headed disk: skew (2 * 79) * 2 mod 16 = 12.
  EXPECT_EQ(id_order(79, 0, 2, 16, 1, 97), (std::vector<int>{101, 102, 103, 104, 105, 106, 107, 108,
                                                             109, 110, 111, 112, 97, 98, 99, 100}));
  // One head: the track number is the cylinder.
  EXPECT_EQ(track_skew(3, 0, 1, 16), 6);
}

TEST(FormatTables, GeometryGapsAndMediaTypes) {
  struct Case {
    int kind, code, sectors, rw_gap, format_gap, cylinders;
  } cases[] = {
      {1, 1, 16, 24, 44, 35}, {2, 1, 16, 24, 46, 66},  {3, 1, 16, 14, 50, 80},
      {3, 2, 9, 14, 50, 80},  {3, 3, 5, 14, 50, 80},   {4, 1, 32, 24, 58, 80},
      {4, 2, 18, 42, 96, 80}, {4, 3, 10, 54, 122, 80},
  };
  for (const Case& c : cases) {
    uint8_t table[11];
    build_format_table(c.kind, c.code, table);
    FormatGeometry g = format_geometry(c.kind, c.code);
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " code " + std::to_string(c.code));
    EXPECT_EQ(table[3], c.code);
    EXPECT_EQ(table[4], c.sectors);
    EXPECT_EQ(table[5], c.rw_gap);
    EXPECT_EQ(table[7], c.format_gap);
    EXPECT_EQ(table[8], 0x00);  // fill byte
    EXPECT_EQ(g.sectors_per_track, c.sectors);
    EXPECT_EQ(g.data_cylinders + g.extra_cylinders, c.cylinders);
  }
  // Drive type 1 (no change line) with kind 3 gives 4; drive type 2 with kind 4 gives 3.
  EXPECT_EQ(format_media_type(1, 3), 4);
  EXPECT_EQ(format_media_type(2, 4), 3);
  EXPECT_EQ(format_media_type(2, 1), 1);
  EXPECT_EQ(format_media_type(0, 1), 3);
}

// The first argument picks the sector, counted from the start of the information track: 0 gives
// the short 0xE6 mark, 1 the description, 2 a header of 0xFF only. The values 10, 3, 2 and 122 are
// those of kind 4 code 3 at interleave 2, and they come back at bytes 3, 4, 5 and 14.
TEST(InformationSector, DescribesTheFormat) {
  uint8_t out[16];
  info_sector_header(1, 10, 3, 2, 122, out);
  EXPECT_EQ(table_entries(out, 16), (std::vector<int>{0x50, 0x02, 0x88, 10, 3, 2, 0x02, 0x01, 0xA3,
                                                      0x01, 0xA3, 0xE6, 0x32, 0x16, 122, 0xFF}));
  info_sector_header(0, 10, 3, 2, 122, out);
  EXPECT_EQ(table_entries(out, 4), (std::vector<int>{0xE6, 0x00, 0x00, 0xFF}));
  info_sector_header(2, 10, 3, 2, 122, out);
  EXPECT_TRUE(std::all_of(out, out + 16, [](uint8_t b) { return b == 0xFF; }));
}

// --- The directory's sectors -----------------------------------------------------------------

// Each 256-byte block of the first `count` sectors as L (label), 0 (all zero) or F (all 0xFF).
std::string block_kinds(int entries, int code, int* sectors) {
  *sectors = directory_sector_count(entries, code);
  int bytes = 256 * directory_blocks_per_sector(code);
  std::string kinds;
  std::vector<uint8_t> sector(static_cast<std::size_t>(bytes));
  const char label[6] = {'T', 'E', 'S', 'T', ' ', ' '};
  for (int i = 0; i < *sectors; ++i) {
    directory_sector(i, entries, code, label, sector.data());
    for (int b = 0; b < bytes; b += 256) {
      const uint8_t* block = sector.data() + b;
      // Two bytes are enough to know the label, as 0x80 followed by 0x00 fits neither uniform
      // kind. A block of mixed content falls through to '?', which no expected string contains, so
      // a partly filled block fails the test.
      if (block[0] == 0x80 && block[1] == 0x00)
        kinds += 'L';
      else if (std::all_of(block, block + 256, [](uint8_t x) { return x == 0; }))
        kinds += '0';
      else if (std::all_of(block, block + 256, [](uint8_t x) { return x == 0xFF; }))
        kinds += 'F';
      else
        kinds += '?';
    }
  }
  return kinds;
}

// Eight directory entries fill one block, and label and zero block add two. So 24 entries need 5
// blocks, which take two sectors of four or three of two, rounded up. What is left of the last
// sector is zero there, as in F000, while 8 entries leave a spare block in sector 0 that is 0xFF.
TEST(DirectorySectors, LabelZeroBlockDirectoryAndWhatFollowsIt) {
  struct Case {
    int entries, code, sectors;
    std::string blocks;
  } cases[] = {
      {112, 1, 16, "L0" + std::string(14, 'F')},
      {112, 3, 4,
       "L0FF"
       "FFFF"
       "FFFF"
       "FFFF"},
      {8, 3, 1, "L0FF"},
      {24, 3, 2,
       "L0FF"
       "F000"},
      {24, 2, 3,
       "L0"
       "FF"
       "F0"},
      {1024, 1, 130, "L0" + std::string(128, 'F')},
  };
  for (const Case& c : cases) {
    int sectors = 0;
    EXPECT_EQ(block_kinds(c.entries, c.code, &sectors), c.blocks) << c.entries << "/" << c.code;
    EXPECT_EQ(sectors, c.sectors);
  }
  uint8_t sector[256];
  const char label[6] = {'M', 'Y', 'D', 'I', 'S', 'K'};
  directory_sector(0, 112, 1, label, sector);
  // Identifier, label, directory start 2, the constant 0x1000, directory length 14.
  EXPECT_EQ(table_entries(sector, 20),
            (std::vector<int>{0x80, 0, 'M',  'Y', 'D', 'I', 'S', 'K', 0, 0,
                              0,    2, 0x10, 0,   0,   0,   0,   0,   0, 14}));
}

// --- Runs on the virtual diskette service ----------------------------------------------------

// The dialogue of a run: counts what the formatter shows and stops when asked to.
struct Dialogue {
  // Plain function pointers carry no state into the callbacks, so what they read and count is
  // static and outlasts a single test. A null stop_when means that the run is never aborted.
  static inline bool (*stop_when)() = nullptr;
  static inline std::vector<int> dots;
  static inline int directory_notes = 0;
  static bool abort_requested() { return stop_when && stop_when(); }
  static void show_progress(int offset, const char* text) {
    if (std::string(text) == ".") dots.push_back(offset);
  }
  static void creating_directory() { ++directory_notes; }
  static FormatDialogue get() { return {abort_requested, show_progress, creating_directory}; }
};

class FormatRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Dialogue::stop_when = nullptr;
    Dialogue::dots.clear();
    Dialogue::directory_notes = 0;
  }
  // Runs after a fatal assertion too, so a failed test leaves no running service, fault or trace
  // to the next one.
  void TearDown() override {
    disk_service_shutdown();
    disk_fault_clear();
    disk_trace_stop();
  }

  DriveDriverScope pc_driver{DRIVE_PC, &kPcFloppyDriver};

  // Drive `drive` holds a blank disk that becomes `name` once formatted (or is write-protected).
  std::string insert_blank(int drive, const std::string& name, bool protect = false) {
    DriveMap map;
    map.drive[drive].path = dir.file(name);
    map.drive[drive].readonly = protect;
    std::string error;
    EXPECT_EQ(disk_service_start_with(map, &error), 0) << error;
    pc_drives().count = drive + 1;
    for (int d = 0; d <= drive; ++d) pc_drives().drive[d].bios_drive_type = 2;
    format_dpt_save();
    // The trace starts last so that it holds the calls of the run under test and not those made
    // while setting up.
    disk_trace_start();
    return map.drive[drive].path;
  }

  int format(int drive, int kind, int code, int interleave = 2, int entries = 112) {
    FormatRequest r;
    r.unit = drive;
    r.kind = kind;
    r.size_code = code;
    r.interleave = interleave;
    r.directory_entries = entries;
    FormatDialogue dialogue = Dialogue::get();
    return floppy_format(r, dialogue);
  }

  static int count_calls(uint8_t function, int cylinder = -1, int head = -1) {
    int n = 0;
    for (const DiskCall& c : disk_trace()) {
      if (c.function == function && (cylinder < 0 || c.cylinder == cylinder) &&
          (head < 0 || c.head == head))
        ++n;
    }
    return n;
  }

  TempDir dir;
};

TEST_F(FormatRun, FormatsVerifiesAndPutsTheVectorBack) {
  std::string path = insert_blank(0, "a.imd");
  EXPECT_EQ(format(0, 3, 1), FORMAT_OK);
  // After a full run the failing track is the cylinder count, one past the last cylinder 79, so it
  // can't be mistaken for a real failure.
  EXPECT_EQ(g_format_failing_track, 80);
  EXPECT_EQ(dos_get_disk_table_vector(), bios_own_disk_table());
  EXPECT_EQ(Dialogue::directory_notes, 1);
  // One dot per two cylinders, on 40 columns.
  EXPECT_EQ(Dialogue::dots.front(), 0);
  EXPECT_EQ(*std::max_element(Dialogue::dots.begin(), Dialogue::dots.end()), 39);
  // Every track of both heads verified once; nothing verified twice.
  EXPECT_EQ(count_calls(DISK_VERIFY), 160);
  disk_service_shutdown();
  TestDisk disk = read_image(path);
  // The information track on both heads, sector 98 describing the disk.
  for (int h = 0; h < 2; ++h) {
    const ImageSector* s = disk.sector(79, h, 98);
    ASSERT_NE(s, nullptr) << h;
    EXPECT_EQ(std::vector<int>(s->data.begin(), s->data.begin() + 6),
              (std::vector<int>{0x50, 2, 0x88, 16, 1, 2}));
  }
}

TEST_F(FormatRun, FiveHundredTwelveByteSectorsMountAsTheyWereFormatted) {
  struct Case {
    int kind, sectors;
    // Blocks are 77 data cylinders times 2 heads times the sectors times 2 blocks per sector: 77 *
    // 2 * 9 * 2 = 2772, and twice that for 18 sectors. The other 3 of the 80 cylinders don't
    // count.
    uint32_t blocks;
  } cases[] = {{3, 9, 2772}, {4, 18, 5544}};
  for (const Case& c : cases) {
    std::string path = insert_blank(0, "k" + std::to_string(c.kind) + ".imd");
    ASSERT_EQ(format(0, c.kind, 2, 2, 24), FORMAT_OK);
    disk_service_shutdown();
    DriveMap map;
    map.drive[0].path = path;
    std::string error;
    ASSERT_EQ(disk_service_start_with(map, &error), 0);
    // Clearing the entry makes the mount find the format on the disk and not in what an earlier
    // round left; the drive type goes with it and has to be set again.
    pc_drives().drive[0] = VolumeInfo{};
    pc_drives().drive[0].bios_drive_type = 2;
    ASSERT_EQ(mount_volume(0, HFS_ACCEPTED), 1) << c.kind;
    EXPECT_EQ(mounted_volume().volume.medium_kind, c.kind);
    EXPECT_EQ(mounted_volume().volume.sector_bytes, 512);
    EXPECT_EQ(mounted_volume().volume.sectors_per_track, c.sectors);
    EXPECT_EQ(mounted_volume().volume.total_blocks, c.blocks);
    EXPECT_EQ(mounted_volume().volume.interleave, 2);
    EXPECT_EQ(mounted_volume().volume.dir_blocks, 3);
    disk_service_shutdown();
  }
}

// Drive 0 is refused before any verify. Drive 2 gets as far as one, and the count of 1 also shows
// that write protection isn't retried, unlike the CRC errors of the next test.
TEST_F(FormatRun, WriteProtectionEndsOnAAtOnceAndOnTheExpanderAtTheFirstVerify) {
  insert_blank(0, "a.imd", true);
  EXPECT_EQ(format(0, 3, 1), FORMAT_WRITE_PROTECTED);
  EXPECT_EQ(count_calls(DISK_VERIFY), 0);
  EXPECT_EQ(g_format_failing_track, 0);

  insert_blank(2, "exp1.imd", true);
  EXPECT_EQ(format(2, 3, 1), FORMAT_WRITE_PROTECTED);
  EXPECT_EQ(count_calls(DISK_VERIFY), 1);
}

TEST_F(FormatRun, AVerifyFailureCountsOnDataCylindersOnly) {
  struct Case {
    // Cylinder 78 lies beyond the 77 data cylinders, so its failure leaves the result OK and the
    // track at 80. On cylinder 5 the status decides between a failed track and a missing disk.
    int cylinder;
    uint8_t status;
    int result, track;
  } cases[] = {
      {78, DISK_CRC_ERROR, FORMAT_OK, 80},
      {5, DISK_CRC_ERROR, FORMAT_TRACK_FAILED, 5},
      {5, DISK_TIMEOUT, FORMAT_NO_DISK, 5},
  };
  for (const Case& c : cases) {
    insert_blank(0, "a.imd");
    disk_fault_clear();
    DiskFault f;
    f.function = DISK_VERIFY;
    f.cylinder = c.cylinder;
    f.status = c.status;
    disk_fault_add(f);
    EXPECT_EQ(format(0, 3, 1), c.result) << c.cylinder;
    EXPECT_EQ(g_format_failing_track, c.track);
    // Three rounds of format and verify on the failing track (head 0 first).
    EXPECT_EQ(count_calls(DISK_VERIFY, c.cylinder, 0), 3);
    disk_service_shutdown();
  }
}

TEST_F(FormatRun, AnEmptyDriveTimesOut) {
  DriveMap map;  // A: exists, without a disk
  std::string error;
  ASSERT_EQ(disk_service_start_with(map, &error), 0);
  pc_drives().drive[0].bios_drive_type = 2;
  EXPECT_EQ(format(0, 1, 1), FORMAT_NO_DISK);
  EXPECT_EQ(g_format_failing_track, 0);
}

TEST_F(FormatRun, EscDuringTheInformationTrackKeepsTheFirstSectorNumber) {
  insert_blank(0, "a.imd");
  // Stop as soon as a track numbered from 97 has been formatted.
  Dialogue::stop_when = [] {
    // The trace is searched anew at each abort request, so the run goes on until the first format
    // call with a sector number of 97 or more. The lambda captures nothing, as it has to become a
    // plain function pointer.
    for (const DiskCall& c : disk_trace())
      if (c.function == DISK_FORMAT && c.sector >= kInfoFirstSector) return true;
    return false;
  };
  EXPECT_EQ(format(0, 4, 3), FORMAT_ABORTED);
  // The information track is numbered from 97, and the abort must still leave 1 here, or later
  // data tracks would be numbered wrongly.
  EXPECT_EQ(g_floppy_geometry.first_sector, 1);
  EXPECT_EQ(count_calls(DISK_WRITE), 0);
  EXPECT_EQ(Dialogue::directory_notes, 0);
  EXPECT_EQ(dos_get_disk_table_vector(), bios_own_disk_table());
}

TEST_F(FormatRun, DirectoryWriteFailures) {
  struct Case {
    uint8_t status;
    int result;
  } cases[] = {{DISK_CRC_ERROR, FORMAT_DIRECTORY_FAILED}, {DISK_TIMEOUT, FORMAT_NO_DISK}};
  for (const Case& c : cases) {
    insert_blank(0, "a.imd");
    disk_fault_clear();
    DiskFault f;
    f.function = DISK_WRITE;
    // With 5 sectors on each of two heads, cylinder 1 takes the directory's sectors 10 to 19
    // counted from 0, so the fault strikes after cylinder 0 has been written.
    f.cylinder = 1;  // 1024 entries on 1024-byte sectors: 33 sectors, 10 per cylinder
    f.status = c.status;
    disk_fault_add(f);
    EXPECT_EQ(format(0, 3, 3, 2, 1024), c.result);
    if (c.result == FORMAT_DIRECTORY_FAILED) {
      EXPECT_EQ(g_format_failing_track, 1);
    }
    disk_service_shutdown();
  }
}

TEST_F(FormatRun, AFailedInformationWriteOnHeadOneIsWrittenAgainAfterTheDirectory) {
  std::string path = insert_blank(0, "a.imd");
  // Sector 97 of head 1 fails all three attempts, once.
  for (int nth = 1; nth <= 3; ++nth) {
    // One fault per attempt, each with its own nth, uses up the three tries; later writes to the
    // track succeed.
    DiskFault f;
    f.function = DISK_WRITE;
    f.cylinder = 79;
    f.head = 1;
    f.nth = nth;
    disk_fault_add(f);
  }
  EXPECT_EQ(format(0, 3, 1), FORMAT_OK);
  // The track was formatted for its information twice, the second time after the directory.
  std::vector<DiskCall> trace = disk_trace();
  auto last_info_format = std::find_if(trace.rbegin(), trace.rend(), [](const DiskCall& c) {
    return c.function == DISK_FORMAT && c.cylinder == 79 && c.head == 1 &&
           c.sector >= kInfoFirstSector;
  });
  auto last_directory_write = std::find_if(trace.rbegin(), trace.rend(), [](const DiskCall& c) {
    return c.function == DISK_WRITE && c.cylinder == 0;
  });
  // Both distances count from the end of the trace, so the smaller one belongs to the later call.
  // Without any matching format call the first distance would be the whole trace and the
  // comparison would fail.
  EXPECT_LT(last_info_format - trace.rbegin(), last_directory_write - trace.rbegin());
  disk_service_shutdown();
  TestDisk disk = read_image(path);
  // Sector 97 is the one whose writes failed, so its contents show that the second pass reached
  // it.
  const ImageSector* s = disk.sector(79, 1, 97);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::vector<int>(s->data.begin(), s->data.begin() + 3), (std::vector<int>{0xE6, 0, 0}));
}

}  // namespace

}  // namespace zor
