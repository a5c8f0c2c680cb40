// The zero-disk command (ZERODISK): empties the directory of a ZOR volume by putting the end
// marker into its first entry, optionally with a new volume label and directory length. The disk
// is not formatted and no data block is touched.
#pragma once

namespace zor {

// Warns, asks ask_proceed, then writes the label block (only when g_run.new_label or
// g_run.new_dir_blocks asks for a change) and directory block 0. Returns 0 (also when the user
// answered no: nothing is written), the mount's code, a write or read error, or -41 on Esc
// before the question (Esc at the question leaves the abort state for run_handler).
int zero_disk_command();

// "Do you want to proceed? Y/N " on the command line, whatever PAUSE says: Y or y answer 1 and
// echo Y on standard output, any other key answers 0 and echoes N. The menu asks on its soft keys.
int ask_proceed();

}  // namespace zor
