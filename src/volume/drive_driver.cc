// The driver table of the block device layer.
#include "volume/drive_driver.h"

#include "core/error_codes.h"
#include "volume/volume_info.h"

namespace zor {

namespace {

// An empty slot. Until the TD70/TS70 driver joins, no external drive answers: a mount reports
// the failed description as a time-out, and no transfer reaches a medium.
int no_open(void*, int) { return ERR_TIMEOUT; }
int no_read(void*, int, uint32_t, uint32_t, uint8_t*) { return ERR_TIMEOUT; }
int no_write(void*, int, uint32_t, uint32_t, const uint8_t*) { return ERR_TIMEOUT; }
int no_format(void*, const FormatRequest&, const FormatDialogue&, int*) { return FORMAT_NO_DISK; }
int no_directory(void*, const FormatRequest&, const FormatDialogue&) { return ERR_TIMEOUT; }
int no_find(void*, int32_t, int) { return -1; }
int no_probe(void*, const DriveAddress&, int) { return 0; }
int no_scan(void*) { return 0; }
bool no_summary(void*, int, ExternalDriveSummary*) { return false; }
constexpr DriveDriver kNoDriver{nullptr,      no_open, nullptr,  no_read, no_write,  no_format,
                                no_directory, no_find, no_probe, no_scan, no_summary};

const DriveDriver* g_drivers[kDriveFamilyCount] = {nullptr, nullptr};

}  // namespace

const DriveDriver* install_drive_driver(DriveFamily family, const DriveDriver* driver) {
  const DriveDriver* old = g_drivers[family];
  g_drivers[family] = driver;
  return old;
}

const DriveDriver& family_driver(DriveFamily family) {
  return g_drivers[family] ? *g_drivers[family] : kNoDriver;
}

DriveSlot locate_drive(int drive) {
  DriveFamily family = drive >= 0 && drive < g_pc_drive_count ? DRIVE_PC : DRIVE_EXTERNAL;
  int unit = family == DRIVE_PC ? drive : drive - g_pc_drive_count;
  return {family, unit, &family_driver(family)};
}

int drive_index(DriveFamily family, int unit) {
  return family == DRIVE_PC ? unit : g_pc_drive_count + unit;
}

}  // namespace zor
