// The start and the end of a run of zortool or zor2dos, around the PC drives.
#include <string>

#include "core/error_codes.h"
#include "core/messages.h"
#include "floppy/break_handlers.h"
#include "floppy/pc_drive.h"
#include "platform/bios_disk.h"
#include "volume/drive_driver.h"
#include "volume/drive_table.h"
#include "volume/volume_info.h"

namespace zor {

int start_pc_drives() {
  std::string error;
  if (disk_service_start(&error) != 0) {
    show_line(error, LINE_MESSAGE);
    restore_break_checking();
    return ERR_SHOWN;
  }
  count_pc_drives();
  (void)install_drive_driver(DRIVE_PC, &kPcFloppyDriver);
  reset_drive_table();  // names the drives the PC driver counted
  return 0;
}

int end_run(int code) {
  int status = code == 0 ? 0 : 255;
  if (code < 0) show_message(code);
  restore_drive_types();
  restore_break_handlers();
  restore_break_checking();
  disk_service_shutdown();
  // Disk images take their changes here: a run that found nothing wrong has still failed when an
  // image could not keep what it wrote.
  if (status == 0 && disk_service_save_failed()) {
    show_message(ERR_WRITE);
    status = 255;
  }
  return status;
}

int lock_command_drive(int drive, bool only_reads) {
  disk_service_set_lock_mode(!only_reads);
  if (drive < 0) return 0;
  DriveSlot slot = locate_drive(drive);
  if (slot.family == DRIVE_PC) return disk_service_lock(slot.unit);  // the BIOS unit
  ExternalDriveSummary summary;
  if (!slot.driver->summary || !slot.driver->summary(slot.driver->self, slot.unit, &summary))
    return 0;
  return disk_service_lock_external(summary.address, summary.unit, summary.volume,
                                    drive_display_name(drive));
}

}  // namespace zor
