// ZOR volumes for the copy tests, made with the volume core's own encoders and saved as flat
// images (256-byte blocks in order), and the two programs run on them as a user runs them.
//
//   ZorDisk disk;                                   // 4928 blocks: a high-density 3 1/2" disk
//   disk.file("TEXT1", TYPE_NORIX, "ab\ncd\n", 6);  // data at the next free blocks
//   disk.save(dir.file("a.img"));
//   ProgramResult r = run_zortool(dir, dir.file("a.img"), {"ZOR2DOS", "A:", "out"});
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "volume/volume_builder.h"
#include "volume/zor_format.h"

namespace zor {

// 1-Dec-93 12:30:58, as the entries of the tests are dated unless they say otherwise.
inline constexpr BcdDate kTestDate{0x93, 0x12, 0x01, 0x12, 0x30, 0x58};

class ZorDisk {
 public:
  // Flat image sizes: 4928 blocks (32 x 256 per track), 6160 (10 x 1024, the largest medium).
  explicit ZorDisk(uint32_t total_blocks = 4928, uint32_t dir_blocks = 14);

  // A file with `data` at the next free blocks; `blocks` (when larger) gives its length.
  ZorDisk& file(const std::string& name, uint16_t type, const std::string& data,
                uint32_t implementation = 0x20200080, uint32_t blocks = 0,
                BcdDate date = kTestDate);
  // The start block of the last file added.
  uint32_t last_start() const { return last_start_; }
  void save(const std::string& path) const;

  VolumeBuilder volume;

 private:
  uint32_t next_;
  uint32_t last_start_ = 0;
};

// Runs zortool or zor2dos in `dir` with drive A: holding `image`; `env` adds settings
// (ZOR_DOS_FAULT, ZOR_DISK_FAULT).
ProgramResult run_zortool(const TempDir& dir, const std::string& image,
                          std::vector<std::string> args,
                          std::vector<std::pair<std::string, std::string>> env = {},
                          const std::string& stdin_text = "");
ProgramResult run_zor2dos(const TempDir& dir, const std::string& image,
                          std::vector<std::string> args,
                          std::vector<std::pair<std::string, std::string>> env = {},
                          const std::string& stdin_text = "");

// Every name in a folder, hidden ones included, in name order.
std::vector<std::string> folder_names(const std::string& path);

}  // namespace zor
