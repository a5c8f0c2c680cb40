// The label block and the empty directory of a new volume.
#include "volume/new_volume.h"

#include <cstring>
#include <string_view>

#include "volume/zor_format.h"

namespace zor {

int directory_blocks_per_sector(int size_code) {
  return size_code >= 3 ? 4 : size_code == 2 ? 2 : 1;
}

int directory_sector_count(int entries, int size_code) {
  int d = entries / kEntriesPerBlock;
  switch (directory_blocks_per_sector(size_code)) {
    case 4:
      return (d + 5) / 4;
    case 2:
      return (d + 3) / 2;
    default:
      return d + 2;
  }
}

void directory_sector(int i, int entries, int size_code, const char label[6], uint8_t* out) {
  int f = directory_blocks_per_sector(size_code);
  int d = entries / kEntriesPerBlock;
  for (int k = 0; k < f; ++k) {
    int block = i * f + k;
    uint8_t* at = out + k * kBlockBytes;
    if (block == 0) {
      encode_label_block(
          make_volume_label(std::string_view(label, kLabelBytes), static_cast<uint32_t>(d)), at);
    } else if (block == 1) {
      std::memset(at, 0x00, kBlockBytes);
    } else {
      // Past the directory: 0xFF while in the label block's sector, zero in any later one.
      bool in_directory = block <= d + 1;
      std::memset(at, in_directory || i == 0 ? 0xFF : 0x00, kBlockBytes);
    }
  }
}

}  // namespace zor
