// The DFS header: a 512-byte image of a two-block ZOR volume that wraps one ZOR file stored on a
// DOS disk, so its type and attributes survive there. Block 0 is a label block ("HFSZOR", a
// one-block directory at block 1); block 1 holds the file's entry, named "WS_FILE", followed by an
// end marker. The file's data follows the header, at block 2 of that image.
#pragma once

#include <cstdint>

#include "volume/zor_format.h"

namespace zor {

inline constexpr int kDfsHeaderBytes = 2 * kBlockBytes;
inline constexpr int kDfsEntryPos = kBlockBytes;  // the file's entry: bytes 256-287

// The header for the ZOR file `entry` describes: its type, length in blocks, date, volume word
// and implementation field; start block 2. All 512 bytes are written.
void encode_dfs_header(const DirEntry& entry, uint8_t* header);

// True when the first 512 bytes of a DOS file are a DFS header: label block identifier 0x8000,
// label "HFSZOR", directory start 1, bytes 12-13 0x1000, bytes 14-15 zero, directory length 1,
// bytes 22-23 zero; the first entry's type is a file type and the second entry's type ends the
// directory.
bool is_valid_dfs_header(const uint8_t* header);

// The entry the header carries (bytes 256-287).
DirEntry dfs_header_entry(const uint8_t* header);

}  // namespace zor
