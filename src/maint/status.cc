// The media status command.
#include "maint/status.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "maint/command_volume.h"
#include "volume/block_device.h"
#include "volume/directory.h"
#include "volume/drive_driver.h"
#include "volume/volume_info.h"

namespace zor {

namespace {

template <typename... Args>
bool report(const char* format, Args... args) {
  char buf[160];
  std::snprintf(buf, sizeof buf, format, args...);
  return show_line(buf, LINE_RESULT);
}

}  // namespace

// How the blocks are counted. The used area grows from the end of the directory; `end` is the
// end of the used area so far (it never moves back, and never past the volume, so damaged or
// unordered extents cannot count a block twice):
//  - The free room before a live file is a null area when purged entries come just before that
//    file, or when it is the first entry (the room between the directory and the first file).
//    Its size runs from `end` to the file's start: the gap that the allocator offers as a hole.
//  - Free room between two live files without a purged entry between them cannot be reused and
//    counts as used; so do the stale extents of purged entries, which are never measured.
//  - Trailing free blocks run from `end` to the total; purged entries after the last live file
//    lie in that room.
// So null blocks + trailing free blocks + used blocks = total blocks, and the largest free area
// is the largest hole behind purged entries or the trailing room, whichever is larger: the
// largest file that an append or a copy with USEHOLE can place. (The room before a first live
// file with no purged entry before it is counted as null but is not a hole a file can take.)
int compute_statistics(MediaStatistics* stats) {
  MediaStatistics s;
  const VolumeInfo& v = mounted_volume().volume;
  const uint64_t total = v.total_blocks;
  uint64_t end = std::min<uint64_t>(total, uint64_t{v.dir_start} + v.dir_blocks);
  bool first = true;
  bool after_purged = false;
  uint64_t largest_hole = 0;

  DirWalk walk(WALK_STATUS);
  int r;
  while ((r = walk.next()) > 0) {
    const DirEntry& e = walk.entry();
    if (e.type == TYPE_NULL) {
      ++s.null_files;
      after_purged = true;
      continue;
    }
    ++s.files;
    const uint64_t start = std::min<uint64_t>(total, e.start);
    if ((first || after_purged) && start > end) {
      s.null_blocks += static_cast<uint32_t>(start - end);
      if (after_purged) largest_hole = std::max(largest_hole, start - end);
    }
    end = std::max(end, std::min<uint64_t>(total, start + e.length));
    first = false;
    after_purged = false;
  }
  if (r < 0) return r;
  s.trailing_free = static_cast<uint32_t>(total - end);
  s.largest_free = static_cast<uint32_t>(std::max<uint64_t>(largest_hole, s.trailing_free));
  *stats = s;
  return 0;
}

int status_command() {
  int r = open_command_volume();
  if (r < 0) return r;

  const VolumeInfo& v = mounted_volume().volume;
  const bool pc = is_pc_drive(v.drive);
  const int dir_blocks = v.dir_blocks;
  bool ok =
      report("Statistics for the disk in drive %s", g_run.drive_text.c_str()) &&
      show_line("", LINE_RESULT) &&
      report("[Device type] %s [Format] %s", pc ? "PC drive" : "TD70 external",
             mounted_volume().hfs ? "HFS" : "ZOR") &&
      report("[Volume label] %s", mounted_volume().label) &&
      report("[Number of directory pages] %d (space for %d files)", dir_blocks, 8 * dir_blocks) &&
      report("[Number of sides] %d  [Sectors/Track] %d", v.medium_kind == 2 ? 1 : 2,
             int{v.sectors_per_track}) &&
      report("[Bytes/Sector] %d  [Total Capacity] %luKB (1KB = 1024bytes)", int{v.sector_bytes},
             static_cast<unsigned long>(v.total_blocks / 4)) &&
      (v.interleave == -1 || report("[Interleave] %d", int{v.interleave}));
  if (!ok) return ERR_OUTPUT_DEVICE;

  MediaStatistics s;
  // A directory that cannot be read ends the report after the medium's lines.
  if (compute_statistics(&s) < 0) return 0;

  const int available = 8 * dir_blocks - s.null_files - s.files;
  const unsigned long unused = static_cast<unsigned long>(s.null_blocks) + s.trailing_free;
  ok = report("[Number of files] %d  [Number of null files] %d", s.files, s.null_files) &&
       (available > 0 ? report("[Total available directory entries] %d", available)
                      : show_line("Directory is full.", LINE_RESULT)) &&
       report("[Total used] %lu blocks (256 bytes)  [Total unused] %lu blocks",
              static_cast<unsigned long>(v.total_blocks) - unused, unused) &&
       report("[Total null blocks] %lu  [Trailing free blocks] %lu",
              static_cast<unsigned long>(s.null_blocks),
              static_cast<unsigned long>(s.trailing_free)) &&
       report("[Largest free] %lu blocks", static_cast<unsigned long>(s.largest_free));
  return ok ? 0 : ERR_OUTPUT_DEVICE;
}

}  // namespace zor
