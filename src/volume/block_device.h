// The block device layer: mounting the ZOR volume of a drive, 256-byte block transfers whatever
// the drive's sector size, and the directory cache.
//
// Above this layer everything is 256-byte blocks; sectors exist only here and in the drivers.
// The layer keeps what it knows of the volume mounted last in one MountedVolume record; the
// layers above read it through mounted_volume().
#pragma once

#include <cstdint>

#include "volume/volume_info.h"
#include "volume/zor_format.h"

namespace zor {

inline constexpr int kMaxSectorBytes = 2048;  // external drives; PC media go up to 1024
inline constexpr int kDirGroupBlocks = 4;     // the directory is cached in groups of 4 blocks

// A group of four directory blocks, tagged with the group's first block.
struct DirGroup {
  int64_t tag = -1;  // -1: empty
  uint8_t data[kDirGroupBlocks * kBlockBytes] = {};
};

// The mount state: the current drive record and what the last mount read of the volume.
struct MountedVolume {
  VolumeInfo volume;   // geometry, drive index, directory position; bounds every transfer
  char label[7] = "";  // the six label characters, NUL-terminated
  int hfs = 0;         // 1 when block 37 carries the HFS mark
  // The label block (block 0) as the last mount read it; it may fail the label tests when that
  // mount did not succeed.
  uint8_t label_block[kBlockBytes] = {};
  // The directory cache: the group last read, and the group that a write on sectors larger than
  // a block rewrites whole.
  DirGroup read_cache;
  DirGroup write_buffer;
};

// The record of the volume mounted last.
const MountedVolume& mounted_volume();
// Starts a fresh record whose drive record is `volume`: no label, no HFS mark, an empty cache.
void reset_mounted_volume(const VolumeInfo& volume = {});

// Whether a mount takes a disk that carries the HFS mark.
enum HfsRule : int {
  HFS_ACCEPTED,
  HFS_REFUSED,  // the mount fails with -40
};
// The rule of a command (a CommandIndex): the copies and the purge refuse HFS disks.
HfsRule hfs_rule(int command);

// Mounts the volume in `drive`: identifies the medium, recognises DOS and HFS disks, checks the
// label block. Returns 1, or a negative code (-1, -2, -3, -4, -10, -14, -17, -19, -40, ...).
[[nodiscard]] int mount_volume(int drive, HfsRule hfs);

// mount_volume; after a failure shows its message, asks for a disk (Esc gives -41) and tries once
// more, returning that second result.
[[nodiscard]] int mount_with_retry(int drive, HfsRule hfs);

// Transfer `count` blocks from absolute block `block` of the mounted volume. The whole range
// must lie on the volume, else -11 and nothing moves. Returns 0 or a negative error code.
[[nodiscard]] int read_blocks(int drive, uint32_t block, uint32_t count, uint8_t* buffer);
[[nodiscard]] int write_blocks(int drive, uint32_t block, uint32_t count, const uint8_t* buffer);

// Directory block i (0-based from the directory start) through the directory cache.
// Returns 0 or a negative error code; an i outside the directory gives -11.
[[nodiscard]] int read_dir_block(uint8_t* buffer, int i);
[[nodiscard]] int write_dir_block(const uint8_t* buffer, int i);

}  // namespace zor
