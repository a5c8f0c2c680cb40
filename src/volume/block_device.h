// The block device layer: mounting the ZOR volume of a drive, 256-byte block transfers whatever
// the drive's sector size, and the directory cache.
//
// Above this layer everything is 256-byte blocks; sectors exist only here and in the drivers.
// The layer describes the volume mounted last: g_volume (volume/volume_info.h), the volume label
// and the HFS flag below, and the directory cache.
#pragma once

#include <cstdint>

#include "volume/zor_format.h"

namespace zor {

inline constexpr int kMaxSectorBytes = 2048;  // external drives; PC media go up to 1024
inline constexpr int kDirGroupBlocks = 4;     // the directory is cached in groups of 4 blocks

// The six label characters of the mounted volume, NUL-terminated.
extern char g_volume_label[7];
// Set by the mount when block 37 carries the HFS mark.
extern int g_volume_hfs;
// The label block (block 0) as the last mount read it; it may fail the label tests when that
// mount did not succeed.
const uint8_t* mounted_label_block();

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

// Empties both directory cache buffers (every mount does this).
void clear_dir_cache();

}  // namespace zor
