// The DOS file time of the virtual PC: host modification times in local time.
#include "platform/dos_time.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace zor {

namespace {

// Month counts from 0 and year from 1900 in std::tm. The -1 lets mktime work out from the zone's
// rules whether daylight saving applies on that date, so a July time and a December time both come
// out as wall-clock time.
std::time_t local(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// The year since 1980 sits above bit 9, the month in bits 5 to 8 and the day in bits 0 to 4, so
// 1993 is stored as 13.
constexpr uint16_t kDec1993 = (13 << 9) | (12 << 5) | 1;
// Seconds are stored halved in the low five bits: 58 becomes 29.
constexpr uint16_t kNoon30_58 = (12 << 11) | (30 << 5) | 29;

TEST(DosTime, HostTimeToDosWordsAndBack) {
  DosFileTime dos = host_to_dos_time(local(1993, 12, 1, 12, 30, 58));
  EXPECT_EQ(dos.date, kDec1993);
  EXPECT_EQ(dos.time, kNoon30_58);
  EXPECT_EQ(dos_to_host_time(dos), local(1993, 12, 1, 12, 30, 58));

  // Odd seconds fall to the even second below; summer dates keep their hour.
  dos = host_to_dos_time(local(2024, 7, 15, 23, 59, 59));
  EXPECT_EQ(dos.date, (44 << 9) | (7 << 5) | 15);
  EXPECT_EQ(dos.time, (23 << 11) | (59 << 5) | 29);
  EXPECT_EQ(dos_to_host_time(dos), local(2024, 7, 15, 23, 59, 58));
}

TEST(DosTime, TimesOutsideTheDosRangeAreHeldAtItsEnds) {
  // Both words are held together: the hour 10 is not kept once the date moves up to 1980.
  DosFileTime early = host_to_dos_time(local(1970, 6, 1, 10, 0, 0));
  EXPECT_EQ(early.date, (1 << 5) | 1);  // 1-Jan-1980
  EXPECT_EQ(early.time, 0);
  DosFileTime late = host_to_dos_time(local(2200, 1, 1, 0, 0, 0));
  // The year field has seven bits, so 1980 + 127 = 2107 is the last year it can hold; 2200 would
  // need 220.
  EXPECT_EQ(late.date, (127 << 9) | (12 << 5) | 31);
  EXPECT_EQ(late.time, (23 << 11) | (59 << 5) | 29);
}

TEST(DosTime, SetsAndReadsAFilesTimeByPathAndByHandle) {
  TempDir dir;
  const std::string path = dir.file("f.txt");
  write_file(path, "x");

  ASSERT_EQ(set_dos_file_time(path, DosFileTime{kDec1993, kNoon30_58}), 0);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The host's own stat checks the write first, so that a matching error in the setter and the
  // getter could not hide behind a round trip.
  EXPECT_EQ(st.st_mtime, local(1993, 12, 1, 12, 30, 58));
  DosFileTime read{};
  ASSERT_EQ(get_dos_file_time(path, &read), 0);
  EXPECT_EQ(read.date, kDec1993);
  EXPECT_EQ(read.time, kNoon30_58);

  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  const uint16_t jan2000 = (20 << 9) | (1 << 5) | 2;
  EXPECT_EQ(set_dos_file_time(fd, DosFileTime{jan2000, 0}), 0);
  ASSERT_EQ(get_dos_file_time(fd, &read), 0);
  EXPECT_EQ(read.date, jan2000);
  EXPECT_EQ(read.time, 0);
  ::close(fd);

  EXPECT_EQ(get_dos_file_time(dir.file("missing"), &read), -1);
  EXPECT_EQ(set_dos_file_time(dir.file("missing"), DosFileTime{jan2000, 0}), -1);
}

}  // namespace

}  // namespace zor
