// Floppy sector access: ZOR media in the PC's own drives through the BIOS diskette service.
//
// The block device layer hands this driver sector numbers and counts of 256-byte blocks; the
// driver identifies the medium in a drive (which of the four media kinds, which sector size, how
// many sectors per track, how they are numbered), moves whole sectors with retries and the
// bounce-buffer detour, and turns BIOS statuses into the system's error codes. Every operation
// installs the program's disk parameter table for its length and puts the saved vector back on
// every way out; the PC floppy driver (pc_drive.cc) calls dpt_save (machine_services.h) each
// time it opens a drive, and only the first call keeps the vector.
//
// The drive record (VolumeInfo) comes as a parameter: floppy_identify reads the drive class and
// the media word of the last identification from it and writes what it learns back; the block
// transfers take their geometry from it.
#pragma once

#include <cstdint>

#include "floppy/machine_services.h"
#include "volume/volume_info.h"

namespace zor {

// Media word: sector size code in the high byte, medium kind in the low byte; 0 = unknown.
inline constexpr uint16_t media_word(int size_code, int kind) {
  return static_cast<uint16_t>((size_code << 8) | kind);
}

// The values every transfer uses.
struct FloppyGeometry {
  int16_t kind = 1;       // 1..4
  int16_t size_code = 1;  // 1 = 256, 2 = 512, 3 = 1024 bytes
  int16_t sectors_per_track = 16;
  int16_t heads = 2;
  int16_t first_sector = 0;  // 0 for kinds 1 and 2, 1 for kinds 3 and 4
  uint16_t bytes_per_sector = 256;
};

extern FloppyGeometry g_floppy_geometry;
// The program's disk parameter table (bytes 3, 4 and 5 are set before each operation).
extern uint8_t g_floppy_table[11];
// The identification buffer: one sector of any size while probing (also the formatter's sector
// buffer). Placed so that it never straddles a DMA page.
extern uint8_t g_ident_buffer[1024];
// Low byte of the result of the last one-sector transfer (0 after a success).
extern uint8_t g_floppy_last_status;

// Kind 1: 2 heads, 16 sectors of 256 bytes per track, numbered from 0.
void floppy_default_geometry();
// The working geometry from the drive record `volume`, then floppy_build_table.
void floppy_load_geometry(const VolumeInfo& volume);
// The working geometry into the parameter table: size code, sectors per track, gap (24; kind 4
// with 512-byte sectors 42, with 1024-byte sectors 54).
void floppy_build_table();

// One sector by address, with the bounce-buffer detour for a buffer that straddles a DMA page.
// Result: as zor_absread; sets g_floppy_last_status.
int floppy_read_chs(int drive, int cylinder, int head, int sector, uint8_t* buffer);
int floppy_write_chs(int drive, int cylinder, int head, int sector, const uint8_t* buffer);
// One sector by its number over the whole disk (from 0), with the working geometry.
int floppy_read_sector(int drive, int32_t sector, uint8_t* buffer);
int floppy_write_sector(int drive, int32_t sector, const uint8_t* buffer);

// Reads (writes) whole sectors from sector number `sector`, enough to cover `count` 256-byte
// blocks, with the geometry of the drive record `volume`. Result: bytes transferred, or a
// negative error code (floppy_error_code); a failure part-way discards what was transferred.
int floppy_read_blocks(int drive, const VolumeInfo& volume, uint8_t* buffer, int32_t sector,
                       int count);
int floppy_write_blocks(int drive, const VolumeInfo& volume, const uint8_t* buffer, int32_t sector,
                        int count);

// The system's error code for a BIOS status: 4 -2, 2 and 0x0C -17, 3 -13, 6 and 0x80 -10, any
// other -4 when reading or -5 when writing.
int floppy_error_code(uint8_t status, bool writing);

// Identifies the medium in the drive and updates its drive record `volume` (media word, sector
// bytes, sectors per track, total blocks, interleave). Result: the media word, or a negative
// value when no medium could be read (the record keeps its geometry; its interleave is -1).
// With `toshiba` (the TOSHIBA option) the stored 3.5" geometry is never tried first.
int floppy_identify(int drive, bool toshiba, VolumeInfo& volume);

// One read of cylinder 0, head 0, sector 1 into `buffer` (512 bytes) with the parameter table in
// force outside this driver's operations (the BIOS's own: 512-byte sectors) — the standard DOS
// read of a boot sector. Result: 0, or 0xFF00 | status.
int floppy_read_dos_boot_sector(int drive, uint8_t* buffer);

}  // namespace zor
