// The drivers under the block device layer: one record of operations per drive family, in one
// ordered table.
//
// Every operation receives its driver's `self`, so a driver (or a test's in-memory drive) keeps
// its state in its own record instead of in globals. The drive index space is the families' in
// table order: the PC floppy drives take indexes 0..P-1 (P = pc_drive_count(), which the PC
// driver counted), the external drives P..P+7. locate_drive is the one place that decides which
// family serves an index.
//
// To add a family: write its DriveDriver (its folder: floppy/, extdrive/), give it a slot in
// DriveFamily, and install it at program start with install_drive_driver.
#pragma once

#include <cstdint>

#include "volume/format_request.h"
#include "volume/volume_info.h"

namespace zor {

struct DriveAddress;

// What the SCANDISKS listing and the initialisation summary show of an external drive.
struct ExternalDriveSummary {
  int32_t address = 0;
  int unit = 0;
  int volume = 0;
  bool removable = false;
};

// `drive` is a drive index; `unit` is the index within the family (the BIOS drive of a PC drive,
// the slot of an external one). An operation a family does not have is null.
struct DriveDriver {
  void* self = nullptr;
  // Reaches the medium of `drive` and fills `volume`, the block layer's current drive record,
  // with its geometry (kind, sector code, sector bytes, sectors per track, total blocks,
  // interleave, drive index). Returns 0, or the negative code that the mount reports.
  int (*open_medium)(void* self, int drive, VolumeInfo& volume) = nullptr;
  // After a successful mount: keep what was learnt about the medium (`volume`).
  void (*mounted)(void* self, int drive, const VolumeInfo& volume) = nullptr;
  // Whole sectors from `sector` (numbered from 0 in the volume's own sector size), enough to
  // cover `blocks` 256-byte blocks, on the medium that `volume` describes. Return the bytes
  // moved, or a negative error code.
  int (*read_sectors)(void* self, int drive, const VolumeInfo& volume, uint32_t sector,
                      uint32_t blocks, uint8_t* buffer) = nullptr;
  int (*write_sectors)(void* self, int drive, const VolumeInfo& volume, uint32_t sector,
                       uint32_t blocks, const uint8_t* buffer) = nullptr;
  // Formats request.unit and writes its new label and directory: a FormatResult, or the
  // negative code of a failed external write. *failing_track: the track a PC run failed on.
  int (*format)(void* self, const FormatRequest& request, const FormatDialogue& dialogue,
                int* failing_track) = nullptr;
  // Writes the label block and the empty directory of a new volume (new_volume.h) on
  // request.unit: a FormatResult, or a negative code.
  int (*write_directory)(void* self, const FormatRequest& request,
                         const FormatDialogue& dialogue) = nullptr;
  // External drives: the slot holding that address and unit, or -1.
  int (*find)(void* self, int32_t address, int unit) = nullptr;
  // External drives: 1 when a drive answered at `drive` and was recorded in `slot`.
  int (*probe)(void* self, const DriveAddress& drive, int slot) = nullptr;
  // Scans for the family's drives; the number of slots filled.
  int (*scan)(void* self) = nullptr;
  // What to show of the drive in `unit`; false when there is none.
  bool (*summary)(void* self, int unit, ExternalDriveSummary* out) = nullptr;
  // The PC family: the number of drives it found (P). The external family leaves it null and
  // keeps its kMaxExtDrives slots.
  int (*drive_count)(void* self) = nullptr;
};

// The families, in the order the drive index space gives them.
enum DriveFamily : int { DRIVE_PC = 0, DRIVE_EXTERNAL = 1, kDriveFamilyCount = 2 };

// Installs `driver` in the slot of `family` and returns the one it replaced, so a program start
// or a test can put it back. nullptr empties the slot: its drives then answer no operation
// (mounts and transfers give -14, a format FORMAT_NO_DISK, a probe or scan nothing).
const DriveDriver* install_drive_driver(DriveFamily family, const DriveDriver* driver);

// The driver of a family: the installed one, or the empty slot's.
const DriveDriver& family_driver(DriveFamily family);

// Which family serves drive index `drive`, and its unit there.
struct DriveSlot {
  DriveFamily family;
  int unit;
  const DriveDriver* driver;
};
DriveSlot locate_drive(int drive);
// The number of PC drives (P): the PC driver's count, 0 while its slot is empty.
int pc_drive_count();
inline bool is_pc_drive(int drive) { return locate_drive(drive).family == DRIVE_PC; }
// The drive index of `unit` of `family` (the inverse of locate_drive).
int drive_index(DriveFamily family, int unit);

// Keeps `driver` in the slot of `family` for the life of the guard (tests, nested fakes).
class DriveDriverScope {
 public:
  DriveDriverScope(DriveFamily family, const DriveDriver* driver)
      : family_(family), replaced_(install_drive_driver(family, driver)) {}
  ~DriveDriverScope() { (void)install_drive_driver(family_, replaced_); }
  DriveDriverScope(const DriveDriverScope&) = delete;
  DriveDriverScope& operator=(const DriveDriverScope&) = delete;

 private:
  DriveFamily family_;
  const DriveDriver* replaced_;
};

}  // namespace zor
