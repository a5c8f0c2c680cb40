// The drivers under the block device layer, as a table of operations per kind of drive.
//
// The layer dispatches by drive index: indexes below the PC drive count go to the PC floppy
// driver, the others to the external TD70/TS70 driver. Each driver is one record of function
// pointers, so a test can put an in-memory drive in place of either.
#pragma once

#include <cstdint>

struct DriveOps {
  // Reaches the medium of `drive` and fills the current VolumeInfo (g_volume) with its geometry
  // (kind, sector code, sector bytes, sectors per track, total blocks, interleave, drive index).
  // Returns 0, or the negative code that the mount reports.
  int (*open_medium)(int drive);
  // After a successful mount: keep what was learnt about the medium (may be null).
  void (*mounted)(int drive);
  // Whole sectors from `sector` (numbered from 0 in the volume's own sector size), enough to
  // cover `blocks` 256-byte blocks. Return the bytes moved, or a negative error code.
  int (*read_sectors)(int drive, uint32_t sector, uint32_t blocks, uint8_t* buffer);
  int (*write_sectors)(int drive, uint32_t sector, uint32_t blocks, const uint8_t* buffer);
};

enum DriveFamily : int { DRIVE_PC = 0, DRIVE_EXTERNAL = 1 };

// The driver that serves `drive` (a PC drive below g_pc_drive_count, else external).
const DriveOps& drive_ops(int drive);

// Puts `ops` in place of the driver of `family` and returns the one it replaced (for tests).
const DriveOps* set_drive_ops(DriveFamily family, const DriveOps* ops);
