/*
 * Converts between the host's time_t and the packed DOS date and time words, and reads or sets a
 * file's modification time in that form. Both directions use the host's local time zone, so one
 * file gives different words under another zone. Reading goes from stat through host_to_dos_time;
 * setting goes through dos_to_host_time in set_mtime, which serves both the descriptor and the
 * path form.
 */
#include "platform/dos_time.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace zor {

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = kFirstYear + 127;

// Sets the modification time of `path`, or of `fd` when `path` is null.
int set_mtime(const char* path, int fd, DosFileTime dos) {
  const std::time_t host = dos_to_host_time(dos);
  // Refused before any call on the file, which so keeps the time it has.
  if (host == static_cast<std::time_t>(-1)) return -1;
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = host;
  times[1].tv_nsec = 0;
  const int rc = path != nullptr ? utimensat(AT_FDCWD, path, times, 0) : futimens(fd, times);
  return rc == 0 ? 0 : -1;
}

}  // namespace

DosFileTime host_to_dos_time(std::time_t host) {
  std::tm tm{};
  if (localtime_r(&host, &tm) == nullptr) return DosFileTime{};
  const int year = tm.tm_year + 1900;
  if (year < kFirstYear) return DosFileTime{static_cast<uint16_t>((1 << 5) | 1), 0};
  if (year > kLastYear) {
    return DosFileTime{static_cast<uint16_t>((127 << 9) | (12 << 5) | 31),
                       static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)};
  }
  DosFileTime dos;
  // 15 March 2024, 13:45:31 packs to date 0x586F (44, 3, 15) and time 0x6DAF (13, 45, 15); the odd
  // second is lost, so it reads back as 13:45:30.
  dos.date =
      static_cast<uint16_t>(((year - kFirstYear) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  // A leap second (60) still fits: the two-second count is 30, within its five bits.
  dos.time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return dos;
}

std::time_t dos_to_host_time(DosFileTime dos) {
  std::tm tm{};
  tm.tm_year = kFirstYear + (dos.date >> 9) - 1900;
  tm.tm_mon = ((dos.date >> 5) & 0x0F) - 1;
  tm.tm_mday = dos.date & 0x1F;
  tm.tm_hour = dos.time >> 11;
  tm.tm_min = (dos.time >> 5) & 0x3F;
  tm.tm_sec = (dos.time & 0x1F) * 2;
  tm.tm_isdst = -1;  // let the host decide whether summer time applied then
  return std::mktime(&tm);
}

int get_dos_file_time(int fd, DosFileTime* dos) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return -1;
  *dos = host_to_dos_time(st.st_mtime);
  return 0;
}

int get_dos_file_time(const std::string& path, DosFileTime* dos) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  *dos = host_to_dos_time(st.st_mtime);
  return 0;
}

int set_dos_file_time(int fd, DosFileTime dos) { return set_mtime(nullptr, fd, dos); }

int set_dos_file_time(const std::string& path, DosFileTime dos) {
  return set_mtime(path.c_str(), -1, dos);
}

}  // namespace zor
