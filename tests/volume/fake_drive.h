// An in-memory drive for the tests of the block layer, the directory and the commands: a volume
// image with a chosen sector size, a log of the transfers the layer asks for, and fault hooks.
// While a FakeDrive lives it serves PC drive A: (and is the only PC drive).
//
// PcDriveCount stands in for the PC driver where a test needs only the drive index space: while
// it lives the PC family has `count` drives, none of which holds a medium.
#pragma once

#include <cstdint>
#include <vector>

#include "volume/drive_driver.h"
#include "volume/volume_info.h"

namespace zor {

struct FakeTransfer {
  char op;          // 'r' or 'w'
  uint32_t sector;  // first sector
  uint32_t blocks;  // 256-byte blocks asked for
  bool operator==(const FakeTransfer&) const = default;
};

class FakeDrive {
 public:
  // A medium of `total_blocks` blocks in sectors of `sector_bytes`, all bytes zero.
  FakeDrive(uint32_t total_blocks, uint16_t sector_bytes, uint8_t kind = 3);
  ~FakeDrive();
  FakeDrive(const FakeDrive&) = delete;
  FakeDrive& operator=(const FakeDrive&) = delete;

  uint8_t* block(uint32_t n) { return image.data() + static_cast<std::size_t>(n) * 256; }
  // The transfers of the given kind ('r', 'w') logged so far.
  std::vector<FakeTransfer> transfers(char op) const;

  std::vector<uint8_t> image;
  VolumeInfo geometry;            // what opening the medium puts into the current drive record
  VolumeInfo stored;              // the record the last successful mount left with the driver
  std::vector<FakeTransfer> log;  // every transfer, in order
  int open_result = 0;            // a negative code: opening the medium fails with it
  int opens = 0;                  // times the medium was opened
  int fail_at = -1;               // the transfer (index into log) that fails ...
  bool fail_after = false;        // ... and, when set, every later one
  int fail_code = -4;             // with this code
  int short_at = -1;              // the transfer that moves one sector less than asked

 private:
  DriveDriver driver_;  // serves drive A: with this fake as its self
  const DriveDriver* replaced_driver_;
};

class PcDriveCount {
 public:
  explicit PcDriveCount(int count);
  ~PcDriveCount();
  PcDriveCount(const PcDriveCount&) = delete;
  PcDriveCount& operator=(const PcDriveCount&) = delete;

 private:
  int count_;
  DriveDriver driver_;  // the empty slot's operations, with this count
  const DriveDriver* replaced_driver_;
};

}  // namespace zor
