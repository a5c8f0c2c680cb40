// The menu's report devices on this PC, and the report output a command writes to.
//
// PRN is the system's default printer through the print spooler (`lp`, when it is on the PATH),
// else /dev/lp0; LPT1 is /dev/lp0, LPT2 /dev/lp1, COM1 /dev/ttyS0 and COM2 /dev/ttyS1. A
// `device NAME: file=PATH` line of zortool's configuration file maps a device to any path
// instead. A device is available when it can be opened for writing.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/drive_mapping.h"

namespace zor {

// Where a report device writes: a path, or the spooler (an empty path).
struct ReportTarget {
  std::string path;
  bool spooler = false;
};
// `device` counts from 0 for PRN (kReportDeviceNames); `lp_on_path` tells whether the spooler
// can be started.
ReportTarget report_target(int device, const DriveMap& map, bool lp_on_path);

// Whether `lp` is on the PATH.
bool spooler_on_path();

// Opens every device for writing once and closes it again: available[i] for device i.
void probe_report_devices(const DriveMap& map, bool available[kReportDevices]);

// An open report output: a file or device, or the spooler's standard input.
struct ReportSink {
  int fd = -1;
  pid_t spooler = -1;
};
// 0, or -1 when the device cannot be opened.
int open_report_device(int device, const DriveMap& map, ReportSink* sink);
// Opens `path` for appending (made when it does not exist). 0 or -1.
int open_report_file(const std::string& path, ReportSink* sink);
// Writes all of `text` to `fd`. False when the write failed.
bool write_all(int fd, std::string_view text);
// Closes the output and waits for the spooler. False when the close or the spooler failed.
bool close_report(ReportSink* sink);

}  // namespace zor
