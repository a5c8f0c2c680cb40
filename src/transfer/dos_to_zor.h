// The DOS-to-ZOR copy: the DOS2ZOR command and the menu's "DOS to ZOR Copy".
//
// Each DOS file goes onto the mounted volume as a byte-exact image under a chosen type, as DOS
// text converted into NORIX, BDAT or ASCII records, or, when it starts with a DFS header, as the
// ZOR file the header describes. New files go after the last file or, with USEHOLE, into the room
// of purged files.
//
// A file replaced under OVERWRITE stays on the volume until its replacement is complete: the new
// data goes to free space, the new entry is added, and only then is the old entry purged. A
// failure at any point leaves the old file as it was.
#pragma once

#include <cstdint>
#include <string>

#include "volume/directory.h"

namespace zor {

// The command handler: copies the DOS files that g_run names (resolved by resolve_dos_source)
// onto the volume in g_run.drive. 0 or a negative error code.
int dos2zor_command();

// Copies one DOS file: `path` as it is shown and opened, `name` its name in its directory.
// `allocation` carries where the previous file of the same command went (a fresh Allocation for
// the first). 0 copied, 1 skipped, or a negative code.
int copy_one_dos_file(const std::string& path, const std::string& name, Allocation* allocation);

}  // namespace zor
