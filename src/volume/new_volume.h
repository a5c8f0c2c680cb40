// What the last step of every initialisation writes: the label block, the zero block and the
// empty directory. Each family's driver writes these sectors its own way (DriveDriver's
// write_directory).
//
// The volume starts with the label block (block 0), an all-zero block 1 and the directory from
// block 2, every byte 0xFF, so that its first entry already ends it. The writes cover whole
// sectors of 1, 2 or 4 blocks; blocks past the directory are 0xFF in the sector that holds the
// label block and zero in any later sector. The content rule serves both forms of the writer: the
// PC drives' (floppy sectors by number) and the external drives' (drive blocks).
#pragma once

#include <cstdint>

namespace zor {

// Blocks per sector for a size code (1, 2 or 4), and the number of sector writes that cover the
// label block, block 1 and the directory of `entries` entries.
int directory_blocks_per_sector(int size_code);
int directory_sector_count(int entries, int size_code);

// Sector i of the new volume (256 << (size_code - 1) bytes) into `out`.
void directory_sector(int i, int entries, int size_code, const char label[6], uint8_t* out);

}  // namespace zor
