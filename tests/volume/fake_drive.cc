/*
 * Serves drive requests from memory by filling a DriveDriver table with plain functions that get
 * their object back through the self pointer. Reads and writes both go through transfer, which
 * logs the request, applies the fault settings and works out the byte range before any data is
 * copied. Both classes install their table in the DRIVE_PC slot on construction and put the
 * earlier one back on destruction, so their lifetimes must nest.
 */
#include "volume/fake_drive.h"

#include <cstring>

#include "volume/drive_driver.h"

namespace zor {

namespace {

FakeDrive& fake(void* self) { return *static_cast<FakeDrive*>(self); }

int fake_open(void* self, int drive, VolumeInfo& volume) {
  FakeDrive& f = fake(self);
  // Failed attempts count too, and they leave volume untouched.
  ++f.opens;
  if (f.open_result < 0) return f.open_result;
  volume = f.geometry;
  volume.drive = static_cast<int16_t>(drive);
  return 0;
}

void fake_mounted(void* self, int, const VolumeInfo& volume) { fake(self).stored = volume; }

int one_drive(void*) { return 1; }

// The bytes a transfer covers (whole sectors), or a fault; -2 past the medium like a missing ID.
int transfer(FakeDrive& f, char op, uint32_t sector, uint32_t blocks, std::size_t* offset,
             std::size_t* bytes) {
  // Taken before the push, so it is this transfer's own position in the log. Failed transfers are
  // logged as well and use up an index.
  int index = static_cast<int>(f.log.size());
  f.log.push_back({op, sector, blocks});
  if (index == f.fail_at || (f.fail_after && f.fail_at >= 0 && index > f.fail_at))
    return f.fail_code;
  const std::size_t sb = f.geometry.sector_bytes;
  // Rounds up to whole sectors: 3 blocks in 512-byte sectors are (768 + 511) / 512 = 2 sectors, so
  // 1024 bytes move and a read buffer needs room for all of them.
  std::size_t sectors = (blocks * 256 + sb - 1) / sb;
  *offset = sector * sb;
  *bytes = sectors * sb;
  if (*offset + *bytes > f.image.size()) return -2;
  // A one-sector request becomes 0 bytes here, and the callers return that 0 rather than an error
  // code.
  if (index == f.short_at) *bytes -= sb;
  return 0;
}

int fake_read(void* self, int, const VolumeInfo&, uint32_t sector, uint32_t blocks,
              uint8_t* buffer) {
  std::size_t offset = 0, bytes = 0;
  int r = transfer(fake(self), 'r', sector, blocks, &offset, &bytes);
  if (r < 0) return r;
  std::memcpy(buffer, fake(self).image.data() + offset, bytes);
  return static_cast<int>(bytes);
}

int fake_write(void* self, int, const VolumeInfo&, uint32_t sector, uint32_t blocks,
               const uint8_t* buffer) {
  std::size_t offset = 0, bytes = 0;
  int r = transfer(fake(self), 'w', sector, blocks, &offset, &bytes);
  if (r < 0) return r;
  std::memcpy(fake(self).image.data() + offset, buffer, bytes);
  return static_cast<int>(bytes);
}

}  // namespace

FakeDrive::FakeDrive(uint32_t total_blocks, uint16_t sector_bytes, uint8_t kind)
    : image(static_cast<std::size_t>(total_blocks) * 256, 0),
      driver_{.self = this,
              .open_medium = fake_open,
              .mounted = fake_mounted,
              .read_sectors = fake_read,
              .write_sectors = fake_write,
              .drive_count = one_drive} {
  geometry.medium_kind = kind;
  geometry.sector_bytes = sector_bytes;
  geometry.sector_code = static_cast<uint8_t>(sector_bytes == 256    ? 1
                                              : sector_bytes == 512  ? 2
                                              : sector_bytes == 1024 ? 3
                                                                     : 4);
  geometry.sectors_per_track = 16;
  geometry.total_blocks = total_blocks;
  geometry.interleave = -1;
  replaced_driver_ = install_drive_driver(DRIVE_PC, &driver_);
}

// Fakes nest: each puts back what was there when it was made.
FakeDrive::~FakeDrive() { (void)install_drive_driver(DRIVE_PC, replaced_driver_); }

namespace {

int counted_drives(void* self) { return *static_cast<const int*>(self); }

}  // namespace

// The empty slot's operations ignore their self, so the count can take its place.
PcDriveCount::PcDriveCount(int count)
    : count_(count), replaced_driver_(install_drive_driver(DRIVE_PC, nullptr)) {
  // The null installed in the initializer list has to come first, so that this copies the empty
  // slot's operations and not those of the replaced driver.
  driver_ = family_driver(DRIVE_PC);
  driver_.self = &count_;
  driver_.drive_count = counted_drives;
  (void)install_drive_driver(DRIVE_PC, &driver_);
}

PcDriveCount::~PcDriveCount() { (void)install_drive_driver(DRIVE_PC, replaced_driver_); }

std::vector<FakeTransfer> FakeDrive::transfers(char op) const {
  std::vector<FakeTransfer> out;
  for (const auto& t : log)
    if (t.op == op) out.push_back(t);
  return out;
}

}  // namespace zor
