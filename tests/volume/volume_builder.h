// Builds the bytes of a ZOR volume for tests with the volume core's own encoders: a label block,
// a directory of the chosen size (all 0xFF, as freshly initialised) and entries put in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "volume/zor_format.h"

namespace zor {

struct TestFile {
  std::string name;  // cut or blank-padded to 10 bytes
  uint16_t type = TYPE_NORIX;
  uint32_t start = 0;
  uint32_t length = 0;
  BcdDate date{};
  uint32_t implementation = 0x80;
};

class VolumeBuilder {
 public:
  // A volume of `total_blocks` with the directory at `dir_start` (2 as the initialiser puts it),
  // `dir_blocks` long.
  explicit VolumeBuilder(uint32_t total_blocks, uint32_t dir_blocks = 14,
                         const std::string& label = "QVZOR ", uint32_t dir_start = 2);

  // Puts the next entry after the ones added so far (the end marker is not rewritten: a fresh
  // directory is all 0xFF, so the entry after the last one added ends the directory).
  VolumeBuilder& add(const TestFile& file);
  // The same for a file put right after the previous one (or after the directory).
  VolumeBuilder& append(const std::string& name, uint32_t length, uint16_t type = TYPE_NORIX);
  // Entry `index` of the directory, counted from 0 over all its blocks.
  uint8_t* entry(int index);
  uint8_t* block(uint32_t n) { return bytes.data() + static_cast<std::size_t>(n) * kBlockBytes; }
  // The end of the files added with append (the first free block).
  uint32_t next_free() const { return next_free_; }

  std::vector<uint8_t> bytes;

 private:
  uint32_t dir_start_;
  int entries_ = 0;
  uint32_t next_free_;
};

// The first `n` directory entries of a volume image (directory at `dir_start`) in one line: each
// entry's name, "-" before a purged one, "|" for an end marker ("-A B C |").
std::string directory_view(const std::vector<uint8_t>& image, int n, uint32_t dir_start = 2);

}  // namespace zor
