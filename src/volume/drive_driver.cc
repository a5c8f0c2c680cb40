// The driver table of the block device layer.
#include "volume/drive_driver.h"

#include "core/error_codes.h"
#include "volume/volume_info.h"

namespace zor {

namespace {

// An empty slot (no driver installed there): none of its drives answers. A mount reports the
// failed description as a time-out, and no transfer reaches a medium.
int no_open(void*, int, VolumeInfo&) { return ERR_TIMEOUT; }
// Transfers normally return the bytes moved, so an empty slot has to answer with a negative code;
// a zero would not count as an error.
int no_read(void*, int, const VolumeInfo&, uint32_t, uint32_t, uint8_t*) { return ERR_TIMEOUT; }
int no_write(void*, int, const VolumeInfo&, uint32_t, uint32_t, const uint8_t*) {
  return ERR_TIMEOUT;
}
int no_format(void*, const FormatRequest&, const FormatDialogue&, int*) { return FORMAT_NO_DISK; }
int no_directory(void*, const FormatRequest&, const FormatDialogue&) { return ERR_TIMEOUT; }
// Together with no_probe's 0, this -1 makes the drive-name parser report an external address as
// absent.
int no_find(void*, int32_t, int) { return -1; }
int no_probe(void*, const DriveAddress&, int) { return 0; }
int no_scan(void*) { return 0; }
bool no_summary(void*, int, ExternalDriveSummary*) { return false; }
// `mounted` and `drive_count` stay null here, so callers must test those two before calling;
// pc_drive_count does so for the count.
constexpr DriveDriver kNoDriver{.open_medium = no_open,
                                .read_sectors = no_read,
                                .write_sectors = no_write,
                                .format = no_format,
                                .write_directory = no_directory,
                                .find = no_find,
                                .probe = no_probe,
                                .scan = no_scan,
                                .summary = no_summary};

const DriveDriver* g_drivers[kDriveFamilyCount] = {nullptr, nullptr};

}  // namespace

// Only the pointer is kept, so the record must outlive its installation. The result may be null,
// and passing it back empties the slot again.
const DriveDriver* install_drive_driver(DriveFamily family, const DriveDriver* driver) {
  const DriveDriver* old = g_drivers[family];
  g_drivers[family] = driver;
  return old;
}

const DriveDriver& family_driver(DriveFamily family) {
  return g_drivers[family] ? *g_drivers[family] : kNoDriver;
}

int pc_drive_count() {
  const DriveDriver& pc = family_driver(DRIVE_PC);
  return pc.drive_count ? pc.drive_count(pc.self) : 0;
}

// With two PC drives, index 1 is PC unit 1 and index 5 is external unit 3. There is no upper limit
// here, so the unit still has to be checked against the family's slots.
DriveSlot locate_drive(int drive) {
  const int pc_drives = pc_drive_count();
  DriveFamily family = drive >= 0 && drive < pc_drives ? DRIVE_PC : DRIVE_EXTERNAL;
  int unit = family == DRIVE_PC ? drive : drive - pc_drives;
  return {family, unit, &family_driver(family)};
}

// The PC count is read on each call, so external indexes shift when the PC driver changes: slot 0
// is index 2 with two PC drives, 0 with none.
int drive_index(DriveFamily family, int unit) {
  return family == DRIVE_PC ? unit : pc_drive_count() + unit;
}

}  // namespace zor
