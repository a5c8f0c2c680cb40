// The PC floppy drives as a driver of the block device layer, and the program start that brings
// them up.
#pragma once

#include "volume/drive_driver.h"
#include "volume/format_request.h"
#include "volume/volume_info.h"

namespace zor {

// The PC floppy driver's record (slot DRIVE_PC of the driver table).
extern const DriveDriver kPcFloppyDriver;

// Writes the label block and the empty directory on PC drive request.unit, with the geometry of
// the format run in the working geometry. Result: FORMAT_OK; FORMAT_DIRECTORY_FAILED (a write
// failed; g_format_failing_track is its cylinder); FORMAT_ABORTED; FORMAT_NO_DISK (the drive
// timed out).
int write_pc_directory(const FormatRequest& request, const FormatDialogue& dialogue);

// The options of the run that the PC floppy driver follows. With `toshiba` (the TOSHIBA option) a
// disk is never taken for a DOS disk and the stored 3.5" geometry is not trusted. The programs
// set them once the options are known, before a command mounts a disk.
struct PcDriveOptions {
  bool toshiba = false;
};
void set_pc_drive_options(PcDriveOptions options);

// The PC floppy driver's state, its `self`: the run's options, the drives found at start-up and
// each drive's record as last mounted (with its BIOS drive class), which the next mount of the
// drive starts from.
struct PcDrives {
  PcDriveOptions options;
  int count = 0;  // P: drive indexes 0..P-1
  VolumeInfo drive[kMaxPcDrives];
};
PcDrives& pc_drives();

// Start-up: P from the equipment word, plus expander drives found by probing BIOS drives 2, 3;
// each drive's record starts without a medium (kind and sector code 0) and with its class.
void count_pc_drives();
// Exit: every PC drive's BIOS media type back to its drive class.
void restore_drive_types();

// The DOS-disk test of a PC drive: 1 when cylinder 0, head 0, sector 1, read with the standard
// DOS parameters, starts with a jump (0xEB or 0xE9); 0 when it does not; else the negated BIOS
// status after 3 failed reads. The driver skips it under TOSHIBA.
int is_dos_disk(int bios_drive);

// Program start: starts the diskette service (the drive mapping), counts the PC drives, resets
// the drive table and puts the PC floppy driver under the block layer. 0, or ERR_SHOWN when the
// service refused the mapping (its message shown, the break checking put back): the program
// then ends with status 255.
[[nodiscard]] int start_pc_drives();

// The end of every run: shows the message of a negative code (positive codes and ERR_SHOWN have
// shown their own), puts back the drives' media types, the break handling and the terminal, and
// closes the diskette service. Returns the exit status: 0 for code 0, 255 otherwise, and 255
// too when a disk image could not keep what the run wrote.
[[nodiscard]] int end_run(int code);

// Before a command runs: locks the medium of the command's drive `drive`, PC or external,
// shared when the command only reads it, else exclusive, and makes that the lock of any
// other drive the command opens. 0, or -1 after the message that the image is in use.
int lock_command_drive(int drive, bool only_reads);

}  // namespace zor
