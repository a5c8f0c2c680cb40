// The DOS file date and time of the virtual PC: a file's host modification time, in local time.
//
// DOS date word: bits 15-9 year - 1980, 8-5 month, 4-0 day. DOS time word: bits 15-11 hour,
// 10-5 minute, 4-0 seconds / 2. Host times outside 1980..2107 are held at the nearest end.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace zor {

struct DosFileTime {
  uint16_t date = 0;
  uint16_t time = 0;
};

DosFileTime host_to_dos_time(std::time_t host);
// -1 when the words name no time the host can represent.
std::time_t dos_to_host_time(DosFileTime dos);

// The DOS time of an open file or of a path; 0, or -1 when the host cannot examine it.
int get_dos_file_time(int fd, DosFileTime* dos);
int get_dos_file_time(const std::string& path, DosFileTime* dos);
// Sets the file's modification time (the access time is left alone); 0 or -1.
int set_dos_file_time(int fd, DosFileTime dos);
int set_dos_file_time(const std::string& path, DosFileTime dos);

}  // namespace zor
