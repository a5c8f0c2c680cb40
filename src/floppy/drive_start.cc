// Program start for the PC drives, shared by zortool and zor2dos.
#include <cstdlib>
#include <string>

#include "floppy/break_handlers.h"
#include "core/messages.h"
#include "platform/bios_disk.h"
#include "floppy/pc_drive.h"
#include "volume/drive_table.h"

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
