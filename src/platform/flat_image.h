// Flat images: a file of 256-byte blocks in order, without sector IDs. The file's size gives the
// geometry, by the table of flat layouts; the sector IDs follow from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk_medium.h"

namespace zor {

struct FlatLayout {
  uint32_t bytes;
  uint8_t kind;  // the medium kind the layout holds (1..4)
  uint8_t heads;
  uint8_t cylinders;
  uint8_t sectors;       // per track
  uint8_t size_code;     // 1 = 256, 2 = 512, 3 = 1024 bytes
  uint8_t first_sector;  // sector number of the first sector of a track
  int rate_kbps() const { return kind == 4 ? 500 : 250; }
  std::size_t sector_bytes() const { return std::size_t{128} << size_code; }
};

// Every layout a flat image may have.
const std::vector<FlatLayout>& flat_layouts();
// The layout of a file of `bytes` bytes on a drive mapped with `heads` (1 or 2), or null.
const FlatLayout* flat_layout_for_size(uint64_t bytes, int heads);
// "270,336, 286,720, ... or 1,638,400 bytes": the sizes accepted with `heads`.
std::string flat_sizes_text(int heads);
// True for the usual endings of flat images: .img, .lif, .dat, .raw (any case).
bool is_flat_image_name(const std::string& path);

// The tracks a flat file's content stands for (as far as the content reaches).
TrackSet flat_tracks(const FlatLayout& layout, const std::vector<uint8_t>& content);
// The layout a formatted track set can be kept in (its data cylinders), or null.
const FlatLayout* flat_layout_of_tracks(const TrackSet& tracks);
// Writes the data cylinders of `tracks` in `layout` to a new file that replaces `path`.
bool write_flat_file(const std::string& path, const FlatLayout& layout, const TrackSet& tracks,
                     std::string* error);

// The store of a flat file: each track is read from the file when the medium first reaches it
// (start with an empty TrackSet); sectors are written into the file in place as they are written
// (the consecutive sectors of one request of the floppy driver in one write at its end); a layout
// the file cannot hold is written as a new file at shutdown.
std::unique_ptr<MediumStore> make_flat_store(const std::string& path, int fd,
                                             const FlatLayout& layout);

}  // namespace zor
