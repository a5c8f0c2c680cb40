// The machine-level services of floppy access: thin wrappers over the BIOS diskette service, the
// disk parameter table vector, the keyboard check and the DOS buffer flush, named as the system
// names them. equipment_list, disk_get_type and disk_set_media_type are the BIOS calls themselves
// (platform/bios_disk.h).
#pragma once

#include <cstdint>

#include "platform/bios_disk.h"

namespace zor {

// Results that carry a BIOS status have the form 0xFF00 | status, read as a signed 16-bit value
// (negative).
inline int bios_error(uint8_t status) { return static_cast<int16_t>(0xFF00 | status); }

// Points vector 1Eh at `table` (11 bytes, the BIOS's parameter table layout).
void replace(const uint8_t* table);
// Saves vector 1Eh the first time it is called; later calls keep the first value.
void dpt_save();
// Puts the saved vector back (nothing to do before a save).
void dpt_restore();

// Reads (writes) `count` consecutive sectors of one track from sector number `sector` into (from)
// `buffer`: one BIOS call per sector, up to 3 attempts each with a controller reset after every
// failure, none after a time-out. A buffer whose physical address, taken to 16 bits, plus the
// working geometry's bytes per sector reaches 65536 is refused with status 9 (DMA boundary)
// without a call. Result: bytes transferred, or 0xFF00 | status when the first sector failed.
// Drive, cylinder, head and sector use their low bytes only.
int zor_absread(int drive, int cylinder, int head, int sector, int count, uint8_t* buffer);
int zor_abswrite(int drive, int cylinder, int head, int sector, int count, const uint8_t* buffer);

// BIOS function 00h for the drive.
void disk_reset(int drive);
// 1 when a keystroke is waiting (it stays in the buffer), else 0.
int key_waiting();
// DOS function 0Dh.
void dos_disk_flush();

// BIOS function 05h: formats the track with `count` IDs of 4 bytes (cylinder, head, sector
// number, size code). Result: the BIOS status in the high byte, 0 in the low byte.
int format_flex(int drive, int count, int head, int cylinder, const uint8_t* id_list);
// BIOS function 04h: verifies `count` sectors from `first_sector`. Result: 0, or
// 0xFF00 | status.
int verify_track(int drive, int cylinder, int head, int first_sector, int count);

}  // namespace zor
