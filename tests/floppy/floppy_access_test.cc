// Sector and block transfers: retries, the DMA check and bounce buffer, sector numbering, the
// sector count for 256-byte blocks, and the error table.
#include <gtest/gtest.h>

#include <cstring>

#include "core/error_codes.h"
#include "floppy_fixture.h"

namespace zor {

namespace {

class Transfer : public FloppyTest {
 protected:
  // A disk of `layout` whose every 256-byte block starts with its block number.
  void insert_numbered(const DiskLayout& layout, bool readonly = false) {
    // The first byte of a block is the low byte of its number, so buffer[0] tells which block a
    // read delivered. Numbers wrap at 256: block 300 starts with 44.
    TestDisk disk = make_disk(layout);
    int blocks = layout.cylinders * layout.heads * layout.sectors * layout.blocks_per_sector();
    for (int b = 0; b < blocks; ++b)
      put_blocks(disk, layout, static_cast<uint32_t>(b), std::string(1, static_cast<char>(b)));
    insert(&disk);
    if (readonly) {
      // insert() has no readonly setting, so the service is started again on the image it has just
      // written, this time with the flag.
      DriveMap map;
      map.drive[0].path = dir.file("a.imd");
      map.drive[0].readonly = true;
      std::string error;
      ASSERT_EQ(disk_service_start_with(map, &error), 0);
    }
  }

