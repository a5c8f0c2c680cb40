// Directory operations on the mounted volume: the walk, the name search, finding room for a new
// file, writing its entry with the end marker, purging an entry, and the file list for pickers.
//
// The directory is a fixed array of 32-byte entries, 8 to a block, used from the front; there is
// no index, no sorting and no compaction. Everything goes through read_dir_block and
// write_dir_block (volume/block_device.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "volume/zor_format.h"

namespace zor {

// An entry's place: directory block (0-based from the directory start) and slot 0..7.
struct DirPosition {
  int block = 0;
  int slot = 0;
  bool operator==(const DirPosition&) const = default;
};

// Where a walk ends, besides after the last directory block.
enum WalkRule : int {
  WALK_LISTING,  // at type 0xFFFF, or a name beginning with 0x00 or 0xFF (copy, catalog, list)
  WALK_STATUS,   // at type 0xFFFF, or a name beginning with 0x00 (media statistics)
  WALK_SEARCH,   // at type 0xFFFF only (find_name)
};

// Walks the entries in order, one directory block at a time:
//   DirWalk walk(WALK_LISTING);
//   int r;
//   while ((r = walk.next()) > 0) { ... walk.entry().name ... }
//   if (r < 0) return r;  // read error
// Purged entries (type 0) are delivered; each caller decides whether to skip them.
class DirWalk {
 public:
  explicit DirWalk(WalkRule rule) : rule_(rule) {}

  // 1 when an entry is at position(), 0 when the walk has ended, or a negative read error.
  int next();

  // The current entry, decoded, and its 32 bytes as stored.
  const DirEntry& entry() const { return entry_; }
  const uint8_t* raw() const { return block_ + position_.slot * kDirEntryBytes; }
  DirPosition position() const { return position_; }

 private:
  WalkRule rule_;
  DirPosition position_{0, -1};
  int loaded_block_ = -1;
  bool ended_ = false;
  DirEntry entry_;
  uint8_t block_[kBlockBytes] = {};
};

// The result of find_name.
struct FoundEntry {
  DirEntry entry;  // name as stored, type, start block, length, ...
  DirPosition position;
  uint8_t raw[kDirEntryBytes] = {};  // the entry's 32 bytes as stored
};

// Looks `name10` (10 bytes, blank-padded) up. Stored names are cut at their first NUL and
// blank-padded before the byte-for-byte comparison. Purged entries are skipped; the search ends
// only at type 0xFFFF or after the last block. Returns 0 with *found filled, -6, or a read error.
int find_name(const char* name10, FoundEntry* found);
// The positions of every live entry named as find_name compares, in directory order, within the
// same walk. 0 or a read error.
int find_all_named(const char* name10, std::vector<DirPosition>* positions);

// The result of find_space, kept by the caller until the entry is written by add_entry.
struct Allocation {
  DirPosition position;        // where the new entry goes
  uint32_t start = 0;          // its first block
  int64_t trailing_space = 0;  // total blocks - the end of the used area (may be < 0)
  bool hole_found = false;     // a run of purged entries whose gap holds the file
  DirPosition hole_position;
  uint32_t hole_start = 0;
  int64_t hole_size = 0;
  bool in_hole = false;  // the new entry goes into that hole (USEHOLE)
};

// How find_space chooses: the USEHOLE and ZERO options of the command.
struct SpaceRules {
  bool use_holes = false;
  bool zero_disk = false;
};

// Finds room for a file of `need` blocks and fills *out, appending after the last used entry or,
// with `use_holes`, in the first run of purged entries whose gap holds it. With `zero_disk` the
// directory is taken as empty. The new file never goes over a live file: in a directory that
// does not list its files in start order it goes after the one that ends furthest out, and a
// hole ends where a file listed after it begins. Returns 0, -7 when no directory slot is left
// (*out still filled), or a read error (*out unchanged).
int find_space(uint32_t need, SpaceRules rules, Allocation* out);

// Writes `entry` (32 bytes) at a->position and keeps the end marker after it (not for an entry
// that went into a hole). The position then moves to the next slot. 0 or an error.
int add_entry(Allocation* a, const uint8_t* entry);

// True when a.position is already past the last directory slot.
bool allocation_past_directory(const Allocation& a);

// Marks the entry at `position` purged (type 0) and writes its block. 0 or an error.
int purge_entry_at(DirPosition position);

// Mounts `drive` and lists its live files for the pickers: per entry of nonzero type, 16
// characters, the 10 name bytes (on an HFS disk with NULs as blanks) and the type's list label.
// Returns 0 or the mount's or a read error.
int list_zor_files(int drive, std::vector<std::string>* rows);

}  // namespace zor
