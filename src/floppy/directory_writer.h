// The last step of every initialisation: the label block, the zero block and the empty directory.
//
// The volume starts with the label block (block 0), an all-zero block 1 and the directory from
// block 2, every byte 0xFF, so that its first entry already ends it. The writes cover whole
// sectors of 1, 2 or 4 blocks; blocks past the directory are 0xFF in the sector that holds the
// label block and zero in any later sector. The content rule serves both forms of the writer: the
// PC drives' (floppy sectors by number) and the external drives' (drive blocks).
#pragma once

#include <cstdint>

#include "floppy/format_request.h"

// Blocks per sector for a size code (1, 2 or 4), and the number of sector writes that cover the
// label block, block 1 and the directory of `entries` entries.
int directory_blocks_per_sector(int size_code);
int directory_sector_count(int entries, int size_code);

// Sector i of the new volume (256 << (size_code - 1) bytes) into `out`.
void directory_sector(int i, int entries, int size_code, const char label[6], uint8_t* out);

// The external drives' form writes sector i (one drive block) through this; it returns 0 or
// the negative code of the failed write. Installed by the external-drive driver.
using ExternalSectorWriter = int (*)(int drive_index, int sector, const uint8_t* data, int bytes);
extern ExternalSectorWriter g_external_sector_writer;

// Writes the volume's first sectors on request.drive: a PC drive (the working geometry holds the
// format geometry) or, with `external`, an entry of the external drive table. Result: 0;
// 2 (a PC write failed; g_format_failing_track is its cylinder); 3 (aborted); 4 (PC drive timed
// out); or the negative code of a failed external write.
int write_zor_directory(const FormatRequest& request, const FormatDialogue& dialogue, bool external);
