/*
 * Turns the bytes of a volume into an image file: the medium's kind and size code choose the
 * layout, the volume is put on a disk of that layout from block 0 on, and the disk is saved under
 * the wanted type. Block counts and names are computed from the same two codes.
 */
#include "volume/test_media.h"

#include <string>

#include "support/disk_images.h"

namespace zor {

uint32_t MediumKind::total_blocks() const {
  if (kind <= 2) return 1056;
  static const uint32_t kDoubleSided[] = {2464, 2772, 3080};
  // Size codes 1 to 3 index the table and kind 4 doubles the entry, so kind 4 with code 2 has 2 *
  // 2772 = 5544 blocks.
  return kDoubleSided[size_code - 1] * (kind == 4 ? 2 : 1);
}

std::string MediumKind::name() const {
  return "kind" + std::to_string(kind) + "-" + std::to_string(128 << size_code);
}

const std::vector<MediumKind>& all_medium_kinds() {
  static const std::vector<MediumKind> kinds{{1, 1}, {2, 1}, {3, 1}, {3, 2},
                                             {3, 3}, {4, 1}, {4, 2}, {4, 3}};
  return kinds;
}

void write_medium(const std::vector<uint8_t>& volume, const MediumKind& medium,
                  const std::string& type, const std::string& path, bool info_track) {
  DiskLayout layout = zor_layout(medium.kind, medium.size_code);
  TestDisk disk = make_disk(layout);
  put_blocks(disk, layout, 0, std::string(volume.begin(), volume.end()));
  if (info_track && type != "flat" && medium.kind >= 3) add_info_track(&disk, layout);
  write_image(disk, path, type);
}

DriveEnvironment drive_environment(std::vector<std::pair<std::string, std::string>> drives,
                                   const std::string& config) {
  DriveEnvironment e;
  // The runner clears every other ZOR_ variable (support/run_program.h).
  e.env.emplace_back("ZORTOOLRC", config);
  for (auto& d : drives) e.env.push_back(std::move(d));
  return e;
}

}  // namespace zor
