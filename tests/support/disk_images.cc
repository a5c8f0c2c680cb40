// The test image builder.
#include "support/disk_images.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern "C" {
#include <libdsk.h>
}

namespace zor {

namespace {

// Turns a libdsk error code into an exception whose text is `what` followed by libdsk's own
// message, so callers can chain calls without testing each result.
void check(dsk_err_t e, const std::string& what) {
  if (e != DSK_ERR_OK) throw std::runtime_error(what + ": " + dsk_strerror(e));
}

// Any rate other than 500 or 300 falls through to RATE_SD, which is how 250 is mapped.
dsk_rate_t rate_for(int kbps) { return kbps == 500 ? RATE_HD : kbps == 300 ? RATE_DD : RATE_SD; }

// Builds the geometry that both reading and writing hand to libdsk. The braces zero the fields not
// set below, and the 84 cylinders and 2 heads match the range that read_image scans.
DSK_GEOMETRY geometry(int sectors, std::size_t bytes, dsk_rate_t rate) {
  DSK_GEOMETRY g{};
  g.dg_sidedness = SIDES_ALT;
  g.dg_cylinders = 84;
  g.dg_heads = 2;
  g.dg_sectors = static_cast<dsk_psect_t>(sectors);
  g.dg_secbase = 1;
  g.dg_secsize = bytes;
  g.dg_datarate = rate;
  g.dg_rwgap = 0x2A;
  g.dg_fmtgap = 0x52;
  g.dg_nomulti = 1;
  return g;
}

// Sector numbers in physical order for `n` sectors from `first` with `interleave`.
std::vector<int> physical_order(int n, int first, int interleave) {
  // -1 marks a free slot, so `first` must not be negative or a filled slot would look free.
  std::vector<int> slots(n, -1);
  int p = 0;
  for (int i = 0; i < n; ++i) {
    while (slots[p] >= 0) p = (p + 1) % n;
    // When a step lands on a filled slot, the loop above moves on to the next free one. With n =
    // 4, first = 0 and interleave = 2, sectors 0 and 1 take slots 0 and 2, sector 2 finds slot 0
    // taken and goes to slot 1, and the order becomes 0 2 1 3.
    slots[p] = first + i;
    p = (p + interleave) % n;
  }
  return slots;
}

// Maps a disk-wide sector index to its sector. With 9 sectors per track from number 1 and 2 heads,
// index 20 is track 2, so cylinder 1, head 0, and sector number 1 + 20 % 9 = 3. A position the
// disk lacks throws, so callers may use the pointer untested.
ImageSector* find_block_sector(TestDisk& disk, const DiskLayout& l, uint32_t sector_index) {
  int track = static_cast<int>(sector_index) / l.sectors;
  ImageSector* s = disk.sector(track / l.heads, track % l.heads,
                               l.first_sector + static_cast<int>(sector_index) % l.sectors);
  if (!s) throw std::runtime_error("block beyond the disk");
  return s;
}

}  // namespace

// Searches linearly because the tracks need not be in order. The pointer refers into `tracks`, so
// adding or removing tracks can invalidate it; null means there is no such track.
ImageTrack* TestDisk::track(int cylinder, int head) {
  for (ImageTrack& t : tracks) {
    if (t.cylinder == cylinder && t.head == head) return &t;
  }
  return nullptr;
}

// The cylinder and head select the track by its position, while `number` is compared with the
// sector number in the ID, not with the place in the vector. If a number occurs twice, the first
// in physical order is returned.
ImageSector* TestDisk::sector(int cylinder, int head, int number) {
  ImageTrack* t = track(cylinder, head);
  if (!t) return nullptr;
  for (ImageSector& s : t->sectors) {
    if (s.sector == number) return &s;
  }
  return nullptr;
}

// The non-const overload only searches, so casting const away here modifies nothing.
const ImageSector* TestDisk::sector(int cylinder, int head, int number) const {
  return const_cast<TestDisk*>(this)->sector(cylinder, head, number);
}

// Does nothing when no track matches, which lets add_info_track call it unconditionally.
void TestDisk::remove_track(int cylinder, int head) {
  std::erase_if(tracks,
                [&](const ImageTrack& t) { return t.cylinder == cylinder && t.head == head; });
}

// Kinds 1 and 2 keep the DiskLayout defaults of 16 sectors numbered from 0 at 250 kbit/s, whatever
// the size code. All other values take the default branch, where only kind 4 differs from kind 3.
DiskLayout zor_layout(int kind, int size_code) {
  DiskLayout l;
  l.size_code = size_code;
  switch (kind) {
    case 1:
      l.cylinders = 33;
      break;
    case 2:
      l.cylinders = 66;
      l.heads = 1;
      break;
    default:
      l.cylinders = 77;
      l.first_sector = 1;
      // Kind 3 with size code 2 gives 9 sectors, and kind 4 doubles that to 18; size code 3 gives
      // 5 and 10.
      l.sectors = (kind == 4 ? 2 : 1) * (size_code == 1 ? 16 : size_code == 2 ? 9 : 5);
      l.rate_kbps = kind == 4 ? 500 : 250;
      break;
  }
  return l;
}

// Builds every track in cylinder, then head order, with IDs that agree with the track's position
// and data filled with l.fill. The sectors are stored in interleaved physical order, so later
// lookups must go by number and not by index.
TestDisk make_disk(const DiskLayout& l) {
  TestDisk disk;
  for (int c = 0; c < l.cylinders; ++c) {
    for (int h = 0; h < l.heads; ++h) {
      ImageTrack t;
      t.cylinder = c;
      t.head = h;
      t.rate_kbps = l.rate_kbps;
      t.fill = l.fill;
      for (int number : physical_order(l.sectors, l.first_sector, l.interleave)) {
        ImageSector s;
        s.cylinder = static_cast<uint8_t>(c);
        s.head = static_cast<uint8_t>(h);
        s.sector = static_cast<uint8_t>(number);
        s.size_code = static_cast<uint8_t>(l.size_code);
        s.data.assign(static_cast<std::size_t>(l.sector_bytes()), l.fill);
        t.sectors.push_back(std::move(s));
      }
      disk.tracks.push_back(std::move(t));
    }
  }
  return disk;
}

// `l` must describe the disk as it was made, since sector and offset are computed from it alone.
// Its size code must be at least 1, because a 128-byte sector would hold zero blocks and the
// division would fail. If a block lies beyond the disk, the blocks before it have already been
// written.
void put_blocks(TestDisk& disk, const DiskLayout& l, uint32_t block, const std::string& bytes) {
  std::string padded = bytes;
  // Rounds up to whole blocks: 300 bytes become (300 + 255) / 256 = 2 blocks, 512 bytes. Empty
  // input stays empty and writes nothing.
  padded.resize((bytes.size() + 255) / 256 * 256, '\0');
  for (std::size_t i = 0; i < padded.size() / 256; ++i) {
    uint32_t b = block + static_cast<uint32_t>(i);
    ImageSector* s = find_block_sector(disk, l, b / static_cast<uint32_t>(l.blocks_per_sector()));
    // With 512-byte sectors there are 2 blocks to a sector, so block 5 is in sector index 2 at
    // offset 256.
    std::memcpy(s->data.data() + (b % static_cast<uint32_t>(l.blocks_per_sector())) * 256,
                padded.data() + i * 256, 256);
  }
}

std::string get_blocks(const TestDisk& disk, const DiskLayout& l, uint32_t block, uint32_t count) {
  std::string out;
  for (uint32_t b = block; b < block + count; ++b) {
    // The lookup helper takes a mutable disk because put_blocks shares it; here the sector is only
    // read.
    const ImageSector* s = find_block_sector(const_cast<TestDisk&>(disk), l,
                                             b / static_cast<uint32_t>(l.blocks_per_sector()));
    out.append(reinterpret_cast<const char*>(s->data.data()) +
                   (b % static_cast<uint32_t>(l.blocks_per_sector())) * 256,
               256);
  }
  return out;
}

// Only the bytes at offsets 3, 4 and 5 depend on the arguments. `size_bytes` must be at least 16,
// the length of the header copied over the 0xFF fill.
std::vector<uint8_t> info_sector(int sectors, int size_code, int interleave, int size_bytes) {
  std::vector<uint8_t> s(static_cast<std::size_t>(size_bytes), 0xFF);
  const uint8_t head[16] = {0x50,
                            0x02,
                            0x88,
                            static_cast<uint8_t>(sectors),
                            static_cast<uint8_t>(size_code),
                            static_cast<uint8_t>(interleave),
                            0x02,
                            0x01,
                            0xA3,
                            0x01,
                            0xA3,
                            0xE6,
                            0x32,
                            0x16,
                            0x32,
                            0xFF};
  std::memcpy(s.data(), head, sizeof head);
  return s;
}

void add_info_track(TestDisk* disk, const DiskLayout& l) {
  for (int h = 0; h < 2; ++h) {
    // Dropping an existing track first makes a repeated call replace it; otherwise two tracks
    // would share one position and lookups would find the old one.
    disk->remove_track(79, h);
    ImageTrack t;
    t.cylinder = 79;
    t.head = h;
    t.rate_kbps = l.rate_kbps;
    t.fill = 0xFF;
    for (int i = 0; i < l.sectors; ++i) {
      ImageSector s;
      s.cylinder = 79;
      s.head = static_cast<uint8_t>(h);
      // Numbers rise in physical order whatever the layout's interleave, which is only recorded
      // inside sector 98. With 9 sectors they run from 97 to 105.
      s.sector = static_cast<uint8_t>(97 + i);
      s.size_code = static_cast<uint8_t>(l.size_code);
      s.data.assign(static_cast<std::size_t>(l.sector_bytes()), 0xFF);
      if (s.sector == 98)
        s.data = info_sector(l.sectors, l.size_code, l.interleave, l.sector_bytes());
      t.sectors.push_back(std::move(s));
    }
    disk->tracks.push_back(std::move(t));
  }
}

void write_image(const TestDisk& disk, const std::string& path, const std::string& type) {
  // Sorting pointers leaves the const disk untouched and makes the output independent of the order
  // in which tracks were added.
  std::vector<const ImageTrack*> order;
  for (const ImageTrack& t : disk.tracks) order.push_back(&t);
  std::sort(order.begin(), order.end(), [](const ImageTrack* a, const ImageTrack* b) {
    return a->cylinder != b->cylinder ? a->cylinder < b->cylinder : a->head < b->head;
  });
  if (type == "flat") {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const ImageTrack* t : order) {
      std::vector<const ImageSector*> sectors;
      for (const ImageSector& s : t->sectors) sectors.push_back(&s);
      std::sort(sectors.begin(), sectors.end(),
                [](const ImageSector* a, const ImageSector* b) { return a->sector < b->sector; });
      // Sectors are written back to back with no filler for a missing sector or track, so
      // everything after a gap moves to a lower file offset.
      for (const ImageSector* s : sectors) {
        out.write(reinterpret_cast<const char*>(s->data.data()),
                  static_cast<std::streamsize>(s->data.size()));
      }
    }
    // A failed open also leaves the stream in a failed state, so this one test covers opening and
    // writing.
    if (!out) throw std::runtime_error("cannot write " + path);
    return;
  }
  DSK_PDRIVER d = nullptr;
  check(dsk_creat(&d, path.c_str(), type.c_str(), nullptr), "create " + path);
  for (const ImageTrack* t : order) {
    std::vector<DSK_FORMAT> ids;
    for (const ImageSector& s : t->sectors) {
      ids.push_back({s.cylinder, s.head, s.sector, std::size_t{128} << s.size_code});
    }
    // ids[0] may be read only if the track has sectors; an empty track is formatted with a count
    // of 0 and a nominal size of 512.
    DSK_GEOMETRY g = geometry(static_cast<int>(ids.size()), ids.empty() ? 512 : ids[0].fmt_secsize,
                              rate_for(t->rate_kbps));
    // Formatting has to come first: it lays down the sector IDs that the writes below then
    // address.
    check(dsk_pformat(d, &g, static_cast<dsk_pcyl_t>(t->cylinder),
                      static_cast<dsk_phead_t>(t->head), ids.data(), t->fill),
          "format");
    for (std::size_t i = 0; i < t->sectors.size(); ++i) {
      const ImageSector& s = t->sectors[i];
      // Sectors of one track may differ in size, so the geometry is adjusted to each before its
      // write.
      g.dg_secsize = ids[i].fmt_secsize;
      std::vector<uint8_t> data = s.data;
      // Makes the buffer exactly as long as the ID declares: short data is extended with the
      // track's fill byte and longer data is cut.
      data.resize(ids[i].fmt_secsize, t->fill);
      // Position and ID are passed separately, so a sector whose ID names another cylinder or head
      // can still be written.
      check(dsk_xwrite(d, &g, data.data(), static_cast<dsk_pcyl_t>(t->cylinder),
                       static_cast<dsk_phead_t>(t->head), s.cylinder, s.head, s.sector,
                       ids[i].fmt_secsize, 0),
            "write");
    }
  }
  check(dsk_close(&d), "close " + path);
}

