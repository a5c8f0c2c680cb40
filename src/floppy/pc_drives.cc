// The PC floppy driver's state: the drives found at start-up and their stored records.
#include "floppy/pc_drive.h"
#include "platform/bios_disk.h"

namespace zor {

namespace {

PcDrives g_pc_drives;

// Drive classes 1 (no change line) and 2 (change line) are floppy drives.
bool is_floppy_class(int type) { return type == 1 || type == 2; }

}  // namespace

PcDrives& pc_drives() { return g_pc_drives; }

void set_pc_drive_options(PcDriveOptions options) { g_pc_drives.options = options; }

void count_pc_drives() {
  PcDrives& pc = g_pc_drives;
  for (VolumeInfo& drive : pc.drive) {
    drive.medium_kind = 0;
    drive.sector_code = 0;
  }
  uint16_t equipment = equipment_list();
  pc.count = (equipment & 1) ? ((equipment >> 6) & 3) + 1 : 0;
  for (int drive = 0; drive < 2; ++drive)
    pc.drive[drive].bios_drive_type = static_cast<uint16_t>(disk_get_type(drive));
  if (pc.count >= 3) return;
  for (int drive = 2; drive < kMaxPcDrives; ++drive) {
    int type = disk_get_type(drive);
    if (!is_floppy_class(type)) break;
    pc.drive[drive].bios_drive_type = static_cast<uint16_t>(type);
    ++pc.count;
  }
}

void restore_drive_types() {
  for (int drive = 0; drive < g_pc_drives.count; ++drive)
    disk_set_media_type(drive, g_pc_drives.drive[drive].bios_drive_type);
}

}  // namespace zor
