// Flat images: the size table, the implied sector IDs, refusals, and creating one by formatting.
#include "platform/flat_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios_disk.h"
#include "platform/disk_hooks.h"
#include "support/disk_images.h"
#include "support/temp_dir.h"

namespace zor {

namespace {

class FlatImage : public ::testing::Test {
 protected:
  // TearDown runs before the fixture's members are destroyed, so the service lets go of the image
  // while the temporary directory still exists. It also covers a test that stopped early at a
  // failed assertion.
  void TearDown() override { disk_service_shutdown(); }

  // Maps the image as drive A: alone. Starting succeeds even for an image that will be refused;
  // the refusal shows at the first read.
  void start(const std::string& path, int heads = 2) {
    DriveMap map;
    map.drive[0].path = path;
    map.drive[0].heads = heads;
    std::string error;
    ASSERT_EQ(disk_service_start_with(map, &error), 0) << error;
  }

  // Reads sector `number` of (c, h) with the given size code at the flat layout's rate.
  int read(int c, int h, int number, int size_code, int rate_type, uint8_t* buffer) {
    uint8_t table[11] = {0xDF, 0x02, 0x25, static_cast<uint8_t>(size_code), 32, 24, 0xFF, 0x2C,
                         0xFF, 0x0F, 0x08};
    dos_set_disk_table_vector(table);
    disk_set_media_type(0, rate_type);
    int ax = bios_disk_read(0, c, h, number, 1, buffer);
    // The vector points at the local array above, so it must be set back before this function
    // returns; the result is kept in ax until then.
    dos_set_disk_table_vector(bios_own_disk_table());
    return ax;
  }

  TempDir dir;
};

TEST_F(FlatImage, EverySizeOfTheTableImpliesItsGeometry) {
  for (const FlatLayout& l : flat_layouts()) {
    SCOPED_TRACE(std::to_string(l.bytes) + " bytes, kind " + std::to_string(l.kind));
    DiskLayout layout;
    layout.cylinders = l.cylinders;
    layout.heads = l.heads;
    layout.sectors = l.sectors;
    layout.size_code = l.size_code;
    layout.first_sector = l.first_sector;
    TestDisk disk = make_disk(layout);
    // The last sector of the file carries a mark, so its position in the file is checked.
    disk.sector(l.cylinders - 1, l.heads - 1, l.first_sector + l.sectors - 1)->data[0] = 0x77;
    const std::string path = dir.file("disk.img");
    write_image(disk, path, "flat");
    ASSERT_EQ(read_file(path).size(), l.bytes);
    start(path, l.heads);
    std::vector<uint8_t> buffer(1024);
    // Kind 4 is read with rate type 3 and the other kinds with 1. The last read of the loop swaps
    // the two and must fail.
    int rate = l.kind == 4 ? 3 : 1;
    // The high byte is the BIOS status and the low byte the count of sectors read, so 0x0001 is
    // one sector without error. Below, 0x0400 means the track is there but the sector number is
    // not, and 0x0200 that nothing readable was found on the track.
    EXPECT_EQ(read(l.cylinders - 1, l.heads - 1, l.first_sector + l.sectors - 1, l.size_code, rate,
                   buffer.data()),
              0x0001);
    EXPECT_EQ(buffer[0], 0x77);
    EXPECT_EQ(read(0, 0, l.first_sector + l.sectors, l.size_code, rate, buffer.data()), 0x0400);
    EXPECT_EQ(read(l.cylinders, 0, l.first_sector, l.size_code, rate, buffer.data()), 0x0200)
        << "no track beyond the file";
    EXPECT_EQ(read(0, 0, l.first_sector, l.size_code, l.kind == 4 ? 1 : 3, buffer.data()), 0x0200)
        << "recorded at the kind's data rate";
    // Each round writes disk.img anew, so the service must drop the old image first.
    disk_service_shutdown();
  }
}

TEST_F(FlatImage, OtherSizesAreRefusedNamingTheFileAndTheSizes) {
  struct Case {
    const char* name;
    std::size_t bytes;
    int heads;
    const char* expected;
  } cases[] = {
      {"short.img", 737279, 2,
       "short.img is 737279 bytes long; a flat image must be 270,336, 286,720, 630,784, 655,360, "
       "709,632, 737,280, 788,480, 819,200, 1,261,568, 1,310,720, 1,419,264, 1,474,560, "
       "1,576,960 or 1,638,400 bytes"},
      {"one.img", 737280, 1,
       "one.img is 737280 bytes long; a single-sided flat image must be 270,336 bytes"},
      {"other.bin", 1000, 2, "other.bin is neither a disk image libdsk reads nor a flat image"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    // The files hold only zeros, so size and head setting decide: 737,280 bytes is a listed size
    // with two heads but is refused with one.
    write_file(path, std::string(c.bytes, '\0'));
    start(path, c.heads);
    ::testing::internal::CaptureStderr();
    uint8_t buffer[512];
    EXPECT_EQ(read(0, 0, 1, 2, 1, buffer), 0x8000) << c.name;
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string("A: ") + path), std::string::npos) << err;
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    // The refusal lasts: a second read gives the same status.
    EXPECT_EQ(read(0, 0, 1, 2, 1, buffer), 0x8000);
    disk_service_shutdown();
  }
}

TEST_F(FlatImage, SingleSidedSettingReadsTheSmallSizeAsKindTwo) {
  DiskLayout layout = zor_layout(2, 1);
  TestDisk disk = make_disk(layout);
  // One head, 66 cylinders and 16 sectors of 256 bytes make 1056 blocks, or 270,336 bytes. Block
  // 1055 is the last: 65 * 16 + 15, hence cylinder 65, sector 15, with sectors numbered from 0.
  put_blocks(disk, layout, 1055, "last block");
  const std::string path = dir.file("ss.img");
  write_image(disk, path, "flat");
  start(path, 1);
  uint8_t buffer[256];
  EXPECT_EQ(read(65, 0, 15, 1, 1, buffer), 0x0001);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 10), "last block");
  EXPECT_EQ(read(0, 1, 0, 1, 1, buffer), 0x0200);
}

