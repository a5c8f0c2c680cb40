// The mounted volume's geometry and directory position, and the drive index space.
//
// Drive indexes 0..P-1 are the PC drives A:, B:, EXP1:, EXP2: (BIOS floppy units 0..3);
// P..P+E-1 are external drives. The block layer's current record (MountedVolume::volume,
// volume/block_device.h) describes the drive mounted last; the PC floppy driver also keeps each
// drive's record of its last mount so that it can reuse what it learnt.
#pragma once

#include <cstdint>

namespace zor {

inline constexpr int kMaxPcDrives = 4;
inline constexpr int kMaxExtDrives = 8;
inline constexpr int kMaxDrives = kMaxPcDrives + kMaxExtDrives;

struct VolumeInfo {
  uint8_t medium_kind = 0;    // 1 5.25", 2 3.5" SS, 3 3.5" DS, 4 3.5" HD / large removable, 5 fixed
  uint8_t sector_code = 0;    // 1 = 256, 2 = 512, 3 = 1024, 4 = 2048 bytes
  int16_t drive = 0;          // drive index
  uint16_t sector_bytes = 0;  // 256 << (sector_code - 1)
  uint16_t sectors_per_track = 0;
  uint32_t total_blocks = 0;  // 256-byte blocks on the volume; bounds every transfer
  int16_t interleave = -1;    // -1 when the medium does not record it
  uint16_t dir_start = 0;     // from the label block
  uint16_t dir_blocks = 0;
  uint16_t bios_drive_type = 0;  // PC drives: 1 no change line, 2 change line

  // The media word: sector size code in the high byte, medium kind in the low byte; 0 = unknown.
  uint16_t media_word() const { return static_cast<uint16_t>((sector_code << 8) | medium_kind); }
  void set_media_word(uint16_t word) {
    sector_code = static_cast<uint8_t>(word >> 8);
    medium_kind = static_cast<uint8_t>(word & 0xFF);
  }
};

}  // namespace zor
