// The system's result codes: 0 or a positive count on success, a negative code on failure.
// Code c shows entry -c of the message table (core/messages.cc).
#pragma once

namespace zor {

enum ErrorCode : int {
  ERR_NOT_PRESENT = -1,  // "Disk not present in drive %s or can't read the disk."
  ERR_NOT_ZOR = -2,
  ERR_BAD_LABEL = -3,
  ERR_READ = -4,
  ERR_WRITE = -5,
  ERR_NOT_FOUND = -6,
  ERR_DIR_FULL = -7,
  ERR_DISK_FULL = -8,
  ERR_MISSING_PARAM = -9,
  ERR_NO_DISK = -10,
  ERR_OUT_OF_RANGE = -11,
  ERR_EMPTY_SOURCE = -12,
  ERR_WRITE_PROTECTED = -13,
  ERR_TIMEOUT = -14,
  ERR_UNKNOWN = -15,
  ERR_INVALID_PARAM = -16,
  ERR_UNFORMATTED = -17,
  ERR_DISK_CHANGED = -18,
  ERR_HFS = -19,
  ERR_SAME_DRIVE = -20,
  ERR_SHOWN = -21,  // the command already showed its own message
  ERR_DUMP_START = -22,
  ERR_DOS_CREATE = -33,
  ERR_DOS_WRITE = -34,
  ERR_DOS_READ = -35,
  ERR_DOS_DISK_FULL = -36,
  ERR_CONFLICT = -37,
  ERR_UNKNOWN_OPTION = -38,
  ERR_DOS_OPEN = -39,
  ERR_DOS_DISK = -40,  // the disk is DOS-formatted
  ERR_ABORTED = -41,
  ERR_DOS_MKDIR = -42,
  ERR_DOS_FILE_MISSING = -43,
  ERR_DOS_PATH_MISSING = -44,
  ERR_BAD_TYPE = -45,
  ERR_DOS_ACCESS = -46,
  ERR_OUTPUT_DEVICE = -47,
  ERR_OUTPUT_ACCESS = -48,
  ERR_DOS_WRITE_PROTECTED = -49,
};

inline constexpr int kMessageCount = 50;  // entries 0..49

}  // namespace zor
