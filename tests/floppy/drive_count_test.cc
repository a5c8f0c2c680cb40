// Counting the PC drives at start-up and restoring their media types at exit, against a BIOS
// diskette service whose answers each case sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "floppy/pc_drive.h"
#include "platform/bios_disk.h"

namespace zor {

namespace {

uint16_t g_equipment = 0;
int g_types[4] = {};
std::vector<std::pair<int, int>> g_media_types_set;

}  // namespace

// The BIOS diskette service for this test program.
uint16_t equipment_list() { return g_equipment; }
int disk_get_type(int drive) { return g_types[drive]; }
int disk_set_media_type(int drive, int value) {
  g_media_types_set.emplace_back(drive, value);
  return 0;
}
int disk_service_start(std::string*) { return 0; }
void disk_service_shutdown() {}

namespace {

constexpr int kNoDrive = 0x8100;  // a failed type query: status 1 with bit 7 set

struct CountCase {
  uint16_t equipment;
  int types[4];
  int expected;
};

class PcDriveCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(PcDriveCount, FromTheEquipmentWordAndTheExpanderProbe) {
  g_equipment = GetParam().equipment;
  for (int i = 0; i < 4; ++i) g_types[i] = GetParam().types[i];
  count_pc_drives();
  EXPECT_EQ(pc_drives().count, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, PcDriveCount,
    ::testing::Values(CountCase{0x0041, {2, 2, kNoDrive, kNoDrive}, 2},  // A:, B:
                      CountCase{0x0001, {2, 0, 0, 0}, 1},
                      CountCase{0x0040, {0, 0, 0, 0}, 0},  // bit 0 clear: no drives listed
                      CountCase{0x0041, {2, 2, 1, 0}, 3}, CountCase{0x0041, {2, 2, 2, 1}, 4},
                      CountCase{0x0041, {2, 2, 3, 2}, 2},  // a fixed disk stops the probe
                      CountCase{0x0041, {2, 2, kNoDrive, 2}, 2},
                      CountCase{0x0081, {1, 1, 1, 2}, 3},  // three listed: no probe
                      CountCase{0x00C1, {2, 2, 2, 2}, 4}));

TEST(PcDriveTypes, EachDriveGetsItsClassBackAtExit) {
  g_equipment = 0x0041;
  int types[4] = {2, 1, 2, kNoDrive};
  for (int i = 0; i < 4; ++i) g_types[i] = types[i];
  count_pc_drives();
  ASSERT_EQ(pc_drives().count, 3);
  g_media_types_set.clear();
  restore_drive_types();
  std::vector<std::pair<int, int>> expected{{0, 2}, {1, 1}, {2, 2}};
  EXPECT_EQ(g_media_types_set, expected);
}

}  // namespace

}  // namespace zor
