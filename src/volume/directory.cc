// Directory operations.
//
//   walk         DirWalk::next and its three stop rules
//   search       find_name
//   allocation   find_space, add_entry, purge_entry_at
//   pickers      list_zor_files
#include "volume/directory.h"

#include <algorithm>
#include <cstring>

#include "core/error_codes.h"
#include "volume/block_device.h"
#include "volume/volume_info.h"
#include "volume/zor_format.h"

namespace zor {

namespace {

bool ends_walk(const DirEntry& e, WalkRule rule) {
  switch (rule) {
    case WALK_LISTING:
      return ends_listing_walk(e);
    case WALK_STATUS:
      return is_end_marker(e) || e.name[0] == 0;
    case WALK_SEARCH:
      return is_end_marker(e);
  }
  return true;
}

DirPosition after(DirPosition p) {
  return p.slot == kEntriesPerBlock - 1 ? DirPosition{p.block + 1, 0}
                                        : DirPosition{p.block, p.slot + 1};
}

// Sets the type of slot 0 of directory block `block` to the end marker, keeping the rest of
// that entry's bytes.
int write_end_marker(int block) {
  uint8_t data[kBlockBytes];
  int r = read_dir_block(data, block);
  if (r < 0) return r;
  put_be16(data, 10, TYPE_END);
  return write_dir_block(data, block);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Walk

int DirWalk::next() {
  if (ended_) return 0;
  DirPosition p = after(position_);
  if (position_.slot < 0) p = {0, 0};
  if (p.block >= mounted_volume().volume.dir_blocks) {
    ended_ = true;
    return 0;
  }
  if (p.block != loaded_block_) {
    int r = read_dir_block(block_, p.block);
    if (r < 0) {
      ended_ = true;
      return r;
    }
    loaded_block_ = p.block;
  }
  position_ = p;
  decode_dir_entry(raw(), &entry_);
  if (ends_walk(entry_, rule_)) {
    ended_ = true;
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Search

namespace {

// A live entry of that name: the stored name cut at its first NUL and blank-padded.
bool is_live_named(const DirEntry& e, const char* name10) {
  if (e.type == TYPE_NULL) return false;
  char stored[kNameBytes];
  std::memset(stored, ' ', sizeof stored);
  for (int i = 0; i < kNameBytes && e.name[i] != 0; ++i) stored[i] = e.name[i];
  return std::memcmp(stored, name10, kNameBytes) == 0;
}

}  // namespace

int find_name(const char* name10, FoundEntry* found) {
  DirWalk walk(WALK_SEARCH);
  int r;
  while ((r = walk.next()) > 0) {
    if (!is_live_named(walk.entry(), name10)) continue;
    found->entry = walk.entry();
    found->position = walk.position();
    std::memcpy(found->raw, walk.raw(), kDirEntryBytes);
    return 0;
  }
  return r < 0 ? r : ERR_NOT_FOUND;
}

int find_all_named(const char* name10, std::vector<DirPosition>* positions) {
  DirWalk walk(WALK_SEARCH);
  int r;
  while ((r = walk.next()) > 0)
    if (is_live_named(walk.entry(), name10)) positions->push_back(walk.position());
  return r < 0 ? r : 0;
}

// ---------------------------------------------------------------------------------------------
// Allocation

int find_space(uint32_t need, SpaceRules rules, Allocation* out) {
  Allocation a;
  const VolumeInfo& v = mounted_volume().volume;
  const int64_t total = v.total_blocks;
  const uint32_t base = static_cast<uint32_t>(v.dir_start) + v.dir_blocks;

  if (rules.zero_disk) {
    // The copy rebuilds the directory from its first slot; only block 0 must be readable.
    uint8_t block[kBlockBytes];
    int r = read_dir_block(block, 0);
    if (r < 0) return r;
    a.start = base;
    a.trailing_space = total - base;
    *out = a;
    return 0;
  }

  // Block numbers are kept in 64 bits so that stale or corrupt extents cannot wrap around.
  int64_t next_free = base;
  // The furthest end of a live file listed so far. In a directory in start order it is never
  // beyond next_free; where a file is listed after one further out, it keeps the new file from
  // being put over that one.
  int64_t live_end = base;
  auto used_end = [&] { return std::max(next_free, live_end); };
  bool previous_used = true;
  int64_t hole_start = 0;
  DirWalk walk(WALK_LISTING);
  int r;
  while ((r = walk.next()) > 0) {
    const DirEntry& e = walk.entry();
    if (e.type == TYPE_NULL && !a.hole_found) {
      if (previous_used) {
        a.hole_position = walk.position();
        hole_start = used_end();
        previous_used = false;
      }
      continue;
    }
    const int64_t e_start = e.start;
    const int64_t e_end = e_start + e.length;
    const bool live = e.type != TYPE_NULL;
    if (!previous_used) {
      int64_t size = e_start - hole_start;
      if (size >= need) {
        a.hole_found = true;
        a.hole_size = size;
        a.hole_start = static_cast<uint32_t>(hole_start);
      }
    } else if (a.hole_found && live && e_start < a.hole_start + a.hole_size &&
               e_end > a.hole_start) {
      // A file listed later lies in the hole: the hole ends where that file starts, and one that
      // no longer holds the new file is not used.
      a.hole_size = std::max<int64_t>(0, e_start - a.hole_start);
      if (a.hole_size < need) a.hole_found = false;
    }
    next_free = e_end;
    if (live) live_end = std::max(live_end, e_end);
    a.position = after(walk.position());
    previous_used = true;
  }
  if (r < 0) return r;

  const int64_t end = used_end();
  a.start = static_cast<uint32_t>(end > UINT32_MAX ? UINT32_MAX : end);
  if (rules.use_holes) {
    if (!a.hole_found && !previous_used && total - end >= need) {
      // The directory ends in a run of purged entries: that run is a hole reaching to the end.
      a.hole_found = true;
      a.hole_size = total - end;
      a.hole_start = static_cast<uint32_t>(hole_start);
    }
    if (a.hole_found && a.hole_start <= next_free) {
      a.in_hole = true;
      a.position = a.hole_position;
      a.start = a.hole_start;
    }
  }
  a.trailing_space = total - end;
  *out = a;
  if (a.position.block >= mounted_volume().volume.dir_blocks && !a.in_hole) return ERR_DIR_FULL;
  return 0;
}

bool allocation_past_directory(const Allocation& a) {
  return a.position.block >= mounted_volume().volume.dir_blocks;
}

int add_entry(Allocation* allocation, const uint8_t* entry) {
  Allocation& a = *allocation;
  if (a.position.block >= mounted_volume().volume.dir_blocks) return ERR_DIR_FULL;
  uint8_t block[kBlockBytes];
  int r = read_dir_block(block, a.position.block);
  if (r < 0) return r;
  std::memcpy(block + a.position.slot * kDirEntryBytes, entry, kDirEntryBytes);
  const bool marker = !a.in_hole;
  const bool last_slot = a.position.slot == kEntriesPerBlock - 1;
  if (marker && !last_slot) put_be16(block, (a.position.slot + 1) * kDirEntryBytes + 10, TYPE_END);
  // An entry in a block's last slot takes the end marker in the next block, and the marker goes
  // first: the entry written before it would let the walk run on into whatever entries the next
  // block still holds (those ZERODISK cut off, with their old blocks now reused).
  if (marker && last_slot && a.position.block + 1 < mounted_volume().volume.dir_blocks) {
    r = write_end_marker(a.position.block + 1);
    if (r < 0) return r;
  }
  r = write_dir_block(block, a.position.block);
  if (r < 0) return r;
  if (!marker) return 0;
  a.position = after(a.position);
  return 0;
}

int purge_entry_at(DirPosition position) {
  uint8_t block[kBlockBytes];
  int r = read_dir_block(block, position.block);
  if (r < 0) return r;
  put_be16(block, position.slot * kDirEntryBytes + 10, TYPE_NULL);
  return write_dir_block(block, position.block);
}

// ---------------------------------------------------------------------------------------------
// Pickers

int list_zor_files(int drive, std::vector<std::string>* rows) {
  int r = mount_volume(drive, HFS_ACCEPTED);  // the pickers list HFS disks too
  if (r < 0) return r;
  DirWalk walk(WALK_LISTING);
  while ((r = walk.next()) > 0) {
    const DirEntry& e = walk.entry();
    if (e.type == TYPE_NULL) continue;
    std::string row(e.name, kNameBytes);
    if (mounted_volume().hfs)
      for (char& c : row)
        if (c == 0) c = ' ';
    row += list_type_label(e.type);
    rows->push_back(row);
  }
  return r;
}

}  // namespace zor
