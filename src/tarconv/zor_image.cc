// ZOR image reading, listing and the blocks the writer lays down.
#include "tarconv/zor_image.h"

#include <cstring>

#include "tarconv/program_reader.h"
#include "tarconv/report.h"

namespace tarconv {
namespace {

long be16(const uint8_t* p) { return p[0] << 8 | p[1]; }
// The top byte becomes unsigned before its shift: as a plain int, 0x80 or more moved up 24 bits
// would reach the sign bit. The bytes 80 00 00 01 read as 2147483649 where long has 64 bits.
long be32(const uint8_t* p) {
  return static_cast<long>(static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
}

bool is_end_entry(const uint8_t* e) { return e[10] == 0xFF && e[11] == 0xFF; }
bool is_program_entry(const uint8_t* e) { return e[10] == 0xE0 && e[11] == 0x80; }

// One label byte check: `prefix` names the field, then the offset of the first wrong byte.
struct ByteCheck {
  int offset;
  uint8_t expected;
  const char* prefix;
};

// Tried in this order, so the message names the lowest wrong offset. Offsets 2 to 7 and 16 to 21
// are left out; 16 to 19 hold the directory block count, which check_zor_label reads itself.
constexpr ByteCheck kLabelChecks[] = {
    {0, 0x80, "invalid ZOR identifier"},
    {1, 0x00, "invalid ZOR identifier"},
    {8, 0x00, "invalid directory start block"},
    {9, 0x00, "invalid directory start block"},
    {10, 0x00, "invalid directory start block"},
    {11, 0x02, "invalid directory start block"},
    {12, 0x10, "invalid machine identifier"},
    {13, 0x00, "invalid machine identifier"},
    {14, 0x00, "invalid filler"},
    {15, 0x00, "invalid filler"},
    {22, 0x00, "invalid filler"},
    {23, 0x00, "invalid filler"},
};

// The name bytes go out as they are, a zero byte among them too: the line is written whole,
// not as a C string.
void say_listing_line(const uint8_t* e) {
  std::string line = " ";
  line.append(reinterpret_cast<const char*>(e), 10);
  char rest[64];
  // Only an E080 entry has bytes 28-29 shown as a size; other types get xxxx there. The last
  // column prints bytes 28-31 raw in both cases, so a program's size digits appear twice.
  if (is_program_entry(e))
    std::snprintf(rest, sizeof rest, "  %02X%02X  %02X%02X  %02X%02X%02X%02X", e[10], e[11], e[28],
                  e[29], e[28], e[29], e[30], e[31]);
  else
    std::snprintf(rest, sizeof rest, "  %02X%02X  xxxx  %02X%02X%02X%02X", e[10], e[11], e[28],
                  e[29], e[30], e[31]);
  line += rest;
  say_text(line + "\n");
}

void say_listing_title(const std::string& path) {
  say("%s", "");
  say("ZOR directory listing[ %s ]", path.c_str());
  say(" name        type  size  implementation");
  say(" --------------------------------------");
}

}  // namespace

bool check_zor_label(std::FILE* f, const std::string& path, long length, long* directory_blocks) {
  uint8_t b[BLOCK_BYTES];
  if (!read_exact(f, b, sizeof b)) {
    fail("Error reading ZOR header from: %s", path.c_str());
    return false;
  }
  // Label, block 1 and one directory block fill 3 * 256 = 768 bytes, and at least one more byte
  // must follow: 768 fails, 769 passes. A file under 256 bytes has already failed at the read
  // above.
  if (length <= 3 * BLOCK_BYTES) {
    fail("Error: input file too short: expected[ 769+ ], found[ %ld ]", length);
    return false;
  }
  for (const ByteCheck& c : kLabelChecks) {
    if (b[c.offset] != c.expected) {
      fail("Error: %s at offset[ %d ]: expected[ %02X ], found[ %02X ]", c.prefix, c.offset,
           c.expected, b[c.offset]);
      return false;
    }
  }
  // Bytes 24 to 41 are accepted whatever they hold; from 42 to the end of the block each must be
  // zero.
  for (int i = 42; i < BLOCK_BYTES; ++i) {
    if (b[i] != 0) {
      fail("Error: invalid filler at offset[ %d ]: expected[ 00 ], found[ %02X ]", i, b[i]);
      return false;
    }
  }
  *directory_blocks = be32(b + 16);
  if (*directory_blocks == 0) {
    fail("Error: ZOR header has 0 directory blocks at offset[ 16..19 ]");
    return false;
  }
  // Block 1 is read only to move the file on to block 2, where the directory starts; its bytes are
  // not looked at.
  if (!read_exact(f, b, sizeof b)) {
    fail("Error reading ZOR header from: %s", path.c_str());
    return false;
  }
  return true;
}

// The name AB matches an entry holding AB and then blanks, but not one holding ABC. A name with a
// blank in it never matches, since a blank entry byte fails the comparison, and an empty name
// matches only an entry that begins with a blank.
bool entry_name_matches(const uint8_t* entry, const std::string& name) {
  std::size_t n = name.size();
  if (n > 10) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (entry[i] == ' ' || entry[i] != static_cast<uint8_t>(name[i])) return false;
  return n == 10 || entry[n] == ' ';
}

bool find_zor_program(std::FILE* f, const std::string& path, long length, long directory_blocks,
                      const std::string& name, ZorProgram* found) {
  uint8_t block[BLOCK_BYTES];
  bool ended = false;
  for (long d = 0; d < directory_blocks && !ended; ++d) {
    if (!read_exact(f, block, sizeof block)) {
      fail("Error reading directory block from: %s", path.c_str());
      break;
    }
    for (int i = 0; i < ENTRIES_PER_BLOCK; ++i) {
      const uint8_t* e = block + i * ENTRY_BYTES;
      if (is_end_entry(e)) {
        ended = true;
        break;
      }
      if (!is_program_entry(e) || !entry_name_matches(e, name)) continue;
      found->size = be16(e + 28);
      found->start_block = be32(e + 12);
      if (found->size == 0) {
        fail("Error: invalid program size[ 0000 ] for[ %s ]", name.c_str());
        return false;
      }
      // 64-bit: a start block near 2^32 must not wrap round to a small offset.
      long long end = static_cast<long long>(found->start_block) * BLOCK_BYTES + found->size;
      // Start block 5 and size 300 give 5 * 256 + 300 = 1580, so the file must hold at least 1580
      // bytes.
      if (end > length) {
        fail("Error: input file too short: expected[ %lld+ ], found[ %ld ] bytes", end, length);
        return false;
      }
      return true;
    }
  }
  fail("No match found for: name[ %s ], file type[ E080 ]", name.c_str());
  return false;
}

void list_zor_directory(std::FILE* f, const std::string& path, long length,
                        const std::string* filter) {
  long directory_blocks = 0;
  if (!check_zor_label(f, path, length, &directory_blocks)) return;
  long listed = 0;
  uint8_t e[ENTRY_BYTES];
  for (long i = 0; i < directory_blocks * ENTRIES_PER_BLOCK; ++i) {
    if (!read_exact(f, e, sizeof e)) {
      fail("Error reading 32-byte directory from: %s", path.c_str());
      break;
    }
    if (is_end_entry(e)) break;
    if (filter != nullptr && !entry_name_matches(e, *filter)) continue;
    // The title waits for the first entry that passes the filter, so a search without a match
    // prints no empty table.
    if (listed++ == 0) say_listing_title(path);
    say_listing_line(e);
  }
  if (listed == 0 && filter != nullptr)
    fail("No match found for: name[ %s ] in: %s", filter->c_str(), path.c_str());
  else if (listed >= 2)
    say("%ld directory entries found.", listed);
}

void show_p41_header(std::FILE* f, const std::string& path) {
  uint8_t e[ENTRY_BYTES];
  if (!read_exact(f, e, sizeof e)) {
    fail("Error reading 32-byte directory from: %s", path.c_str());
    return;
  }
  if (is_end_entry(e)) return;
  say_listing_title(path);
  say_listing_line(e);
}

void make_program_entry(const std::string& name, long start_block, long size, uint8_t e[32]) {
  std::memset(e, 0, 32);
  std::memset(e, ' ', 10);
  // A name longer than 10 characters is cut; a shorter one keeps the blanks set above, which
  // entry_name_matches needs as its end mark.
  std::memcpy(e, name.data(), name.size() < 10 ? name.size() : 10);
  e[10] = 0xE0;
  e[11] = 0x80;
  for (int i = 0; i < 4; ++i) e[12 + i] = static_cast<uint8_t>(start_block >> (24 - 8 * i));
  // Room is counted for one byte beyond `size`: 255 bytes need one block, 256 already need two.
  long blocks = (size + 1 + BLOCK_BYTES - 1) / BLOCK_BYTES;
  e[18] = static_cast<uint8_t>(blocks >> 8);
  e[19] = static_cast<uint8_t>(blocks);
  e[26] = 0x80;
  e[27] = 0x01;
  e[28] = static_cast<uint8_t>(size >> 8);
  e[29] = static_cast<uint8_t>(size);
  e[30] = 0x00;
  e[31] = 0x20;
}

void make_image_label(long directory_blocks, uint8_t b[256]) {
  static constexpr uint8_t kLabel[32] = {0x80, 0,    0, 0, 0x02, 0x10, 0, 0x80, 0, 0, 0,
                                         0x02, 0x10, 0, 0, 0,    0,    0, 0,    0, 0, 0};
  std::memset(b, 0, 256);
  std::memcpy(b, kLabel, sizeof kLabel);
  // Only the low byte of the count is stored, so it must stay below 256; 448 entries at 8 a block
  // take 56. The fixed bytes have to keep agreeing with kLabelChecks, or check_zor_label would
  // refuse the image.
  b[19] = static_cast<uint8_t>(directory_blocks);
}

}  // namespace tarconv