TestDisk read_image(const std::string& path) {
  DSK_PDRIVER d = nullptr;
  check(dsk_open(&d, path.c_str(), nullptr, nullptr), "open " + path);
  TestDisk disk;
  for (int c = 0; c < 84; ++c) {
    for (int h = 0; h < 2; ++h) {
      DSK_GEOMETRY g = geometry(1, 256, RATE_SD);
      dsk_psect_t count = 0;
      DSK_FORMAT* ids = nullptr;
      if (dsk_ptrackids(d, &g, static_cast<dsk_pcyl_t>(c), static_cast<dsk_phead_t>(h), &count,
                        &ids) != DSK_ERR_OK ||
          count == 0) {
        std::free(ids);
        continue;
      }
      ImageTrack t;
      t.cylinder = c;
      t.head = h;
      // The track's density is found by trying: the first pass reads at the high-density rate, and
      // the second runs only if the first collected no sectors. The rate of the last pass tried
      // stays in t.rate_kbps. The fill byte is not recovered, so t.fill keeps its default.
      for (int pass = 0; pass < 2 && t.sectors.empty(); ++pass) {
        dsk_rate_t rate = pass == 0 ? RATE_HD : RATE_SD;
        t.rate_kbps = pass == 0 ? 500 : 250;
        for (dsk_psect_t i = 0; i < count; ++i) {
          ImageSector s;
          s.cylinder = static_cast<uint8_t>(ids[i].fmt_cylinder);
          s.head = static_cast<uint8_t>(ids[i].fmt_head);
          s.sector = static_cast<uint8_t>(ids[i].fmt_sector);
          s.size_code = dsk_get_psh(ids[i].fmt_secsize);
          // The buffer must have its full size before dsk_xread stores into it.
          s.data.assign(ids[i].fmt_secsize, 0);
          DSK_GEOMETRY rg = geometry(static_cast<int>(count), ids[i].fmt_secsize, rate);
          int deleted = 0;
          dsk_err_t e = dsk_xread(d, &rg, s.data.data(), static_cast<dsk_pcyl_t>(c),
                                  static_cast<dsk_phead_t>(h), s.cylinder, s.head, s.sector,
                                  ids[i].fmt_secsize, &deleted);
          // Only a missing address on the first sector means the rate is wrong; for later sectors
          // the result does not stop the pass.
          if (e == DSK_ERR_NOADDR && i == 0) break;  // another density
          t.sectors.push_back(std::move(s));
        }
      }
      std::free(ids);
      disk.tracks.push_back(std::move(t));
    }
  }
  dsk_close(&d);
  return disk;
}

