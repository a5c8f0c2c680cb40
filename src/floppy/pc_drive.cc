// The PC floppy drives under the block device layer: the DOS-disk test, the parameter table
// vector's first save, identification through the floppy driver from the drive's stored record,
// and the block transfers.
#include "floppy/pc_drive.h"

#include "floppy/floppy.h"
#include "core/error_codes.h"
#include "core/run_options.h"
#include "volume/drive_ops.h"
#include "volume/volume_info.h"

namespace {

// The boot sector of the DOS-disk test, placed so that it never straddles a DMA page.
alignas(512) uint8_t g_boot_sector[512];

int pc_open_medium(int drive) {
  int dos = is_dos_disk(drive);
  if (dos == 1) return ERR_DOS_DISK;
  if (dos == -DISK_MEDIA_CHANGED || dos == -DISK_TIMEOUT) return ERR_NO_DISK;
  dpt_save();  // keeps the vector of the first call
  g_volume = g_pc_drive[drive];
  g_volume.drive = static_cast<int16_t>(drive);
  return floppy_identify(drive) < 0 ? ERR_NOT_PRESENT : 0;
}

void pc_mounted(int drive) { g_pc_drive[drive] = g_volume; }

int pc_read(int drive, uint32_t sector, uint32_t blocks, uint8_t* buffer) {
  return floppy_read_blocks(drive, buffer, static_cast<int32_t>(sector), static_cast<int>(blocks));
}

int pc_write(int drive, uint32_t sector, uint32_t blocks, const uint8_t* buffer) {
  return floppy_write_blocks(drive, buffer, static_cast<int32_t>(sector), static_cast<int>(blocks));
}

}  // namespace

int is_dos_disk(int bios_drive) {
  if (g_run.toshiba) return 0;
  int r = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    r = floppy_read_dos_boot_sector(bios_drive, g_boot_sector);
    if (r == 0) return g_boot_sector[0] == 0xEB || g_boot_sector[0] == 0xE9 ? 1 : 0;
  }
  dos_disk_flush();
  return -(r & 0xFF);
}

const DriveOps kPcFloppyOps{pc_open_medium, pc_mounted, pc_read, pc_write};
