// The PC floppy drives under the block device layer.
//
// The floppy driver joins here; until it does, every PC drive answers as holding no disk, which
// is what the virtual diskette service offers so far.
#include "front/error_codes.h"
#include "volume/drive_ops.h"

namespace {

int pc_open_medium(int) { return ERR_NO_DISK; }
int pc_read(int, uint32_t, uint32_t, uint8_t*) { return ERR_NO_DISK; }
int pc_write(int, uint32_t, uint32_t, const uint8_t*) { return ERR_NO_DISK; }

}  // namespace

const DriveOps kPcFloppyOps{pc_open_medium, nullptr, pc_read, pc_write};
