// The block device layer.
//
//   mount            mount_volume, mount_with_retry
//   block transfers  read_blocks / write_blocks, with the partial sectors at either end
//   directory cache  read_dir_block / write_dir_block over two four-block group buffers
#include "volume/block_device.h"

#include <cstring>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/program_profile.h"
#include "core/run_options.h"
#include "volume/drive_driver.h"
#include "volume/volume_info.h"
#include "volume/zor_format.h"

namespace zor {

namespace {

// Holds the partial sector at either end of an unaligned transfer.
uint8_t g_scratch[kMaxSectorBytes];

MountedVolume g_mounted;

uint32_t blocks_per_sector(const VolumeInfo& v) {
  uint32_t k = v.sector_bytes / kBlockBytes;
  return k == 0 ? 1 : k;
}

// A driver transfer must move exactly the bytes asked for; a short count is an error too.
int checked(int result, uint32_t bytes, int short_code) {
  if (result < 0) return result;
  return static_cast<uint32_t>(result) == bytes ? 0 : short_code;
}

int read_sectors(int drive, uint32_t sector, uint32_t blocks, uint8_t* buffer) {
  const DriveDriver& d = *locate_drive(drive).driver;
  int r = d.read_sectors(d.self, drive, g_mounted.volume, sector, blocks, buffer);
  return checked(r, blocks * kBlockBytes, ERR_READ);
}

int write_sectors(int drive, uint32_t sector, uint32_t blocks, const uint8_t* buffer) {
  const DriveDriver& d = *locate_drive(drive).driver;
  int r = d.write_sectors(d.self, drive, g_mounted.volume, sector, blocks, buffer);
  return checked(r, blocks * kBlockBytes, ERR_WRITE);
}

// Only transfers that lie wholly on the volume go to the driver (64-bit: no wrap-around).
bool on_volume(const VolumeInfo& v, uint32_t block, uint32_t count) {
  return block < v.total_blocks && static_cast<uint64_t>(block) + count <= v.total_blocks;
}

// The blocks of directory group `first` that lie on the volume (the last group may be short).
uint32_t group_blocks(const VolumeInfo& v, uint32_t first) {
  uint32_t left = v.total_blocks - first;
  return left < kDirGroupBlocks ? left : kDirGroupBlocks;
}

int load_group(DirGroup& group, uint32_t first) {
  group.tag = -1;
  const VolumeInfo& v = g_mounted.volume;
  int r = read_blocks(v.drive, first, group_blocks(v, first), group.data);
  if (r < 0) return r;
  group.tag = first;
  return 0;
}

// Directory block i as an absolute block, when it lies inside the directory and on the volume.
bool dir_block_number(const VolumeInfo& v, int i, uint32_t* block) {
  if (i < 0 || i >= v.dir_blocks) return false;
  *block = static_cast<uint32_t>(v.dir_start) + static_cast<uint32_t>(i);
  return *block < v.total_blocks;
}

void clear_dir_cache(MountedVolume& m) {
  m.read_cache.tag = -1;
  m.write_buffer.tag = -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Mount

HfsRule hfs_rule(int command) {
  const bool refused = command == CMD_ZOR2DOS || command == CMD_DOS2ZOR || command == CMD_ZORPURGE;
  return refused ? HFS_REFUSED : HFS_ACCEPTED;
}

const MountedVolume& mounted_volume() { return g_mounted; }

void reset_mounted_volume(const VolumeInfo& volume) {
  g_mounted.volume = volume;
  g_mounted.label[0] = 0;
  g_mounted.hfs = 0;
  std::memset(g_mounted.label_block, 0, sizeof g_mounted.label_block);
  clear_dir_cache(g_mounted);
}

int mount_volume(int drive, HfsRule hfs) {
  MountedVolume& m = g_mounted;
  m.hfs = 0;
  m.label[0] = 0;
  clear_dir_cache(m);  // nothing of the previous volume survives, even when this mount fails
  const DriveDriver& driver = *locate_drive(drive).driver;
  int r = driver.open_medium(driver.self, drive, m.volume);
  if (r < 0) return r;

  r = read_blocks(drive, 0, 1, m.label_block);
  if (r < 0) return r;
  // A volume too small to hold block 37 cannot carry the HFS mark.
  if (kHfsBlock < m.volume.total_blocks) {
    uint8_t hfs_block[kBlockBytes];
    r = read_blocks(drive, kHfsBlock, 1, hfs_block);
    if (r < 0) return r;
    m.hfs = is_hfs_block(hfs_block) ? 1 : 0;
    if (m.hfs && hfs == HFS_REFUSED) return ERR_HFS;
  }

  LabelBlock label;
  decode_label_block(m.label_block, &label);
  r = check_label_block(label, m.volume.total_blocks);
  if (r < 0) return r;
  std::memcpy(m.label, label.label, kLabelBytes);
  m.label[kLabelBytes] = 0;
  m.volume.dir_start = static_cast<uint16_t>(label.dir_start & 0xFFFF);
  m.volume.dir_blocks = static_cast<uint16_t>(label.dir_blocks & 0xFFFF);

  if (driver.mounted) driver.mounted(driver.self, drive, m.volume);
  clear_dir_cache(m);
  return 1;
}

int mount_with_retry(int drive, HfsRule hfs) {
  int r = mount_volume(drive, hfs);
  if (r >= 0) return r;
  if (poll_abort()) return ERR_ABORTED;
  show_message(r);
  if (program_profile().bell_before_disk_prompt) sound_bell();
  prompt_insert_disk(1);
  if (g_abort) return ERR_ABORTED;
  return mount_volume(drive, hfs);
}

// ---------------------------------------------------------------------------------------------
// Block transfers

namespace {

// How a transfer of `count` blocks from `block` falls on sectors of k blocks: a leading partial
// sector, a run of whole sectors, and a trailing partial sector (each may be empty).
struct SectorSplit {
  uint32_t lead_sector = 0, lead_skip = 0, lead_blocks = 0;  // blocks [skip, skip + n) of it
  uint32_t whole_sector = 0, whole_blocks = 0;
  uint32_t tail_sector = 0, tail_blocks = 0;  // its first n blocks
};

SectorSplit split_transfer(uint32_t block, uint32_t count, uint32_t k) {
  SectorSplit s;
  if (block % k != 0 && count > 0) {
    s.lead_sector = block / k;
    s.lead_skip = block % k;
    s.lead_blocks = k - s.lead_skip < count ? k - s.lead_skip : count;
    block += s.lead_blocks;
    count -= s.lead_blocks;
  }
  s.tail_blocks = count % k;
  s.whole_blocks = count - s.tail_blocks;
  s.whole_sector = block / k;
  s.tail_sector = (block + s.whole_blocks) / k;
  return s;
}

}  // namespace

int read_blocks(int drive, uint32_t block, uint32_t count, uint8_t* buffer) {
  if (!on_volume(g_mounted.volume, block, count)) return ERR_OUT_OF_RANGE;
  const uint32_t k = blocks_per_sector(g_mounted.volume);
  const SectorSplit s = split_transfer(block, count, k);

  // A partial sector is read whole into the scratch sector; the blocks asked for are kept.
  if (s.lead_blocks > 0) {
    int r = read_sectors(drive, s.lead_sector, k, g_scratch);
    if (r < 0) return r;
    std::memcpy(buffer, g_scratch + s.lead_skip * kBlockBytes, s.lead_blocks * kBlockBytes);
    buffer += s.lead_blocks * kBlockBytes;
  }
  if (s.whole_blocks > 0) {
    int r = read_sectors(drive, s.whole_sector, s.whole_blocks, buffer);
    if (r < 0) return r;
  }
  if (s.tail_blocks > 0) {
    int r = read_sectors(drive, s.tail_sector, k, g_scratch);
    if (r < 0) return r;
    std::memcpy(buffer + s.whole_blocks * kBlockBytes, g_scratch, s.tail_blocks * kBlockBytes);
  }
  return 0;
}

namespace {

// Drops a cached directory group that a write of [block, block + count) touched, so the next
// directory read sees what reached the medium (an editor or a copy may write directory blocks
// as plain blocks).
void forget_groups_in(uint32_t block, uint32_t count) {
  for (DirGroup* group : {&g_mounted.read_cache, &g_mounted.write_buffer}) {
    if (group->tag < 0) continue;
    int64_t first = group->tag;
    if (first < int64_t{block} + count && int64_t{block} < first + kDirGroupBlocks) group->tag = -1;
  }
}

int write_volume_blocks(int drive, uint32_t block, uint32_t count, const uint8_t* buffer) {
  if (!on_volume(g_mounted.volume, block, count)) return ERR_OUT_OF_RANGE;
  const uint32_t k = blocks_per_sector(g_mounted.volume);
  const SectorSplit s = split_transfer(block, count, k);

  // A partial sector is read, overlaid with the caller's blocks and written back; a sector whose
  // read failed is never written.
  auto overlay = [&](uint32_t sector, uint32_t skip, uint32_t take, const uint8_t* from) {
    if (read_sectors(drive, sector, k, g_scratch) < 0) return static_cast<int>(ERR_READ);
    std::memcpy(g_scratch + skip * kBlockBytes, from, take * kBlockBytes);
    return write_sectors(drive, sector, k, g_scratch);
  };

  if (s.lead_blocks > 0) {
    int r = overlay(s.lead_sector, s.lead_skip, s.lead_blocks, buffer);
    if (r < 0) return r;
    buffer += s.lead_blocks * kBlockBytes;
  }
  if (s.whole_blocks > 0) {
    int r = write_sectors(drive, s.whole_sector, s.whole_blocks, buffer);
    if (r < 0) return r;
  }
  if (s.tail_blocks > 0)
    return overlay(s.tail_sector, 0, s.tail_blocks, buffer + s.whole_blocks * kBlockBytes);
  return 0;
}

}  // namespace

int write_blocks(int drive, uint32_t block, uint32_t count, const uint8_t* buffer) {
  int r = write_volume_blocks(drive, block, count, buffer);
  forget_groups_in(block, count);  // also after a failure: part of the range may have changed
  return r;
}

// ---------------------------------------------------------------------------------------------
// Directory cache

int read_dir_block(uint8_t* buffer, int i) {
  MountedVolume& m = g_mounted;
  uint32_t b = 0;
  if (!dir_block_number(m.volume, i, &b)) return ERR_OUT_OF_RANGE;
  uint32_t g = b & ~uint32_t{3};
  if (m.read_cache.tag != g) {
    int r = load_group(m.read_cache, g);
    if (r < 0) return r;
    m.write_buffer.tag = g;
    std::memcpy(m.write_buffer.data, m.read_cache.data, sizeof m.write_buffer.data);
  }
  std::memcpy(buffer, m.read_cache.data + (b - g) * kBlockBytes, kBlockBytes);
  return 0;
}

int write_dir_block(const uint8_t* buffer, int i) {
  MountedVolume& m = g_mounted;
  uint32_t b = 0;
  if (!dir_block_number(m.volume, i, &b)) return ERR_OUT_OF_RANGE;
  uint32_t g = b & ~uint32_t{3};
  int r = 0;
  if (m.volume.sector_bytes <= kBlockBytes) {
    r = write_volume_blocks(m.volume.drive, b, 1, buffer);
  } else {
    // Larger sectors hold neighbours of the block: rewrite the whole group from the write buffer.
    if (m.write_buffer.tag != g) {
      r = load_group(m.write_buffer, g);
      if (r < 0) return r;
    }
    std::memcpy(m.write_buffer.data + (b - g) * kBlockBytes, buffer, kBlockBytes);
    r = write_volume_blocks(m.volume.drive, g, group_blocks(m.volume, g), m.write_buffer.data);
  }
  if (r < 0) return r;
  if (m.read_cache.tag == g)
    std::memcpy(m.read_cache.data + (b - g) * kBlockBytes, buffer, kBlockBytes);
  return 0;
}

}  // namespace zor