TEST_F(FlatImage, FormattingABlankFlatImageWritesItsDataCylinders) {
  const std::string path = dir.file("new.dat");
  // The file does not exist yet; formatting the mapped drive is what brings it into being.
  start(path);
  ::testing::internal::CaptureStderr();
  uint8_t table[11] = {0xDF, 0x02, 0x25, 2, 9, 24, 0xFF, 0x50, 0x00, 0x0F, 0x08};
  dos_set_disk_table_vector(table);
  disk_set_media_type(0, 1);
  // Kind 3 with 512-byte sectors over 80 cylinders, the last one with the information track.
  for (int c = 0; c < 80; ++c) {
    for (int h = 0; h < 2; ++h) {
      std::vector<uint8_t> ids;
      for (int s = 0; s < 9; ++s) {
        // Four bytes for each sector: cylinder, head, number, size code. The step of 5 lays the
        // numbers out as 1, 6, 2, 7, 3, 8, 4, 9, 5, so the file must be ordered by number and not
        // by place on the track. Cylinder 79 gets 97 to 105 instead.
        ids.insert(ids.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(h),
                               static_cast<uint8_t>(c == 79 ? 97 + s : 1 + (s * 5) % 9), 2});
      }
      ASSERT_EQ(bios_disk_format(0, c, h, 9, ids.data()), 0);
    }
  }
  std::vector<uint8_t> sector(512, 0x42);
  // Cylinder 76, head 1, sector 9 is the last sector the file keeps: 77 cylinders * 2 heads * 9
  // sectors * 512 bytes = 709,632. Cylinders 77 to 79 are formatted but leave nothing in the file.
  ASSERT_EQ(bios_disk_write(0, 76, 1, 9, 1, sector.data()), 0x0001);
  dos_set_disk_table_vector(bios_own_disk_table());
  // The file is examined only after the service has ended, when its content is final.
  disk_service_shutdown();
  ::testing::internal::GetCapturedStderr();
  std::string content = read_file(path);
  ASSERT_EQ(content.size(), 709632u);
  EXPECT_EQ(content.substr(709632 - 512), std::string(512, 0x42));
  EXPECT_EQ(content.substr(0, 512), std::string(512, '\0'));
}

}  // namespace

}  // namespace zor
