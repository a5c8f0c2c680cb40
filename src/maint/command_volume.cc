/*
 * Mounts the run's drive for a command, checking for Esc before and after.
 */
#include "maint/command_volume.h"

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "volume/block_device.h"

namespace zor {

int open_command_volume(bool foreign_ok) {
  if (g_run.command_line) prompt_insert_disk(0);
  if (g_abort) return ERR_ABORTED;
  int r = mount_with_retry(g_run.drive, hfs_rule(g_run.command));
  if (r < 0 && !(foreign_ok && (r == ERR_NOT_ZOR || r == ERR_BAD_LABEL))) return r;
  if (poll_abort()) return ERR_ABORTED;
  // Also reached after a tolerated mount failure, whose code the caller never sees.
  return 0;
}

}  // namespace zor
