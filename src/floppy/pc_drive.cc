// The PC floppy drives under the block device layer: the DOS-disk test, the parameter table
// vector's first save, identification through the floppy driver from the drive's stored record,
// and the block transfers.
#include "floppy/pc_drive.h"

#include "core/error_codes.h"
#include "floppy/floppy.h"
#include "floppy/track_format.h"
#include "volume/new_volume.h"
#include "volume/volume_info.h"

namespace zor {

namespace {

// The boot sector of the DOS-disk test, placed so that it never straddles a DMA page.
alignas(512) uint8_t g_boot_sector[512];

PcDrives& state(void* self) { return *static_cast<PcDrives*>(self); }

int pc_open_medium(void* self, int drive, VolumeInfo& volume) {
  const PcDrives& pc = state(self);
  const bool toshiba = pc.options.toshiba;
  int dos = toshiba ? 0 : is_dos_disk(drive);
  if (dos == 1) return ERR_DOS_DISK;
  if (dos == -DISK_MEDIA_CHANGED || dos == -DISK_TIMEOUT) return ERR_NO_DISK;
  dpt_save();  // keeps the vector of the first call
  volume = pc.drive[drive];
  volume.drive = static_cast<int16_t>(drive);
  return floppy_identify(drive, toshiba, volume) < 0 ? ERR_NOT_PRESENT : 0;
}

void pc_mounted(void* self, int drive, const VolumeInfo& volume) {
  state(self).drive[drive] = volume;
}

int pc_read(void*, int drive, const VolumeInfo& volume, uint32_t sector, uint32_t blocks,
            uint8_t* buffer) {
  return floppy_read_blocks(drive, volume, buffer, static_cast<int32_t>(sector),
                            static_cast<int>(blocks));
}

int pc_write(void*, int drive, const VolumeInfo& volume, uint32_t sector, uint32_t blocks,
             const uint8_t* buffer) {
  return floppy_write_blocks(drive, volume, buffer, static_cast<int32_t>(sector),
                             static_cast<int>(blocks));
}

int pc_drive_count(void* self) { return state(self).count; }

// One format run, once more when it fails (other than by the user's stop) on one of the first
// tracks: they decide whether a drive takes the disk at all.
int pc_format(void*, const FormatRequest& request, const FormatDialogue& dialogue,
              int* failing_track) {
  int result = floppy_format(request, dialogue);
  if (result != FORMAT_OK && result != FORMAT_ABORTED && g_format_failing_track <= 3)
    result = floppy_format(request, dialogue);
  *failing_track = g_format_failing_track;
  return result;
}

int pc_write_directory(void*, const FormatRequest& request, const FormatDialogue& dialogue) {
  return write_pc_directory(request, dialogue);
}

}  // namespace

int write_pc_directory(const FormatRequest& request, const FormatDialogue& dialogue) {
  int n = directory_sector_count(request.directory_entries, request.size_code);
  uint8_t* buffer = g_ident_buffer;
  disk_reset(request.unit);
  for (int i = 0; i < n; ++i) {
    if (dialogue.abort_requested()) return FORMAT_ABORTED;
    directory_sector(i, request.directory_entries, request.size_code, request.label, buffer);
    int r = floppy_write_sector(request.unit, i, buffer);
    if (r < 0) {
      if ((r & 0xFF) == DISK_TIMEOUT) return FORMAT_NO_DISK;
      g_format_failing_track = i / (g_floppy_geometry.sectors_per_track * g_floppy_geometry.heads);
      return FORMAT_DIRECTORY_FAILED;
    }
  }
  return FORMAT_OK;
}

int is_dos_disk(int bios_drive) {
  int r = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    r = floppy_read_dos_boot_sector(bios_drive, g_boot_sector);
    if (r == 0) return g_boot_sector[0] == 0xEB || g_boot_sector[0] == 0xE9 ? 1 : 0;
  }
  dos_disk_flush();
  return -(r & 0xFF);
}

// The PC drives are found by count_pc_drives and named by the drive table; there is nothing to
// probe, scan or summarise.
const DriveDriver kPcFloppyDriver{.self = &pc_drives(),
                                  .open_medium = pc_open_medium,
                                  .mounted = pc_mounted,
                                  .read_sectors = pc_read,
                                  .write_sectors = pc_write,
                                  .format = pc_format,
                                  .write_directory = pc_write_directory,
                                  .drive_count = pc_drive_count};

}  // namespace zor
