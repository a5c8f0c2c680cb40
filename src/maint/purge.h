// The purge command (ZORPURGE, ZORDELETE): marks the entries of the named file, or of every file
// that matches a pattern, as purged (type 0), and moves the end of the directory back to just
// after the last remaining file. Data blocks are never touched.
#pragma once

#include <string_view>

namespace zor {

// Purges on g_run.drive by g_run.zor_name / zor_pattern (every entry when no name is given).
// Shows "Purging: NAME" per file and the count. Returns 0 (also when the user stopped it, which
// run_handler turns into -41), the mount's code, -19 on an HFS disk, -41 on Esc before the walk,
// or a directory read or write error (the count then names only purges that reached the disk).
int purge_command();

// Whether to purge the file `name` (as shown): 1 yes, 0 no, -41 when the user pressed Esc (the
// abort state is then set). On the command line it asks only under PAUSE ("OK to purge file:
// NAME? " with N under the cursor; Y or y accept, N, n or Enter refuse); the menu asks on its
// soft keys.
int confirm_purge(std::string_view name);

// Last-file mode: purge only the last live file of the directory, which becomes the end of the
// directory itself. The menu sets it when its file-name field is left at its default
// (kLastFileFieldText) by setting RunOptions::purge_last_file; it is never in force on the
// command line.
inline constexpr const char* kLastFileFieldText = " last file on disk ";

}  // namespace zor
