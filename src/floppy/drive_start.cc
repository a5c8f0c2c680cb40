// Program start for the PC drives, shared by zortool and zor2dos.
#include <cstdlib>
#include <string>

#include "floppy/break_handlers.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "platform/bios_disk.h"
#include "floppy/pc_drive.h"
#include "volume/drive_table.h"
#include "volume/volume_info.h"

void start_pc_drives_or_end() {
  std::string error;
  if (disk_service_start(&error) != 0) {
    show_line(error, LINE_MESSAGE);
    restore_break_checking();
    std::exit(255);
  }
  count_pc_drives();
  reset_drive_table();
  (void)install_drive_driver(DRIVE_PC, &kPcFloppyDriver);
}

int lock_command_drive(bool only_reads) {
  disk_service_set_lock_mode(!only_reads);
  // PC drive indexes are the BIOS units.
  if (g_run.drive < 0 || g_run.drive >= g_pc_drive_count) return 0;
  return disk_service_lock(g_run.drive);
}
