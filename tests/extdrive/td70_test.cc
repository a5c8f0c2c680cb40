// The TD70/TS70 driver over the KORBUS library and the emulated card, bus and drives.
#include "extdrive/td70.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bus_fixture.h"
#include "extdrive/korbus.h"

namespace zor {

namespace {

class Td70Test : public BusFixture {
 protected:
  // A test below installs always_abort and does not remove it. Without this reset it would also
  // end the driver calls of the tests that follow.
  void SetUp() override { ext_set_abort_poll(nullptr); }
};

// The configuration gives address, unit and volume, and the table must come out in that order. The
// volume appears in a name only when it is not 0.
TEST_F(Td70Test, ScanFindsUnitsAndVolumesInOrderWithTheirNames) {
  image("u0v0.img", 630784);
  image("u0v1.img", 20 * 1024 * 1024);
  image("u1v0.img", 630784);
  start(
      "drive 700: file=u0v0.img\n"
      "drive 700,0,1: file=u0v1.img\n"
      "drive 700,1: file=u1v0.img\n");
  // Wall time is measured here: the scan's waits for absent devices count in the emulation's
  // modelled time and should cost almost nothing in real time.
  auto t0 = std::chrono::steady_clock::now();
  ext_scan();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(seconds, 1.0) << "the idle waits of the scan are not fast-forwarded";
  ASSERT_EQ(g_ext_drive_count, 3);
  EXPECT_STREQ(g_ext_drive[0].name, " 700,0: ");
  EXPECT_STREQ(g_ext_drive[1].name, " 700,0,1:");
  EXPECT_STREQ(g_ext_drive[2].name, " 700,1: ");
  EXPECT_EQ(g_ext_drive[0].removable, 1);
  EXPECT_EQ(g_ext_drive[1].removable, 0);
  // A megabyte is 4096 blocks of 256 bytes, so the 20 MB image ends at block 81919. The smaller
  // images have 630784 / 256 = 2464 blocks and end at 2463.
  EXPECT_EQ(g_ext_drive[1].highest_block, 20u * 4096 - 1);
  EXPECT_EQ(g_ext_drive[0].highest_block, 2463u);
  EXPECT_EQ(g_ext_drive[0].highest_head, 1);
  EXPECT_EQ(g_ext_drive[0].highest_sector, 15);
  EXPECT_EQ(g_ext_drive[0].units, 2);
  EXPECT_EQ(g_ext_drive[0].identity, 0x70);
  EXPECT_TRUE(g_card_present[7]);
  EXPECT_FALSE(g_card_present[6]);
}

TEST_F(Td70Test, ReadAndWriteMoveTheImageBytes) {
  std::string path = image("disk.img", 630784);
  std::string content(630784, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 / 256);
  write_file(path, content);
  start("drive 700: file=disk.img\n");
  ext_scan();
  uint8_t buffer[8192];
  // Block 10 starts at byte 2560, and 8192 bytes span 32 blocks in one call.
  ASSERT_EQ(ext_read(700, 0, 0, 10, 8192, buffer), 8192);
  EXPECT_EQ(std::memcmp(buffer, content.data() + 2560, 8192), 0);
  std::memset(buffer, 0xA5, 512);
  ASSERT_EQ(ext_write(700, 0, 0, 3, 512, buffer), 512);
  std::string after = read_file(path);
  // Two blocks written at block 3 cover bytes 768 to 1279. The two checks after this one show that
  // nothing on either side was touched.
  EXPECT_EQ(after.substr(768, 512), std::string(512, '\xA5'));
  EXPECT_EQ(after.substr(0, 768), content.substr(0, 768));
  EXPECT_EQ(after.substr(1280), content.substr(1280));
}

TEST_F(Td70Test, ReadAndWriteErrorsGiveTheSystemCodes) {
  image("disk.img", 630784);
  image("ro.img", 630784);
  // Neither empty.img nor new.img exists on disk. The nomedium word makes the first an empty drive
  // (-10), while a file that is merely missing at the start counts as a medium not yet initialised
  // (-17).
  start(
      "drive 700: file=disk.img\n"
      "drive 701: file=ro.img readonly\n"
      "drive 702: file=empty.img nomedium\n"
      "drive 703: file=new.img\n");
  uint8_t buffer[512] = {};
  // Before any other access each drive reports its power-on once: QSTAT 2, no error bit.
  EXPECT_EQ(ext_read(700, 0, 0, 0, 256, buffer), -18);
  EXPECT_EQ(ext_read(700, 0, 0, 0, 256, buffer), 256);
  // The scan uses up the power-on reports of the other drives; otherwise their first access below
  // would return -18 instead of the code under test.
  ext_scan();
  struct Case {
    int32_t address;
    bool write;
    uint32_t block;
    int expected;
  } cases[] = {
      {701, true, 0, -13},      // bit 36, write-protected
      {701, false, 0, 256},     // reading a protected medium is fine
      {702, false, 0, -10},     // bit 35, no medium
      {703, false, 0, -17},     // bit 33, not initialised
      {700, false, 2463, 256},  // the last block
      {700, false, 2464, -11},  // bit 7, beyond it
  };
  for (const Case& c : cases) {
    int r = c.write ? ext_write(c.address, 0, 0, c.block, 256, buffer)
                    : ext_read(c.address, 0, 0, c.block, 256, buffer);
    EXPECT_EQ(r, c.expected) << c.address << " block " << c.block;
  }
  EXPECT_EQ(ext_read(700, 3, 0, 0, 256, buffer), -16) << "bit 8: no unit 3";
  EXPECT_EQ(ext_read(705, 0, 0, 0, 256, buffer), -15) << "no drive: the bus handshake times out";
}

TEST_F(Td70Test, ScanStopsAtEightEntriesInsideADrive) {
  std::string lines;
  for (int u = 0; u < 6; ++u) {
    image("a" + std::to_string(u) + ".img", 630784);
    lines += "drive 300," + std::to_string(u) + ": file=a" + std::to_string(u) + ".img\n";
  }
  for (int u = 0; u < 4; ++u) {
    image("b" + std::to_string(u) + ".img", 630784);
    lines += "drive 305," + std::to_string(u) + ": file=b" + std::to_string(u) + ".img\n";
  }
  start(lines);
  ext_scan();
  // The table holds eight entries: all six units at 300 fill 0 to 5, and only units 0 and 1 at 305
  // still fit, so the scan stops in the middle of that drive.
  ASSERT_EQ(g_ext_drive_count, 8);
  EXPECT_EQ(g_ext_drive[5].address, 300);
  EXPECT_EQ(g_ext_drive[6].address, 305);
  EXPECT_EQ(g_ext_drive[7].unit, 1);
}

TEST_F(Td70Test, ProbeRecordsOneAddressAndRefusesAbsentOnes) {
  image("disk.img", 630784);
  start("drive 402: file=disk.img\n");
  // The last argument is the table entry to fill. No scan has run, so entry 3 gets its content
  // from this probe alone.
  EXPECT_EQ(ext_probe(402, 0, 0, 3), 1);
  EXPECT_EQ(g_ext_drive[3].address, 402);
  EXPECT_EQ(ext_probe(403, 0, 0, 4), 0) << "no drive at bus address 3";
  EXPECT_EQ(ext_probe(502, 0, 0, 4), 0) << "no card at select code 5";
  EXPECT_EQ(ext_probe(402, 1, 0, 4), 0) << "no unit 1";
}

TEST_F(Td70Test, AnImageOfAnImpossibleSizeIsRefusedByName) {
  // 1 TiB is 4294967296 blocks of 256 bytes, one more than the limit, and 256 bytes less is just
  // accepted. The limit counts 256-byte blocks even with blocksize=1024. The lower limit is two
  // blocks of the configured size: 1024 bytes are one block of 1024 and refused, while 512 bytes
  // are two of 256 and accepted.
  constexpr uint64_t kTiB = uint64_t{1} << 40;
  struct Case {
    uint64_t bytes;
    const char* words;
    const char* problem;  // nullptr: the image is taken
  } cases[] = {
      {1000, "", "not a whole number of 256-byte blocks"},
      {768, "blocksize=512", "not a whole number of 512-byte blocks"},
      {0, "", "less than the two 256-byte blocks a medium needs"},
      {1024, "blocksize=1024", "less than the two 1024-byte blocks a medium needs"},
      {kTiB, "", "more than the 4294967295 blocks of 256 bytes"},
      {kTiB, "blocksize=1024", "more than the 4294967295 blocks of 256 bytes"},
      {kTiB - 256, "", nullptr},
      {512, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " " + c.words);
    std::string path = dir_.file("disk.img");
    std::remove(path.c_str());
    // Each case starts from a new empty file, so resize_file only ever extends it and no contents
    // of the previous case remain.
    write_file(path, "");
    std::filesystem::resize_file(path, c.bytes);  // sparse: no disk space used
    DriveMap map;
    std::string error;
    ASSERT_TRUE(parse_drive_config(std::string("drive 700: file=disk.img ") + c.words + "\n",
                                   dir_.file("rc"), &map, &error));
    // The emulation is started directly because the fixture's start() asserts success, and most
    // cases here expect a refusal. It is stopped at once so that the next case can start it with
    // another image.
    bool started = korbus_emulation_start(map.external, &error);
    korbus_emulation_stop();
    if (!c.problem) {
      EXPECT_TRUE(started) << error;
      continue;
    }
    EXPECT_FALSE(started);
    // The message has to name the image by its full path, although the configuration gives it
    // relative to the folder.
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
}

TEST_F(Td70Test, AMediumRemovedDuringTheRunIsNoMedium) {
  std::string path = image("disk.img", 630784);
  start("drive 700: file=disk.img\n");
  ext_scan();
  ASSERT_EQ(g_ext_drive[0].medium_present, 1);
  // The image disappears after the scan has recorded it as present, so the driver can learn of it
  // only by asking the drive again.
  std::remove(path.c_str());
  uint8_t buffer[256];
  EXPECT_EQ(ext_read(700, 0, 0, 0, 256, buffer), -10);
  uint8_t d[256];
  int q = 0;
  // Describing still succeeds because the drive itself is there. The table entry changes only when
  // ext_record stores the new description in entry 0.
  ASSERT_EQ(ext_describe(700, 0, 0, d, &q), 0);
  ext_record(0, 700, 0, 0, d);
  EXPECT_EQ(g_ext_drive[0].medium_present, 0);
}

TEST_F(Td70Test, ADriveThatNeverAnswersTheParallelPollTimesOutInModelledTime) {
  image("disk.img", 630784);
  start("drive 700: file=disk.img\n");
  ext_scan();
  // Sense 0 on its line: the ready drive's answer never matches, so every command message's
  // wait runs to its 5-second limit, which the idle bus reaches at once in wall time.
  ASSERT_EQ(bus_ppoll_configure(700, 0), BUS_OK);
  uint8_t buffer[256];
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(ext_read(700, 0, 0, 0, 256, buffer), -14);
  EXPECT_EQ(ext_write(700, 0, 0, 0, 256, buffer), -14);
  // Two waits of five modelled seconds each must pass in under two real seconds.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 2.0);
}

bool always_abort() { return true; }

TEST_F(Td70Test, EscDuringTheParallelPollWaitEndsTheRead) {
  image("disk.img", 630784);
  start("drive 700: file=disk.img\n");
  ext_scan();
  // The poll is installed after the scan so that the read is the call it ends, with the code -41.
  ext_set_abort_poll(always_abort);
  uint8_t buffer[256];
  EXPECT_EQ(ext_read(700, 0, 0, 0, 256, buffer), -41);
}

int g_directory_calls = 0;
// The comma expression counts the call and returns 0, the success result, so a test can tell
// whether the directory step was reached.
int count_directory(const FormatRequest&, const FormatDialogue&) { return ++g_directory_calls, 0; }
bool never() { return false; }
std::string g_progress;
void note_progress(int, const char* text) { g_progress = text; }
int g_stop_after = 0;
// Returns true from the call on which the counter reaches 0 and on every later one: set to 2000,
// the 2000th call is the first to ask for a stop.
bool stop_later() { return --g_stop_after <= 0; }

TEST_F(Td70Test, InitialiseCreatesTheMediumAndWritesTheDirectory) {
  start(
      "drive 700: file=new.img\n"
      "drive 701: file=none.img nomedium\n"
      "drive 702: file=blocks.img blocks=800 blocksize=512\n");
  ext_scan();
  ASSERT_EQ(g_ext_drive_count, 3);
  FormatDialogue dialogue{never, note_progress, nullptr};
  FormatRequest request;
  request.kind = 3;
  request.size_code = 3;  // option 3: 3080 blocks
  g_directory_calls = 0;
  EXPECT_EQ(ext_initialize(request, dialogue, count_directory), FORMAT_OK);
  EXPECT_EQ(g_directory_calls, 1);
  // The file did not exist before. The initialise creates it at the size of option 3, 3080 * 256 =
  // 788480 bytes, and the drive table is brought up to date as well.
  EXPECT_EQ(read_file(dir_.file("new.img")).size(), 3080u * 256);
  EXPECT_EQ(g_ext_drive[0].highest_block, 3079u);
  // request.unit is an index into the scanned drive table, not a unit number on the bus: 1 is the
  // drive at 701 and 2 the one at 702.
  request.unit = 1;
  EXPECT_EQ(ext_initialize(request, dialogue, count_directory), FORMAT_NO_DISK)
      << "a description with highest block 0";
  // The count is still 1: an initialise refused for lack of a disk must not go on to write a
  // directory.
  EXPECT_EQ(g_directory_calls, 1);
  request.unit = 2;
  EXPECT_EQ(ext_initialize(request, dialogue, count_directory), FORMAT_OK);
  // The configured 800 blocks of 512 bytes decide the size here, although the request still
  // carries option 3.
  EXPECT_EQ(read_file(dir_.file("blocks.img")).size(), 800u * 512);
}

TEST_F(Td70Test, EscStopsTheInitialiseOfABusyDriveAndAProtectedOneIsRefused) {
  image("disk.img", 630784);
  image("ro.img", 630784);
  start(
      "drive 700: file=disk.img busy=300000\n"
      "drive 701: file=ro.img readonly\n");
  ext_scan();
  // The drive would stay busy for 300 seconds, so only the stop request on the 2000th poll can end
  // the initialise within the five seconds allowed below.
  g_stop_after = 2000;
  FormatDialogue dialogue{stop_later, note_progress, nullptr};
  FormatRequest request;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(ext_initialize(request, dialogue, count_directory), FORMAT_ABORTED);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);
  // After the cancel the drive answers again.
  uint8_t buffer[256];
  EXPECT_EQ(ext_read(700, 0, 0, 0, 256, buffer), 256);
  request.unit = 1;
  // stop_later has already run down and would ask for a stop at once, so the protected drive gets
  // a dialogue that never does, and the refusal comes from the drive.
  FormatDialogue quiet{never, note_progress, nullptr};
  EXPECT_EQ(ext_initialize(request, quiet, count_directory), FORMAT_WRITE_PROTECTED);
}

}  // namespace

}  // namespace zor
