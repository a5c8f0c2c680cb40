// Identification of the medium in a drive: the fast path through the format-information sector,
// then the probe passes at the data rates the drive's class allows.
#include "floppy/floppy.h"
#include "volume/volume_info.h"

namespace zor {

namespace {

constexpr int kNotFound = -1;

// The format-information sector: cylinder 79, head 0, sector 98 of kinds 3 and 4.
constexpr int kInfoCylinder = 79;
constexpr int kInfoSector = 98;

// Size codes in the order both searches try them: 256, 1024, 512 bytes.
constexpr int16_t kSizeOrder[] = {1, 3, 2};

bool is_high_density_count(int sectors) { return sectors == 32 || sectors == 18 || sectors == 10; }

// Reads the format-information sector at each size in turn. 1 when found (size code, sectors per
// track and the record's interleave taken from it), kNotFound otherwise. A sector that is read
// but does not describe a format ends the search.
int read_info_sector(int drive, VolumeInfo& volume) {
  for (int16_t code : kSizeOrder) {
    g_floppy_geometry.size_code = code;
    floppy_build_table();
    replace(g_floppy_table);
    if (floppy_read_chs(drive, kInfoCylinder, 0, kInfoSector, g_ident_buffer) < 0) continue;
    const uint8_t* s = g_ident_buffer;
    if (s[0] != 0x50 || s[1] != 0x02 || s[2] != 0x88 || s[9] != 1 || s[4] < 1 || s[4] > 3 ||
        s[3] < 1 || s[3] > 32) {
      return kNotFound;
    }
    g_floppy_geometry.size_code = s[4];
    g_floppy_geometry.sectors_per_track = s[3];
    volume.interleave = s[5];
    floppy_build_table();
    return 1;
  }
  return kNotFound;
}

// The last sector of a double-density track at each size decides: when the sector after it can
// be read too, the track is high density.
int pc_layout_probe(int drive) {
  g_floppy_geometry.sectors_per_track = 32;
  g_floppy_geometry.bytes_per_sector = 256;
  for (int16_t code : kSizeOrder) {
    g_floppy_geometry.size_code = code;
    floppy_build_table();
    replace(g_floppy_table);
    int n = code == 1 ? 16 : code == 3 ? 5 : 9;
    if (floppy_read_chs(drive, 0, 0, n, g_ident_buffer) < 0) continue;
    bool high = floppy_read_chs(drive, 0, 0, n + 1, g_ident_buffer) >= 0;
    g_floppy_geometry.kind = high ? 4 : 3;
    g_floppy_geometry.sectors_per_track = static_cast<int16_t>(high ? 2 * n : n);
    floppy_build_table();
    return 1;
  }
  return kNotFound;
}

int working_media_word() { return media_word(g_floppy_geometry.size_code, g_floppy_geometry.kind); }

// The media-type values of the passes, by drive class: 2 (change line) 3, 2, 1; 1 (no change
// line) 4, 1; any other 3, 3, 3.
struct Passes {
  int values[3];
  int count;
};
Passes passes_for_class(int drive_class) {
  if (drive_class == 2) return {{3, 2, 1}, 3};
  if (drive_class == 1) return {{4, 1, 0}, 2};
  return {{3, 3, 3}, 3};
}

int probe(int drive, bool toshiba, VolumeInfo& volume) {
  bool fast_path_failed = false;
  int cached_kind = volume.medium_kind;
  if (!toshiba && (cached_kind == 3 || cached_kind == 4)) {
    floppy_load_geometry(volume);
    replace(g_floppy_table);
    if (read_info_sector(drive, volume) > 0) {
      if (g_floppy_geometry.size_code == volume.sector_code &&
          g_floppy_geometry.sectors_per_track == volume.sectors_per_track) {
        return volume.media_word();
      }
      g_floppy_geometry.kind = is_high_density_count(g_floppy_geometry.sectors_per_track) ? 4 : 3;
      g_floppy_geometry.first_sector = 1;
      return 1;
    }
    fast_path_failed = true;
  }
  int result = kNotFound;
  Passes passes = passes_for_class(volume.bios_drive_type);
  for (int i = 0; i < passes.count; ++i) {
    disk_set_media_type(drive, passes.values[i]);
    floppy_default_geometry();
    floppy_build_table();
    replace(g_floppy_table);
    if (!fast_path_failed) {
      result = floppy_read_chs(drive, 0, 1, 0, g_ident_buffer);
      if (result >= 0) return working_media_word();  // kind 1
    }
    if (g_floppy_last_status == DISK_TIMEOUT) return result;
    result = floppy_read_chs(drive, 0, 0, 0, g_ident_buffer);
    if (result >= 0) {
      g_floppy_geometry.kind = 2;
      g_floppy_geometry.heads = 1;
      return working_media_word();
    }
    if (!fast_path_failed) {
      result = read_info_sector(drive, volume);
      if (result > 0) {
        g_floppy_geometry.first_sector = 1;
        g_floppy_geometry.kind = is_high_density_count(g_floppy_geometry.sectors_per_track) ? 4 : 3;
        return working_media_word();
      }
    }
    result = pc_layout_probe(drive);
    if (result > 0) {
      g_floppy_geometry.first_sector = 1;
      return working_media_word();
    }
  }
  return result;
}

uint32_t capacity_blocks(int kind, int size_code) {
  if (kind != 3 && kind != 4) return 1056;
  static const uint32_t kDoubleSided[] = {2464, 2772, 3080};
  uint32_t blocks = size_code >= 1 && size_code <= 3 ? kDoubleSided[size_code - 1] : 2464;
  return kind == 4 ? 2 * blocks : blocks;
}

}  // namespace

int floppy_identify(int drive, bool toshiba, VolumeInfo& volume) {
  volume.interleave = -1;
  int result = probe(drive, toshiba, volume);
  dpt_restore();
  if (result < 0) return result;
  if (result == volume.media_word()) return result;
  const FloppyGeometry& g = g_floppy_geometry;
  volume.set_media_word(static_cast<uint16_t>(working_media_word()));
  volume.sector_bytes = g.bytes_per_sector;
  volume.sectors_per_track = static_cast<uint16_t>(g.sectors_per_track);
  volume.total_blocks = capacity_blocks(g.kind, g.size_code);
  return volume.media_word();
}

}  // namespace zor
