// The TD70/TS70 driver behind the block layer: mount (describe, record, the volume's geometry),
// transfers in the drive's block size, initialise and the new directory, find, probe, scan and
// the summary for SCANDISKS and ZORINIT.
#include "extdrive/td70_drive_driver.h"

#include "core/error_codes.h"
#include "core/messages.h"
#include "extdrive/td70.h"
#include "volume/drive_table.h"
#include "volume/new_volume.h"
#include "volume/volume_info.h"

namespace zor {

namespace {

// Fits the external drives into the block layer through kTd70Driver, a table of functions that
// install_td70_driver registers. A drive number is turned into a slot of g_ext_drive, whose
// address, unit and volume go to the ext_ calls. open_medium describes the drive afresh, updates
// the slot and derives the VolumeInfo; transfers then rely on the slot's block size. Transfer
// counts are in 256-byte blocks, while start sectors count the drive's own blocks. In a format
// request `unit` is the slot, not the drive's unit number.
constexpr uint32_t kBlockBytes = 256;

void name_slot(int slot) {
  set_drive_display_name(drive_index(DRIVE_EXTERNAL, slot), g_ext_drive[slot].name);
}

// Codes 1 to 4 stand for 256 to 2048 bytes; 0 marks any other size and makes fill_volume fail.
int size_code_of(uint16_t block_size) {
  switch (block_size) {
    case 256:
      return 1;
    case 512:
      return 2;
    case 1024:
      return 3;
    case 2048:
      return 4;
    default:
      return 0;
  }
}

// The current drive record `volume` from an entry of the external table.
int fill_volume(int drive, const ExtDriveEntry& e, VolumeInfo& volume) {
  int code = size_code_of(e.block_size);
  if (code == 0) return ERR_UNKNOWN;
  VolumeInfo v;
  v.sector_code = static_cast<uint8_t>(code);
  v.sector_bytes = e.block_size;
  v.sectors_per_track = static_cast<uint16_t>(e.highest_sector + 1);
  // Block numbers start at 0, hence the added 1. A highest block of 1231 at 512 bytes gives 1232 *
  // 2 = 2464 blocks of 256 bytes.
  v.total_blocks = (e.highest_block + 1) * (e.block_size / kBlockBytes);
  v.interleave = e.interleave;
  // The limit is inclusive, so those 2464 blocks on a removable medium with a second head give
  // kind 3. A highest head of 0 gives 2 whatever the size, and a fixed medium gives 5.
  v.medium_kind = !e.removable ? 5 : e.highest_head == 0 ? 2 : v.total_blocks <= 2464 ? 3 : 4;
  v.drive = static_cast<int16_t>(drive);
  volume = v;
  return 0;
}

int open_medium(void*, int drive, VolumeInfo& volume) {
  int slot = locate_drive(drive).unit;
  if (slot < 0 || slot >= kMaxExtDrives || !g_ext_drive[slot].valid) return ERR_TIMEOUT;
  ExtDriveEntry& e = g_ext_drive[slot];
  uint8_t description[256] = {};
  int qstat = 0;
  if (ext_describe(e.address, e.unit, e.volume, description, &qstat) != 0 || qstat != 0)
    return ERR_TIMEOUT;
  // e refers to the slot itself, so the tests and fill_volume below see the values recorded here.
  ext_record(slot, e.address, e.unit, e.volume, description);
  name_slot(slot);
  if (!e.medium_present) return ERR_NO_DISK;
  return fill_volume(drive, e, volume);
}

// Whole drive blocks covering `blocks` 256-byte blocks, in calls of at most 65535 bytes.
template <typename Buffer, typename Move>
int transfer(int drive, uint32_t sector, uint32_t blocks, Buffer buffer, Move move) {
  const ExtDriveEntry& e = g_ext_drive[locate_drive(drive).unit];
  uint32_t bs = e.block_size;
  if (bs == 0) return ERR_TIMEOUT;
  // Rounds up to whole drive blocks: 3 blocks of 256 bytes are 768 bytes, which at 512 per drive
  // block become 1024. The buffer must have room for the rounded size. The 64-bit product keeps a
  // large count from overflowing.
  uint64_t bytes = (uint64_t{blocks} * kBlockBytes + bs - 1) / bs * bs;
  // The largest multiple of the block size that fits the 16-bit length of one call: 65024 bytes
  // for 512-byte blocks.
  const uint32_t most = 65535 / bs * bs;
  uint64_t done = 0;
  while (done < bytes) {
    uint32_t n = static_cast<uint32_t>(bytes - done < most ? bytes - done : most);
    int r =
        move(e, sector + static_cast<uint32_t>(done / bs), static_cast<uint16_t>(n), buffer + done);
    if (r < 0) return r;
    done += n;
  }
  return static_cast<int>(done);
}

int read_sectors(void*, int drive, const VolumeInfo&, uint32_t sector, uint32_t blocks,
                 uint8_t* buffer) {
  return transfer(drive, sector, blocks, buffer,
                  [](const ExtDriveEntry& e, uint32_t block, uint16_t n, uint8_t* at) {
                    return ext_read(e.address, e.unit, e.volume, block, n, at);
                  });
}

int write_sectors(void*, int drive, const VolumeInfo&, uint32_t sector, uint32_t blocks,
                  const uint8_t* buffer) {
  return transfer(drive, sector, blocks, buffer,
                  [](const ExtDriveEntry& e, uint32_t block, uint16_t n, const uint8_t* at) {
                    return ext_write(e.address, e.unit, e.volume, block, n, at);
                  });
}

// The label and the empty directory, one drive block per write. The layout follows the drive's
// own block size, so that the directory lies over blocks 2 onwards whatever sector size the
// request names.
int write_directory(void*, const FormatRequest& request, const FormatDialogue& dialogue) {
  if (request.unit < 0 || request.unit >= kMaxExtDrives) return FORMAT_NO_DISK;
  const ExtDriveEntry& e = g_ext_drive[request.unit];
  int code = size_code_of(e.block_size);
  // Code 4 is refused because the buffer below holds 1024 bytes, and ext_write takes a full drive
  // block from it.
  if (code < 1 || code > 3) return FORMAT_UNSUPPORTED;
  static uint8_t sector[1024];
  int n = directory_sector_count(request.directory_entries, code);
  for (int i = 0; i < n; ++i) {
    if (dialogue.abort_requested && dialogue.abort_requested()) return FORMAT_ABORTED;
    directory_sector(i, request.directory_entries, code, request.label, sector);
    int r = ext_write(e.address, e.unit, e.volume, static_cast<uint32_t>(i), e.block_size, sector);
    if (r < 0) return r;
  }
  return FORMAT_OK;
}

int directory_after_initialise(const FormatRequest& request, const FormatDialogue& dialogue) {
  int drive = drive_index(DRIVE_EXTERNAL, request.unit);
  name_slot(request.unit);
  VolumeInfo volume;  // only the block size's check: the next mount reads the new volume
  // ext_initialize has already recorded the second description, so this checks the block size of
  // the newly initialised medium.
  if (int r = fill_volume(drive, g_ext_drive[request.unit], volume)) return r;
  return write_directory(nullptr, request, dialogue);
}

int format(void*, const FormatRequest& request, const FormatDialogue& dialogue,
           int* failing_track) {
  *failing_track = 0;
  return ext_initialize(request, dialogue, directory_after_initialise);
}

int find(void*, int32_t address, int unit) {
  for (int slot = 0; slot < g_ext_drive_count; ++slot) {
    const ExtDriveEntry& e = g_ext_drive[slot];
    // The volume is not compared, so the lowest slot with this address and unit is returned; after
    // a scan that is volume 0. The valid test skips empty slots below the count.
    if (e.valid && e.address == address && e.unit == unit) return slot;
  }
  return -1;
}

int probe(void*, const DriveAddress& drive, int slot) {
  if (ext_probe(drive.address, drive.unit, drive.volume, slot) != 1) return 0;
  name_slot(slot);
  return 1;
}

int scan(void*) {
  ext_scan();
  for (int slot = 0; slot < g_ext_drive_count; ++slot) name_slot(slot);
  return g_ext_drive_count;
}

bool summary(void*, int unit, ExternalDriveSummary* out) {
  if (unit < 0 || unit >= kMaxExtDrives || !g_ext_drive[unit].valid) return false;
  const ExtDriveEntry& e = g_ext_drive[unit];
  out->address = e.address;
  out->unit = e.unit;
  out->volume = e.volume;
  out->removable = e.removable != 0;
  return true;
}

// ppoll_wait calls this on each pass, so a stop ends the wait with -41, which a transfer hands
// back as its error.
bool user_aborted() { return poll_abort() != ABORT_NONE; }

}  // namespace

const DriveDriver kTd70Driver{.open_medium = open_medium,
                              .read_sectors = read_sectors,
                              .write_sectors = write_sectors,
                              .format = format,
                              .write_directory = write_directory,
                              .find = find,
                              .probe = probe,
                              .scan = scan,
                              .summary = summary};

void install_td70_driver() {
  ext_set_abort_poll(user_aborted);
  install_drive_driver(DRIVE_EXTERNAL, &kTd70Driver);
}

}  // namespace zor
