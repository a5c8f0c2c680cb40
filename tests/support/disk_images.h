// Disk images for tests: tracks with chosen sector IDs, sizes, data rates and data, written as
// IMD, EDSK or LDBS images through libdsk, or as flat files (256-byte blocks in order).
//
//   DiskLayout layout = zor_layout(3, 2);          // kind 3, 512-byte sectors: 77 x 2 x 9
//   TestDisk disk = make_disk(layout);
//   put_blocks(disk, layout, 0, label_block);  // 256-byte blocks, numbered as the driver does
//   add_info_track(&disk, layout);             // cylinder 79, sectors 97.. (kinds 3 and 4)
//   write_image(disk, dir.file("a.imd"), "imd");
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zor {

struct ImageSector {
  uint8_t cylinder = 0, head = 0, sector = 0, size_code = 1;  // the ID; 1 = 256 bytes
  std::vector<uint8_t> data;                                  // 128 << size_code bytes
};

struct ImageTrack {
  int cylinder = 0;
  int head = 0;
  int rate_kbps = 250;  // 250, 300 or 500
  uint8_t fill = 0xE5;
  std::vector<ImageSector> sectors;  // physical order
};

struct TestDisk {
  std::vector<ImageTrack> tracks;
  ImageTrack* track(int cylinder, int head);
  ImageSector* sector(int cylinder, int head, int number);
  const ImageSector* sector(int cylinder, int head, int number) const;
  void remove_track(int cylinder, int head);
};

// A regular layout: every track alike.
struct DiskLayout {
  int cylinders = 33;
  int heads = 2;
  int sectors = 16;   // per track
  int size_code = 1;  // 1 = 256, 2 = 512, 3 = 1024 bytes
  int first_sector = 0;
  int rate_kbps = 250;
  int interleave = 1;  // physical order of the IDs: 1 in order, 2 every other, ...
  uint8_t fill = 0xE5;
  int sector_bytes() const { return 128 << size_code; }
  int blocks_per_sector() const { return sector_bytes() / 256; }
};

// The layout of ZOR media of kind 1..4 with sector size code 1..3 over the data cylinders
// (33, 66, 77): 5 1/4-inch (kind 1), 3 1/2-inch single-sided (2), double-sided (3, 250 kbit/s) and
// high-density (4, 500 kbit/s).
DiskLayout zor_layout(int kind, int size_code);

TestDisk make_disk(const DiskLayout& layout);

// 256-byte blocks from `block` on, with sectors numbered over the disk as the floppy driver
// numbers them (track = sector / sectors per track, cylinder = track / heads, head = track mod
// heads). put_blocks pads the bytes to whole blocks with zeros.
void put_blocks(TestDisk& disk, const DiskLayout& layout, uint32_t block, const std::string& bytes);
std::string get_blocks(const TestDisk& disk, const DiskLayout& layout, uint32_t block,
                       uint32_t count);

// The format-information sector (sector 98): signature, sectors per track, size code, interleave,
// marker 1 at offset 9; the rest 0xFF, in 128 << size_code bytes.
std::vector<uint8_t> info_sector(int sectors, int size_code, int interleave, int size_bytes);
// Adds the format-information track on cylinder 79 of both heads: sectors 97, 98, ... in the
// layout's size, with sector 98 from info_sector.
void add_info_track(TestDisk* disk, const DiskLayout& layout);

// Writes the disk: type "imd", "edsk" or "ldbs" through libdsk, or "flat" (every track's
// sectors in sector-number order, tracks by cylinder then head).
void write_image(const TestDisk& disk, const std::string& path, const std::string& type);
// Reads an image back through libdsk (every track of cylinders 0..83 that has sectors; rates are
// 500 or 250).
TestDisk read_image(const std::string& path);

// The mode byte of each track record of an IMD file (3 = 500, 4 = 300, 5 = 250 kbit/s MFM), read
// straight from the file to check what libdsk recorded (libdsk 1.5.9 records a double-density
// track of more than 10 sectors as mode 4, whatever rate it was given).
std::vector<int> imd_track_modes(const std::string& path);

}  // namespace zor
