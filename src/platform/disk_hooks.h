// The trace and the fault injection of the virtual diskette service.
//
// Every call the service receives passes through here once, before and after it runs, so a test
// (or a user, through ZOR_DISK_TRACE and ZOR_DISK_FAULT) can read what the system asked of the
// drives and make chosen calls fail as a worn disk or a failing drive would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/disk_medium.h"

namespace zor {

// The interrupt 13h functions the service offers, and DISK_SAVE (saving a medium at shutdown,
// not a BIOS call) for faults.
enum DiskFunction : uint8_t {
  DISK_RESET = 0x00,
  DISK_READ = 0x02,
  DISK_WRITE = 0x03,
  DISK_VERIFY = 0x04,
  DISK_FORMAT = 0x05,
  DISK_GET_TYPE = 0x15,
  DISK_SET_MEDIA_TYPE = 0x17,
  DISK_SAVE = 0xF0,
  DISK_ANY_TRANSFER = 0xFF,  // faults: read, write, verify and format
};

// One call as the service received and answered it.
struct DiskCall {
  uint8_t function = DISK_RESET;
  uint8_t drive = 0;        // DL
  uint8_t cylinder = 0;     // CH
  uint8_t head = 0;         // DH
  uint8_t sector = 0;       // CL
  uint8_t count = 0;        // AL: sectors; the media type for function 17h
  uint8_t size_code = 0;    // parameter table in force: byte 3 (N)
  uint8_t last_sector = 0;  // byte 4 (end of track)
  uint8_t format_gap = 0;   // byte 7
  uint8_t fill = 0;         // byte 8
  int rate_kbps = 0;        // data rate of a transfer, 0 for other calls
  uint8_t status = 0;       // AH returned (the drive type for function 15h)
  uint8_t done = 0;         // AL returned: sectors transferred
};

// "read A: 0/1/0 N=1 eot=16 500 -> 04" and the like; " x9" follows the address when more than
// one sector is asked for.
std::string disk_call_text(const DiskCall& call);

// Records every call from now on (the earlier record is dropped) until disk_trace_stop.
void disk_trace_start();
void disk_trace_stop();
const std::vector<DiskCall>& disk_trace();
std::vector<std::string> disk_trace_lines();
// Also writes each call as a line to the file as it happens. False when it cannot be opened.
bool disk_trace_to_file(const std::string& path);

// A rule that makes matching calls fail with `status`.
struct DiskFault {
  uint8_t function = DISK_WRITE;  // a DiskFunction
  int drive = -1;                 // -1: any
  int cylinder = -1;
  int head = -1;
  int nth = 0;                // 0: every matching call; n: the n-th matching call only
  bool from_then_on = false;  // with nth: that call and every later matching one
  uint8_t status = DISK_CONTROLLER_FAILURE;
  bool kill = false;  // the program dies at the call (SIGKILL), as if the power failed
  int seen = 0;       // matching calls so far
};

void disk_fault_add(const DiskFault& fault);
void disk_fault_clear();
// Parses rules such as "write:nth=3", "verify:cyl=78:status=0x10", "save:drive=A", separated by
// commas. Words: the function (read, write, verify, format, any, save), drive=A|B|EXP1|EXP2,
// cyl=N, head=N, nth=N, from (with nth), status=N, kill (the program is killed at the call,
// before it runs).
bool disk_fault_parse(const std::string& text, std::vector<DiskFault>* faults, std::string* error);

// For the service: the injected status for a call about to run (0: none), and the record of it.
uint8_t disk_fault_check(const DiskCall& call);
void disk_trace_record(const DiskCall& call);
// For saving: the service names the drive it saves; a saver asks before it replaces a file.
void disk_fault_set_saving_drive(int drive);
bool disk_fault_refuses_save();

// "A:", "B:", "EXP1:", "EXP2:".
const char* disk_drive_name(int drive);
// 0..3 for a drive name (with or without the colon, any case), else -1.
int disk_drive_from_name(const std::string& name);

}  // namespace zor
