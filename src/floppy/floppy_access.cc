// Sector transfers, sector numbering, block transfers and the error table.
#include <cstring>

#include "core/error_codes.h"
#include "floppy/floppy.h"
#include "platform/bios_disk.h"
#include "volume/volume_info.h"

namespace zor {

FloppyGeometry g_floppy_geometry;
uint8_t g_floppy_table[11] = {0xDF, 0x02, 0x25, 1, 16, 24, 0xFF, 0x2C, 0xFF, 0x0F, 0x08};
alignas(1024) uint8_t g_ident_buffer[1024];
uint8_t g_floppy_last_status = 0;

namespace {

// The bounce buffer: aligned to its size, so it never straddles a 64 KiB page.
alignas(1024) uint8_t g_bounce_buffer[1024];

struct StatusCode {
  uint8_t status;
  int code;
};
// Searched from the top by floppy_error_code; a status without a row gets the general read or
// write error.
constexpr StatusCode kErrorTable[] = {
    {DISK_SECTOR_NOT_FOUND, ERR_NOT_ZOR},
    {DISK_NO_ADDRESS_MARK, ERR_UNFORMATTED},
    {DISK_MEDIA_TYPE_NOT_FOUND, ERR_UNFORMATTED},
    {DISK_WRITE_PROTECTED, ERR_WRITE_PROTECTED},
    {DISK_MEDIA_CHANGED, ERR_NO_DISK},
    {DISK_TIMEOUT, ERR_NO_DISK},
};

// Sector number to address, with signed 16-bit arithmetic on the low 16 bits of the number.
bool sector_address(int32_t sector, int* cylinder, int* head, int* id) {
  const FloppyGeometry& g = g_floppy_geometry;
  // Both values are divisors below, so an unset geometry is refused here.
  if (g.sectors_per_track <= 0 || g.heads <= 0) return false;
  int16_t s = static_cast<int16_t>(sector & 0xFFFF);
  // With 16 sectors per track and 2 heads, sector 100 lies on track 6: cylinder 3, head 0, and ID
  // 4 when numbering starts at 0 or 5 when it starts at 1.
  int16_t track = static_cast<int16_t>(s / g.sectors_per_track);
  *cylinder = track / g.heads;
  *head = track % g.heads;
  *id = s % g.sectors_per_track + g.first_sector;
  return true;
}

// Rounds up to whole sectors: 5 blocks take 3 sectors of 512 bytes or 2 of 1024. The caller's
// buffer must therefore cover the rounded size, not just count blocks.
int sectors_for_blocks(int count) {
  switch (g_floppy_geometry.size_code) {
    case 2:
      return (count + 1) / 2;
    case 3:
      return (count + 3) / 4;
    default:
      return count;
  }
}

// One request: its sectors one BIOS call each. The service learns where the request begins and
// ends, so the medium may move the run of sectors to its file at once; the calls stay the same.
int block_transfer(int drive, const VolumeInfo& volume, uint8_t* into, const uint8_t* from,
                   int32_t sector, int count) {
  // Must come first: it fills the parameter table that the next line puts in force and sets the
  // size code that sectors_for_blocks reads.
  floppy_load_geometry(volume);
  replace(g_floppy_table);
  bios_disk_request_begin(drive);
  int total = 0;
  int sectors = sectors_for_blocks(count);
  for (int i = 0; i < sectors; ++i) {
    // Exactly one of into and from is non-null, and that choice sets the direction of the whole
    // request.
    int r =
        into ? floppy_read_sector(drive, sector, into) : floppy_write_sector(drive, sector, from);
    // Leaves the loop rather than the function, so that the request is still closed and the saved
    // vector put back.
    if (r < 0) {
      total = r;
      break;
    }
    total += r;
    ++sector;
    if (into)
      into += g_floppy_geometry.bytes_per_sector;
    else
      from += g_floppy_geometry.bytes_per_sector;
  }
  uint8_t kept = bios_disk_request_end(drive);
  dpt_restore();
  // The request can still fail at its end after every sector call succeeded; the byte count then
  // gives way to an error code. An earlier sector failure keeps precedence.
  if (kept != DISK_OK && total >= 0) return floppy_error_code(kept, from != nullptr);
  // A request for no sectors returns 0 and is not taken for a failure.
  if (total > 0 || sectors <= 0) return total;
  return floppy_error_code(g_floppy_last_status, from != nullptr);
}

}  // namespace

// Leaves the parameter table alone, so floppy_build_table has to follow before a transfer relies
// on these values.
void floppy_default_geometry() {
  g_floppy_geometry.kind = 1;
  g_floppy_geometry.size_code = 1;
  g_floppy_geometry.sectors_per_track = 16;
  g_floppy_geometry.heads = 2;
  g_floppy_geometry.first_sector = 0;
  g_floppy_geometry.bytes_per_sector = 256;
}

// Derives bytes_per_sector from the size code (code 3 gives 256 << 2 = 1024), replacing whatever
// was there. A code outside 1 to 4 counts as 256 bytes, though table byte 3 still takes the code
// as it is.
void floppy_build_table() {
  FloppyGeometry& g = g_floppy_geometry;
  int code = g.size_code >= 1 && g.size_code <= 4 ? g.size_code : 1;
  g.bytes_per_sector = static_cast<uint16_t>(256 << (code - 1));
  g_floppy_table[3] = static_cast<uint8_t>(g.size_code);
  g_floppy_table[4] = static_cast<uint8_t>(g.sectors_per_track);
  g_floppy_table[5] = 24;
  if (g.kind == 4 && g.size_code == 2) g_floppy_table[5] = 42;
  if (g.kind == 4 && g.size_code == 3) g_floppy_table[5] = 54;
}

void floppy_load_geometry(const VolumeInfo& volume) {
  FloppyGeometry& g = g_floppy_geometry;
  g.size_code = volume.sector_code;
  g.kind = volume.medium_kind;
  g.bytes_per_sector = volume.sector_bytes;
  g.sectors_per_track = static_cast<int16_t>(volume.sectors_per_track);
  g.heads = g.kind == 2 ? 1 : 2;
  g.first_sector = g.kind >= 3 ? 1 : 0;
  floppy_build_table();
}

int floppy_read_chs(int drive, int cylinder, int head, int sector, uint8_t* buffer) {
  int r = zor_absread(drive, cylinder, head, sector, 1, buffer);
  // A success returns 256, 512 or 1024 bytes, whose low byte is 0, so one mask gives 0 for success
  // and the BIOS status for failure.
  g_floppy_last_status = static_cast<uint8_t>(r & 0xFF);
  if (g_floppy_last_status == DISK_DMA_BOUNDARY) {
    // zor_absread refuses a straddling buffer before any BIOS call, so this second call is the
    // real read.
    r = zor_absread(drive, cylinder, head, sector, 1, g_bounce_buffer);
    g_floppy_last_status = static_cast<uint8_t>(r & 0xFF);
    std::memcpy(buffer, g_bounce_buffer, g_floppy_geometry.bytes_per_sector);
  }
  return r;
}

int floppy_write_chs(int drive, int cylinder, int head, int sector, const uint8_t* buffer) {
  int r = zor_abswrite(drive, cylinder, head, sector, 1, buffer);
  g_floppy_last_status = static_cast<uint8_t>(r & 0xFF);
  if (g_floppy_last_status == DISK_DMA_BOUNDARY) {
    // The data has to be in the bounce buffer before the write is repeated, the reverse of the
    // order when reading.
    std::memcpy(g_bounce_buffer, buffer, g_floppy_geometry.bytes_per_sector);
    r = zor_abswrite(drive, cylinder, head, sector, 1, g_bounce_buffer);
    g_floppy_last_status = static_cast<uint8_t>(r & 0xFF);
  }
  return r;
}

// Relies on the working geometry already being loaded for this medium; the drive record is not
// consulted here.
int floppy_read_sector(int drive, int32_t sector, uint8_t* buffer) {
  int c = 0, h = 0, id = 0;
  if (!sector_address(sector, &c, &h, &id)) return bios_error(DISK_BAD_COMMAND);
  return floppy_read_chs(drive, c, h, id, buffer);
}

int floppy_write_sector(int drive, int32_t sector, const uint8_t* buffer) {
  int c = 0, h = 0, id = 0;
  if (!sector_address(sector, &c, &h, &id)) return bios_error(DISK_BAD_COMMAND);
  return floppy_write_chs(drive, c, h, id, buffer);
}

int floppy_read_blocks(int drive, const VolumeInfo& volume, uint8_t* buffer, int32_t sector,
                       int count) {
  return block_transfer(drive, volume, buffer, nullptr, sector, count);
}

int floppy_write_blocks(int drive, const VolumeInfo& volume, const uint8_t* buffer, int32_t sector,
                        int count) {
  return block_transfer(drive, volume, nullptr, buffer, sector, count);
}

// Status 0 would also come out as a general error, so ask only after a failure.
int floppy_error_code(uint8_t status, bool writing) {
  for (const StatusCode& e : kErrorTable) {
    if (e.status == status) return e.code;
  }
  return writing ? ERR_WRITE : ERR_READ;
}

// Calls the BIOS directly: a single attempt, with no reset, no bounce buffer and no change to
// g_floppy_last_status or the parameter table vector.
int floppy_read_dos_boot_sector(int drive, uint8_t* buffer) {
  int ax = bios_disk_read(drive & 0xFF, 0, 0, 1, 1, buffer);
  uint8_t status = static_cast<uint8_t>(ax >> 8);
  return status == DISK_OK ? 0 : bios_error(status);
}

}  // namespace zor
