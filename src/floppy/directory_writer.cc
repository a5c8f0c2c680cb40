// The label block and the empty directory of a new volume.
#include "floppy/directory_writer.h"

#include <cstring>
#include <string_view>

#include "floppy/floppy.h"
#include "floppy/track_format.h"
#include "core/error_codes.h"
#include "volume/zor_format.h"

ExternalSectorWriter g_external_sector_writer = nullptr;

// Codes below 2 count as one block, codes above 3 as four.
int directory_blocks_per_sector(int size_code) { return size_code >= 3 ? 4 : size_code == 2 ? 2 : 1; }

// Rounds the d directory blocks plus the label and zero blocks up to whole sectors: 4 directory
// blocks make 6 blocks, so 6, 3 or 2 sectors at 1, 2 or 4 blocks each. A remainder of entries /
// kEntriesPerBlock is dropped.
int directory_sector_count(int entries, int size_code) {
  int d = entries / kEntriesPerBlock;
  switch (directory_blocks_per_sector(size_code)) {
    case 4: return (d + 5) / 4;
    case 2: return (d + 3) / 2;
    default: return d + 2;
  }
}

void directory_sector(int i, int entries, int size_code, const char label[6], uint8_t* out) {
  int f = directory_blocks_per_sector(size_code);
  int d = entries / kEntriesPerBlock;
  for (int k = 0; k < f; ++k) {
    int block = i * f + k;
    uint8_t* at = out + k * kBlockBytes;
    if (block == 0) {
      encode_label_block(make_volume_label(std::string_view(label, kLabelBytes),
                                           static_cast<uint32_t>(d)),
                         at);
    } else if (block == 1) {
      std::memset(at, 0x00, kBlockBytes);
    } else {
      // Past the directory: 0xFF while in the label block's sector, zero in any later one.
      bool in_directory = block <= d + 1;
      // With d = 4 and f = 4, sector 1 holds blocks 4 to 7: 4 and 5 get 0xFF, 6 and 7 zero. With d
      // = 1, block 3 lies past the directory but shares sector 0, so it gets 0xFF.
      std::memset(at, in_directory || i == 0 ? 0xFF : 0x00, kBlockBytes);
    }
  }
}

int write_zor_directory(const FormatRequest& request, const FormatDialogue& dialogue, bool external) {
  int n = directory_sector_count(request.directory_entries, request.size_code);
  int bytes = kBlockBytes * directory_blocks_per_sector(request.size_code);
  uint8_t* buffer = g_ident_buffer;
  if (!external) disk_reset(request.drive);
  for (int i = 0; i < n; ++i) {
    if (dialogue.abort_requested()) return FORMAT_ABORTED;
    directory_sector(i, request.directory_entries, request.size_code, request.label, buffer);
    if (external) {
      // Without an installed writer the first pass ends here, before anything is written.
      if (!g_external_sector_writer) return ERR_TIMEOUT;
      int r = g_external_sector_writer(request.drive, i, buffer, bytes);
      if (r < 0) return r;
      continue;
    }
    int r = floppy_write_sector(request.drive, i, buffer);
    if (r < 0) {
      // A failed PC write returns 0xFF00 | status, so the low byte is the BIOS status.
      if ((r & 0xFF) == DISK_TIMEOUT) return FORMAT_NO_DISK;
      g_format_failing_track = i / (g_floppy_geometry.sectors_per_track * g_floppy_geometry.heads);
      return FORMAT_DIRECTORY_FAILED;
    }
  }
  return FORMAT_OK;
}
