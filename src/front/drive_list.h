// The SCANDISKS listing of the drives.
#pragma once

namespace zor {

// Scans for external drives, then writes the PC drives and the external drives found to
// standard output. 0, or -47 when the output could not be written.
int list_drives();

}  // namespace zor
