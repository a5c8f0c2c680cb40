// The start that every disk maintenance command shares.
#pragma once

namespace zor {

// In command-line mode asks for the disk (only with PAUSE); stops on Esc; mounts the drive of
// the run (after a failure the mount shows its message and asks once more); looks for Esc again.
// With `foreign_ok` a disk that is not ZOR-formatted or has a bad label is accepted too (a dump
// of the whole disk shows the blocks of any disk). Returns 0 or a negative code.
int open_command_volume(bool foreign_ok = false);

}  // namespace zor
