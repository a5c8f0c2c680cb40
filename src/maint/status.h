// The media status command (ZORSTATUS): the medium in a drive and how its space and directory
// are used.
#pragma once

#include <cstdint>

namespace zor {

// The space and directory figures of the mounted volume, from one directory walk.
struct MediaStatistics {
  int files = 0;               // entries of nonzero type before the end of the directory
  int null_files = 0;          // purged entries before the end
  uint32_t null_blocks = 0;    // free room between files, held by purged entries
  uint32_t trailing_free = 0;  // blocks after the last file
  uint32_t largest_free = 0;   // the largest single area a new file could take
};

// Walks the directory of the mounted volume. Returns 0 or a read error.
int compute_statistics(MediaStatistics* stats);

// Reports on g_run.drive. Returns 0 or a negative code (the mount's, -41, -47).
int status_command();

}  // namespace zor
