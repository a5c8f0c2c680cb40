/*
 * Lays out a volume in memory and reads its directory back as text. The constructor writes the
 * label and the blank directory, after which entries go in at a running index, so the order of the
 * calls is the order of the directory.
 */
#include "volume/volume_builder.h"

#include <cstring>

namespace zor {

VolumeBuilder::VolumeBuilder(uint32_t total_blocks, uint32_t dir_blocks, const std::string& label,
                             uint32_t dir_start)
    : bytes(static_cast<std::size_t>(total_blocks) * kBlockBytes, 0),
      dir_start_(dir_start),
      next_free_(dir_start + dir_blocks) {
  LabelBlock l = make_volume_label(label, dir_blocks);
  l.dir_start = dir_start;
  encode_label_block(l, block(0));
  // The second condition keeps the fill inside `bytes` when the directory is longer than the
  // volume has room for.
  for (uint32_t b = 0; b < dir_blocks && dir_start_ + b < total_blocks; ++b)
    std::memset(block(dir_start_ + b), 0xFF, kBlockBytes);
}

uint8_t* VolumeBuilder::entry(int index) {
  return block(dir_start_ + static_cast<uint32_t>(index / kEntriesPerBlock)) +
         (index % kEntriesPerBlock) * kDirEntryBytes;
}

VolumeBuilder& VolumeBuilder::add(const TestFile& file) {
  DirEntry e;
  set_entry_name(&e, file.name);
  e.type = file.type;
  e.start = file.start;
  e.length = file.length;
  e.date = file.date;
  e.implementation = file.implementation;
  encode_dir_entry(e, entry(entries_++));
  return *this;
}

VolumeBuilder& VolumeBuilder::append(const std::string& name, uint32_t length, uint16_t type) {
  add({name, type, next_free_, length});
  // Only append moves next_free_; a file given to add with its own start leaves it alone.
  next_free_ += length;
  return *this;
}

std::string directory_view(const std::vector<uint8_t>& image, int n, uint32_t dir_start) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    DirEntry e;
    std::size_t at = dir_start * std::size_t{kBlockBytes} + std::size_t(i) * kDirEntryBytes;
    decode_dir_entry(image.data() + at, &e);
    if (!out.empty()) out += ' ';
    // The walk goes on after an end marker, so entries behind it show up too.
    if (e.type == TYPE_END) {
      out += '|';
      continue;
    }
    if (e.type == TYPE_NULL) out += '-';
    out += std::string(entry_name(e));
  }
  return out;
}

}  // namespace zor
