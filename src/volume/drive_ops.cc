// The driver table of the block device layer.
#include "volume/drive_ops.h"

#include "core/error_codes.h"
#include "volume/volume_info.h"

namespace {

// The TD70/TS70 driver joins here. Until then no external drive answers: a mount reports
// the failed description as a time-out, and no transfer reaches a medium.
int no_external_drive(int) { return ERR_TIMEOUT; }
int no_external_read(int, uint32_t, uint32_t, uint8_t*) { return ERR_TIMEOUT; }
int no_external_write(int, uint32_t, uint32_t, const uint8_t*) { return ERR_TIMEOUT; }
constexpr DriveOps kNoExternalOps{no_external_drive, nullptr, no_external_read, no_external_write};

// The PC floppy driver takes its place at program start (floppy/pc_drive.h).
const DriveOps* g_ops[2] = {&kNoExternalOps, &kNoExternalOps};

}  // namespace

const DriveOps& drive_ops(int drive) {
  return *g_ops[drive >= 0 && drive < g_pc_drive_count ? DRIVE_PC : DRIVE_EXTERNAL];
}

const DriveOps* set_drive_ops(DriveFamily family, const DriveOps* ops) {
  const DriveOps* old = g_ops[family];
  g_ops[family] = ops;
  return old;
}
