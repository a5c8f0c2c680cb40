// Machine-level services over the BIOS diskette service.
#include "floppy/machine_services.h"

#include "floppy/floppy.h"
#include "platform/console.h"

namespace zor {

namespace {

const uint8_t* g_saved_vector = nullptr;
// Tells a saved vector from none, so that a null g_saved_vector is not mistaken for "nothing
// saved".
bool g_vector_saved = false;

// One sector transfer loop of zor_absread/zor_abswrite. `into` for reading, `from` for writing.
int absolute_transfer(int drive, int cylinder, int head, int sector, int count, uint8_t* into,
                      const uint8_t* from) {
  const void* buffer = into ? static_cast<const void*>(into) : from;
  uint16_t bytes = g_floppy_geometry.bytes_per_sector;
  // A 256-byte sector at offset 0xFF00 gives exactly 0x10000 and is refused; floppy_read_chs and
  // floppy_write_chs answer this status with their bounce buffer.
  if ((bios_physical_address(buffer) & 0xFFFF) + bytes >= 0x10000)
    return bios_error(DISK_DMA_BOUNDARY);
  int d = drive & 0xFF, c = cylinder & 0xFF, h = head & 0xFF;
  uint8_t number = static_cast<uint8_t>(sector);
  int transferred = 0;
  for (int remaining = count; remaining > 0; --remaining) {
    uint8_t status = 0;
    for (int attempt = 1; attempt <= 3; ++attempt) {
      int ax = into ? bios_disk_read(d, c, h, number, 1, into)
                    : bios_disk_write(d, c, h, number, 1, from);
      status = static_cast<uint8_t>(ax >> 8);
      if (status == DISK_OK) break;
      disk_reset(d);
      // A time-out still gets the reset above, but no further attempt.
      if (status == DISK_TIMEOUT) break;
      // The last failed attempt resets twice, so three ordinary failures make four resets.
      if (attempt == 3) disk_reset(d);
    }
    // A later failure returns the bytes moved so far: if the third of three 512-byte sectors
    // fails, the result is 1024. Callers asking for several sectors must compare the count.
    if (status != DISK_OK) return transferred > 0 ? transferred : bios_error(status);
    transferred += bytes;
    if (into)
      into += bytes;
    else
      from += bytes;
    ++number;
  }
  return transferred;
}

}  // namespace

void replace(const uint8_t* table) { dos_set_disk_table_vector(table); }

void dpt_save() {
  // A save made while the program's own table is in force would otherwise record that table as the
  // one to restore.
  if (g_vector_saved) return;
  g_saved_vector = dos_get_disk_table_vector();
  g_vector_saved = true;
}

void dpt_restore() {
  // The flag stays set, so one save serves any number of restores.
  if (g_vector_saved) dos_set_disk_table_vector(g_saved_vector);
}

int zor_absread(int drive, int cylinder, int head, int sector, int count, uint8_t* buffer) {
  return absolute_transfer(drive, cylinder, head, sector, count, buffer, nullptr);
}

int zor_abswrite(int drive, int cylinder, int head, int sector, int count, const uint8_t* buffer) {
  return absolute_transfer(drive, cylinder, head, sector, count, nullptr, buffer);
}

void disk_reset(int drive) { bios_disk_reset(drive & 0xFF); }

int key_waiting() { return console_key_waiting() ? 1 : 0; }

void dos_disk_flush() { dos_flush_disk_buffers(); }

// Unlike the bios_error form, a failure here is positive, so test for nonzero, not for a negative
// value.
int format_flex(int drive, int count, int head, int cylinder, const uint8_t* id_list) {
  return bios_disk_format(drive & 0xFF, cylinder & 0xFF, head & 0xFF, count, id_list) & 0xFF00;
}

// Success is 0, not a byte count as in zor_absread, since no data reaches the caller.
int verify_track(int drive, int cylinder, int head, int first_sector, int count) {
  int ax = bios_disk_verify(drive & 0xFF, cylinder & 0xFF, head & 0xFF, first_sector & 0xFF, count);
  uint8_t status = static_cast<uint8_t>(ax >> 8);
  return status == DISK_OK ? 0 : bios_error(status);
}

}  // namespace zor