std::vector<int> imd_track_modes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int> modes;
  // The text header of an IMD file ends with byte 0x1A, and the track records follow directly.
  // Without that byte the result is empty.
  std::size_t p = bytes.find('\x1a');
  if (p == std::string::npos) return modes;
  ++p;
  // at() throws std::out_of_range if a record claims more bytes than the file holds.
  auto byte = [&](std::size_t i) { return static_cast<uint8_t>(bytes.at(i)); };
  while (p + 5 <= bytes.size()) {
    // Offset 1, the cylinder, is not needed. The two top bits of the head byte are flags that
    // announce optional maps, so they decide how far to skip below.
    int mode = byte(p), head = byte(p + 2), count = byte(p + 3), size = byte(p + 4);
    modes.push_back(mode);
    p += 5 + static_cast<std::size_t>(count);               // sector numbering map
    if (head & 0x80) p += static_cast<std::size_t>(count);  // cylinder map
    if (head & 0x40) p += static_cast<std::size_t>(count);  // head map
    std::size_t sector_bytes = std::size_t{128} << size;
    // Each sector has a kind byte, then its contents; kind 0 has none. A track of 9 plain 512-byte
    // sectors without optional maps takes 5 + 9 + 9 * (1 + 512) = 4631 bytes.
    for (int i = 0; i < count; ++i) {
      int kind = byte(p++);
      if (kind == 0) continue;
      p += (kind % 2 == 1) ? sector_bytes : 1;  // odd: data follows; even: one repeated byte
    }
  }
  return modes;
}

}  // namespace zor