  // Identifies the disk in A: as the block layer does before transfers.
  void identify() { ASSERT_GT(floppy_identify(0, false, volume), 0); }
};

TEST_F(Transfer, ARetryClearsATransientFailure) {
  insert_numbered(zor_layout(1, 1));
  identify();
  // Added after identify(), whose own reads would otherwise meet the fault first. With nth = 1 and
  // no from_then_on, only the first read fails and the retry succeeds.
  DiskFault once;
  once.function = DISK_READ;
  once.nth = 1;
  disk_fault_add(once);
  // Aligned, so that the DMA page rule never depends on where the test's stack lies.
  alignas(1024) uint8_t buffer[256];
  disk_trace_start();
  // zor_absread is called directly here, so the test installs the floppy table itself and has to
  // undo that with dpt_restore() at the end.
  replace(g_floppy_table);
  EXPECT_EQ(zor_absread(0, 0, 0, 2, 1, buffer), 256);
  EXPECT_EQ(disk_trace_lines(),
            (std::vector<std::string>{"read A: 0/0/2 N=1 eot=16 300 -> 20", "reset A: -> 00",
                                      "read A: 0/0/2 N=1 eot=16 300 -> 00"}));
  EXPECT_EQ(buffer[0], 2);

  disk_trace_start();
  // Sectors on this disk run from 0 to 15, so 16 is never found. Three reads, three resets and the
  // final reset make the 7 lines.
  EXPECT_EQ(zor_absread(0, 0, 0, 16, 1, buffer), bios_error(0x04));
  EXPECT_EQ(disk_trace_lines().size(), 7u) << "3 attempts, a reset after each and one more";

  // The first sector reads well and every later read fails, retries included. The call then
  // returns the 256 bytes it has, not an error code.
  DiskFault second;
  second.function = DISK_READ;
  second.nth = 2;
  second.from_then_on = true;
  disk_fault_clear();
  disk_fault_add(second);
  alignas(1024) uint8_t two[512];
  EXPECT_EQ(zor_absread(0, 1, 1, 0, 2, two), 256) << "the sectors read before the failure";
  dpt_restore();
}

TEST_F(Transfer, BlockCountsRoundUpToWholeSectors) {
  insert_numbered(zor_layout(3, 3));
  identify();
  // `sector` counts 1024-byte sectors and `blocks` counts 256-byte blocks, four to a sector. Five
  // blocks therefore need two sectors, 2048 bytes, each read by its own BIOS call. Sector 9 starts
  // at block 36 and the next at block 40, which the first bytes must show.
  struct Case {
    int sector, blocks, bytes, reads;
  } cases[] = {{0, 3, 1024, 1}, {0, 5, 2048, 2}, {1, 4, 1024, 1}, {9, 8, 2048, 2}};
  std::vector<uint8_t> buffer(4096);
  for (const Case& c : cases) {
    disk_trace_start();
    EXPECT_EQ(floppy_read_blocks(0, volume, buffer.data(), c.sector, c.blocks), c.bytes)
        << c.blocks << " blocks";
    EXPECT_EQ(disk_trace_lines().size(), static_cast<std::size_t>(c.reads));
    EXPECT_EQ(buffer[0], static_cast<uint8_t>(c.sector * 4));
    if (c.reads == 2)
      EXPECT_EQ(buffer[1024], static_cast<uint8_t>(c.sector * 4 + 4));
    else
      EXPECT_EQ(buffer[1024], 0) << "one sector only";
    // Clearing between cases matters: the check that one sector leaves buffer[1024] at 0 would
    // otherwise see bytes from the case before.
    std::fill(buffer.begin(), buffer.end(), 0);
  }
  // Five sectors per track: sector 5 is the first of head 1.
  disk_trace_start();
  floppy_read_blocks(0, volume, buffer.data(), 5, 1);
  EXPECT_EQ(disk_trace_lines().at(0), "read A: 0/1/1 N=3 eot=5 300 -> 00");
  EXPECT_EQ(dos_get_disk_table_vector(), bios_own_disk_table());
}

TEST_F(Transfer, SectorNumbersMapToAddressesOfEveryKind) {
  // Kinds 1 and 2 number sectors from 0, kind 4 from 1, and kind 2 has a single head. Sector 17 is
  // thus 0/1/1 on kind 1 but 1/0/1 on kind 2. For 2771 with 36 sectors per cylinder, 76 * 36 =
  // 2736 leaves 35, which is head 1 and the 18th sector.
  struct Case {
    int kind, size_code;
    int32_t sector;
    const char* read;
  } cases[] = {
      {1, 1, 0, "read A: 0/0/0 N=1 eot=16 300 -> 00"},
      {1, 1, 17, "read A: 0/1/1 N=1 eot=16 300 -> 00"},
      {1, 1, 1055, "read A: 32/1/15 N=1 eot=16 300 -> 00"},
      {2, 1, 17, "read A: 1/0/1 N=1 eot=16 300 -> 00"},
      {4, 2, 18, "read A: 0/1/1 N=2 eot=18 500 -> 00"},
      {4, 2, 2771, "read A: 76/1/18 N=2 eot=18 500 -> 00"},
  };
  for (const Case& c : cases) {
    insert_numbered(zor_layout(c.kind, c.size_code));
    identify();
    std::vector<uint8_t> buffer(512);
    disk_trace_start();
    EXPECT_GT(floppy_read_blocks(0, volume, buffer.data(), c.sector, 1), 0);
    EXPECT_EQ(disk_trace_lines().at(0), c.read);
    disk_service_shutdown();
  }
}

TEST_F(Transfer, BufferEndingAtADmaPageGoesThroughTheBounceBuffer) {
  insert_numbered(zor_layout(4, 2));
  identify();
  // Three pages' worth, so that a page boundary with room on both sides exists wherever the vector
  // lies. If the area starts at offset 0x1234 in its page, page_end is 0xEDCC + 0x10000 bytes in,
  // with over 64 KB still behind it.
  std::vector<uint8_t> area(3 * 65536);
  uint8_t* page_end =
      area.data() + (0x10000 - (bios_physical_address(area.data()) & 0xFFFF)) + 0x10000;
  uint8_t* buffer = page_end - 512;  // its last byte is the last byte of the page
  disk_trace_start();
  EXPECT_EQ(floppy_read_blocks(0, volume, buffer, 1, 2), 512);
  EXPECT_EQ(buffer[0], 2);
  EXPECT_EQ(disk_trace_lines().size(), 1u) << "the refused transfer never reaches the BIOS";

  std::memset(buffer, 0x99, 512);
  EXPECT_EQ(floppy_write_blocks(0, volume, buffer, 3, 2), 512);
  // Read back into a second buffer, so the 0x99 bytes must have come from the disk.
  std::vector<uint8_t> back(512);
  EXPECT_EQ(floppy_read_blocks(0, volume, back.data(), 3, 2), 512);
  EXPECT_EQ(back, std::vector<uint8_t>(512, 0x99));
  EXPECT_EQ(floppy_read_blocks(0, volume, page_end - 511, 1, 2), 512)
      << "one byte into the next page";
}

TEST_F(Transfer, StatusesBecomeTheSystemsCodes) {
  std::vector<uint8_t> buffer(1024);
  // Write-protected.
  insert_numbered(zor_layout(3, 2), true);
  identify();
  EXPECT_EQ(floppy_write_blocks(0, volume, buffer.data(), 0, 2), ERR_WRITE_PROTECTED);
  // A sector ID that does not exist, an unformatted track.
  TestDisk disk = make_disk(zor_layout(3, 2));
  // With 9 sectors per track and two heads, number 17 is the last sector of 0/1, removed here, and
  // 18 is the first of the missing track 1/0. Number 16 is still good, so the four-block read from
  // it fails on its second sector.
  disk.track(0, 1)->sectors.pop_back();
  disk.remove_track(1, 0);
  insert(&disk);
  identify();
  EXPECT_EQ(floppy_read_blocks(0, volume, buffer.data(), 17, 2), ERR_NOT_ZOR);
  EXPECT_EQ(floppy_read_blocks(0, volume, buffer.data(), 18, 2), ERR_UNFORMATTED);
  EXPECT_EQ(floppy_write_blocks(0, volume, buffer.data(), 18, 2), ERR_UNFORMATTED);
  // A failure part-way discards what was read.
  EXPECT_EQ(floppy_read_blocks(0, volume, buffer.data(), 16, 4), ERR_NOT_ZOR);
  // Other statuses.
  DiskFault crc;
  // One status for both directions: the same CRC error must become ERR_READ or ERR_WRITE depending
  // on the call.
  crc.function = DISK_ANY_TRANSFER;
  crc.status = DISK_CRC_ERROR;
  disk_fault_add(crc);
  EXPECT_EQ(floppy_read_blocks(0, volume, buffer.data(), 0, 2), ERR_READ);
  EXPECT_EQ(floppy_write_blocks(0, volume, buffer.data(), 0, 2), ERR_WRITE);
  // No disk.
  disk_fault_clear();
  insert(nullptr);
  // insert() has just reset the record and an empty drive cannot be identified, so the format is
  // filled in by hand.
  volume.set_media_word(0x0203);
  volume.sector_bytes = 512;
  volume.sectors_per_track = 9;
  EXPECT_EQ(floppy_read_blocks(0, volume, buffer.data(), 0, 2), ERR_NO_DISK);

  // Only the last two rows depend on the direction, giving -4 for a read and -5 for a write.
  const struct {
    uint8_t status;
    int read, write;
  } table[] = {{0x04, -2, -2},   {0x02, -17, -17}, {0x0C, -17, -17}, {0x03, -13, -13},
               {0x06, -10, -10}, {0x80, -10, -10}, {0x10, -4, -5},   {0x09, -4, -5}};
  for (const auto& row : table) {
    EXPECT_EQ(floppy_error_code(row.status, false), row.read) << int(row.status);
    EXPECT_EQ(floppy_error_code(row.status, true), row.write) << int(row.status);
  }
}

TEST_F(Transfer, DosBootSectorReadUsesTheBiosTable) {
  DiskLayout dos = zor_layout(3, 2);
  TestDisk disk = make_disk(dos);
  disk.sector(0, 0, 1)->data[0] = 0xEB;
  insert(&disk);
  uint8_t buffer[512];
  disk_trace_start();
  // The failure is returned to the caller, and it takes a second call to read the disk at 300
  // kbit/s. No identify() is needed beforehand.
  EXPECT_EQ(floppy_read_dos_boot_sector(0, buffer), bios_error(0x02))
      << "first tried at 500 kbit/s";
  EXPECT_EQ(floppy_read_dos_boot_sector(0, buffer), 0);
  EXPECT_EQ(buffer[0], 0xEB);
  EXPECT_EQ(disk_trace_lines().back(), "read A: 0/0/1 N=2 eot=18 300 -> 00");
}

}  // namespace

}  // namespace zor
