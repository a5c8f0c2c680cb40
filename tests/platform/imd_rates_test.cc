// The data rate in IMD track records: kept for the tracks an image came with, set for the tracks
// the drive formats.
#include "platform/imd_rates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios_disk.h"
#include "platform/disk_backends.h"
#include "support/disk_images.h"
#include "support/temp_dir.h"

namespace zor {

namespace {

TEST(ImdRates, TracksKeepTheirRateAndFormattedTracksGetTheDrives) {
  TempDir dir;
  std::string path = dir.file("a.imd");
  DiskLayout layout = zor_layout(1, 1);  // 33 x 2 tracks of 16 x 256 bytes
  write_image(make_disk(layout), path, "imd");
  // libdsk records a double-density track of 16 sectors as 300 kbit/s; the image says so.
  std::vector<int> before = imd_track_modes(path);
  ASSERT_EQ(before.size(), 66u);
  ASSERT_EQ(before[0], 4);

  DriveMap map;
  map.drive[0].path = path;
  std::string error;
  ASSERT_EQ(disk_service_start_with(map, &error), 0) << error;
  const uint8_t table[11] = {0xDF, 0x02, 0x25, 1, 16, 24, 0xFF, 0x2C, 0xFF, 0x0F, 0x08};
  dos_set_disk_table_vector(table);
  disk_set_media_type(0, 1);  // 250 kbit/s
  std::vector<uint8_t> ids;
  for (int s = 0; s < 16; ++s) ids.insert(ids.end(), {5, 0, static_cast<uint8_t>(s), 1});
  ASSERT_EQ(bios_disk_format(0, 5, 0, 16, ids.data()) >> 8, 0);
  dos_set_disk_table_vector(bios_own_disk_table());
  disk_service_shutdown();

  std::vector<int> after = imd_track_modes(path);
  std::vector<int> expected(66, 4);
  expected[5 * 2 + 0] = 5;  // cylinder 5, head 0: formatted at 250 kbit/s
  EXPECT_EQ(after, expected);
}

TEST(ImdRates, AFileThatIsNotAnImdImageIsRefusedUntouched) {
  TempDir dir;
  std::string path = dir.file("x.imd");
  // A track record of 16 sectors that ends after its header.
  std::string text =
      std::string("IMD 1.18: comment\x1a", 18) + std::string("\x05\x00\x00\x10\x01", 5);
  write_file(path, text);
  TrackSet tracks;
  std::string error;
  EXPECT_FALSE(imd_set_track_rates(path, tracks, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(read_file(path), text);
  write_file(path, "no comment end");
  EXPECT_FALSE(imd_get_track_rates(path, &tracks, &error));
}

// A damaged IMD image is refused with what is wrong before libdsk reads it: a sector size code
// no drive has would make libdsk set aside gigabytes, a record cut short gave a message of
// libdsk's about a missing file.
TEST(ImdCheck, DamagedImagesAreRefusedWithWhatIsWrong) {
  TempDir dir;
  const std::string path = dir.file("a.imd");
  write_image(make_disk(zor_layout(1, 1)), path, "imd");
  const std::string sound = read_file(path);
  const std::size_t first = sound.find('\x1A') + 1;  // the first track record
  const std::string at = std::to_string(first);
  struct Case {
    const char* what;
    std::string content;
    std::string message;  // "" for an image that opens
  } cases[] = {
      {"sound", sound, ""},
      {"size code 20", sound.substr(0, first + 4) + '\x14' + sound.substr(first + 5),
       path + ": a damaged IMD image: the track record at offset " + at +
           " has the sector size code 20, which no drive can have"},
      {"size code 7", sound.substr(0, first + 4) + '\x07' + sound.substr(first + 5),
       path + ": a damaged IMD image: the track record at offset " + at +
           " has the sector size code 7, which no drive can have"},
      {"cut short", sound.substr(0, first + 30),
       path + ": a damaged IMD image: it ends inside the track record at offset " + at +
           " (cut short?)"},
      {"no comment end", "IMD 1.18: no end mark",
       path + ": a damaged IMD image: its comment has no end mark"},
      // Not an image at all: libdsk's answer is no missing file.
      {"empty", "", path + ": libdsk knows no disk image format that fits it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(path, c.content);
    DriveMapping mapping;
    mapping.path = path;
    std::string message;
    std::unique_ptr<DiskMedium> medium = open_medium(mapping, &message);
    EXPECT_EQ(medium != nullptr, c.message.empty());
    EXPECT_EQ(message, c.message);
  }
}

}  // namespace

}  // namespace zor
