/*
 * Packs one ZOR directory entry into a 512-byte header and reads it back. Decoding does not test
 * the bytes, so is_valid_dfs_header has to accept them first.
 */
#include "transfer/dfs_header.h"

#include <cstring>

namespace zor {

namespace {

constexpr const char* kDfsFileName = "WS_FILE";
constexpr int kSecondEntryTypePos = kDfsEntryPos + kDirEntryBytes + 10;  // 298

}  // namespace

void encode_dfs_header(const DirEntry& entry, uint8_t* header) {
  std::memset(header, 0, kDfsHeaderBytes);
  encode_label_block(make_dfs_label(entry.length), header);
  // Works on a copy, so the caller's entry keeps its own name and start block.
  DirEntry wrapped = entry;
  set_entry_name(&wrapped, kDfsFileName);
  wrapped.start = 2;
  encode_dir_entry(wrapped, header + kDfsEntryPos);
  put_be16(header, kSecondEntryTypePos, TYPE_END);
}

bool is_valid_dfs_header(const uint8_t* header) {
  const uint16_t type = get_be16(header, kDfsEntryPos + 10);
  // A type of 0 would restore the file as a purged entry, out of every listing: not a file.
  return get_be16(header, 0) == kZorIdentifier && std::memcmp(header + 2, "HFSZOR", 6) == 0 &&
         get_be32(header, 8) == 1 && get_be16(header, 12) == 0x1000 && get_be16(header, 14) == 0 &&
         get_be32(header, 16) == 1 && get_be16(header, 22) == 0 && type != TYPE_END &&
         type != TYPE_NULL && get_be16(header, kSecondEntryTypePos) == TYPE_END;
}

// For a header made by encode_dfs_header, the name and start are the wrapper's, "WS_FILE" and 2;
// make_entry replaces both on import.
DirEntry dfs_header_entry(const uint8_t* header) {
  DirEntry entry;
  decode_dir_entry(header + kDfsEntryPos, &entry);
  return entry;
}

}  // namespace zor
