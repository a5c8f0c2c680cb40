// The ZOR-to-DOS copy: zortool's ZOR2DOS command, the menu's "ZOR to DOS Copy" and the copy of
// the zor2dos program. Reads every setting from g_run.
#pragma once

#include <cstdint>

#include "transfer/copy_plan.h"

namespace zor {

// The command handler: mounts g_run.drive, copies every selected file and reports the count.
// Returns 0 or a negative error code (-41 when the user stopped it).
int zor2dos_command();

// Copies one file, given its 32-byte directory entry as stored, as a step of zor2dos_command.
// 0 copied, 1 skipped, or a negative error code. The DOS file appears under its name when the
// command ends, with the others it copied.
int copy_one_zor_file(const uint8_t* entry);

// The block counts a copy reads at a time, and the transfer buffer they fill.
inline constexpr uint32_t kTransferBlocks = 32;

}  // namespace zor
