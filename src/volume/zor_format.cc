// The ZOR volume format: big-endian access, file types, BCD dates, label block, directory
// entries, BDAT header, foreign media.
#include "volume/zor_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/error_codes.h"

namespace zor {

// --- Big-endian values --------------------------------------------------------------------

uint16_t get_be16(const uint8_t* buffer, std::size_t pos) {
  // Assembled byte by byte, so neither the host's byte order nor the alignment of `pos` matters.
  // The caller guarantees that pos + 1 lies inside the buffer.
  return static_cast<uint16_t>((buffer[pos] << 8) | buffer[pos + 1]);
}

uint32_t get_be32(const uint8_t* buffer, std::size_t pos) {
  // The high half is widened before the shift; as a 16-bit value it would promote to signed int,
  // and a set top bit would overflow.
  return (static_cast<uint32_t>(get_be16(buffer, pos)) << 16) | get_be16(buffer, pos + 2);
}

void put_be16(uint8_t* buffer, std::size_t pos, uint16_t value) {
  buffer[pos] = static_cast<uint8_t>(value >> 8);
  buffer[pos + 1] = static_cast<uint8_t>(value);
}

void put_be32(uint8_t* buffer, std::size_t pos, uint32_t value) {
  put_be16(buffer, pos, static_cast<uint16_t>(value >> 16));
  put_be16(buffer, pos + 2, static_cast<uint16_t>(value));
}

// --- File types ---------------------------------------------------------------------------

const FileTypeName kFileTypeNames[] = {
    {TYPE_NULL, "NULL", nullptr, false},     {TYPE_ASCII, "ASCII", " ASCI ", false},
    {TYPE_T90_BIN, "BIN ", " BIN  ", true},  {TYPE_T90_GRAF, "GRAF", " GRAF ", true},
    {TYPE_T90_DATA, "DATA", " DATA ", true}, {TYPE_T90_PROG, "PROG", " PROG ", true},
    {TYPE_SYSTM, "SYSTM", " SYST ", false},  {TYPE_NORIX, "NORIX", " NORX ", false},
    {TYPE_PROG, "PROG", " PROG ", false},    {TYPE_BDAT, "BDAT", " BDAT ", false},
    {TYPE_BIN, "BIN", " BIN  ", false},      {TYPE_DATA, "DATA", " DATA ", false},
    {TYPE_CODE, "CODE", " CODE ", false},    {TYPE_TEXT, "TEXT", " TEXT ", false},
};
const std::size_t kFileTypeNameCount = sizeof(kFileTypeNames) / sizeof(kFileTypeNames[0]);

namespace {

// Linear search by code. The result points into the static table, so callers may keep it; null
// means the code has no name.
const FileTypeName* find_type(uint16_t type) {
  for (const FileTypeName& t : kFileTypeNames) {
    if (t.code == type) return &t;
  }
  return nullptr;
}

}  // namespace

const char* catalog_type_name(uint16_t type, bool t90) {
  const FileTypeName* t = find_type(type);
  if (t == nullptr || (t->t90_only && !t90)) return nullptr;
  return t->catalog_name;
}

std::string catalog_type_text(uint16_t type, bool t90) {
  if (const char* name = catalog_type_name(type, t90)) return name;
  char text[16];
  // The cast through int16_t makes the code signed: 0xE010 is 57360, and 57360 - 65536 = -8176.
  // The longest result, -32768, still fits the six columns.
  std::snprintf(text, sizeof text, "%6d", static_cast<int>(static_cast<int16_t>(type)));
  return text;
}

std::string list_type_label(uint16_t type) {
  // Looks the type up directly, not through catalog_type_name, so T90 types keep their labels here
  // without any option. TYPE_NULL has a null label and falls through to the hexadecimal form.
  const FileTypeName* t = find_type(type);
  if (t != nullptr && t->list_label != nullptr) return t->list_label;
  char text[16];
  std::snprintf(text, sizeof text, "%5x ", static_cast<unsigned>(type));
  return text;
}

// --- BCD date -----------------------------------------------------------------------------

namespace {

// Digit by digit, without checking the digits: a damaged byte still gives a number.
int bcd_raw(uint8_t byte) { return (byte >> 4) * 10 + (byte & 0x0F); }

}  // namespace

int bcd_value(uint8_t byte) {
  // Both nibbles are tested before the arithmetic, because bcd_raw would turn 0x1A into 20 instead
  // of refusing it.
  if ((byte >> 4) > 9 || (byte & 0x0F) > 9) return -1;
  return bcd_raw(byte);
}

// Only the last two decimal digits survive: 58 gives 0x58, and 123 gives 0x23. The value must not
// be negative.
uint8_t to_bcd(int value) { return static_cast<uint8_t>(((value / 10 % 10) << 4) | (value % 10)); }

bool bcd_date_valid(const BcdDate& date) {
  const int month = bcd_value(date[1]);
  return month >= 1 && month <= 12;
}

bool bcd_date_to_dos(const BcdDate& date, uint16_t* dos_date, uint16_t* dos_time) {
  // This test comes before any write, which is what leaves both words untouched on failure.
  if (!bcd_date_valid(date)) return false;
  const int year = bcd_raw(date[0]);
  // Two digits: 80..99 are 1980..1999 and 00..79 are 2000..2079 (DOS years run from 1980).
  const int year_offset = year >= 80 && year <= 99 ? year - 80 : year <= 79 ? year + 20 : 0;
  // Needs no mask: the validity test has already limited the month to 1..12, which fits its four
  // bits.
  const int month = bcd_raw(date[1]);
  // bcd_raw can reach 165, so the masks keep each field in its own bits. They wrap a bad value
  // rather than reject it: day 0x45 gives 45 & 0x1F = 13.
  const int day = bcd_raw(date[2]) & 0x1F;
  const int hour = bcd_raw(date[3]) & 0x1F;
  const int minute = bcd_raw(date[4]) & 0x3F;
  // The halving loses odd seconds: 59 is stored as 29 and comes back from dos_to_bcd_date as 58.
  const int two_seconds = (bcd_raw(date[5]) / 2) & 0x1F;
  *dos_date = static_cast<uint16_t>((year_offset << 9) | (month << 5) | day);
  *dos_time = static_cast<uint16_t>((hour << 11) | (minute << 5) | two_seconds);
  return true;
}

BcdDate dos_to_bcd_date(uint16_t dos_date, uint16_t dos_time) {
  // The year field counts from 1980: 44 gives 2024, then 24, then 0x24. Nothing is validated here;
  // a zero date word produces month 0, which bcd_date_valid refuses.
  return BcdDate{
      to_bcd((1980 + (dos_date >> 9)) % 100),
      to_bcd((dos_date >> 5) & 0x0F),
      to_bcd(dos_date & 0x1F),
      to_bcd(dos_time >> 11),
      to_bcd((dos_time >> 5) & 0x3F),
      to_bcd((dos_time & 0x1F) * 2),
  };
}

// --- Label block --------------------------------------------------------------------------

void decode_label_block(const uint8_t* block, LabelBlock* label) {
  // Copies the fields without judging them; check_label_block does that afterwards.
  label->identifier = get_be16(block, 0);
  std::memcpy(label->label, block + 2, kLabelBytes);
  label->dir_start = get_be32(block, 8);
  label->constant = get_be16(block, 12);
  label->dir_blocks = get_be32(block, 16);
  label->tracks_per_surface = get_be32(block, 24);
  label->surfaces = get_be32(block, 28);
  label->blocks_per_track = get_be32(block, 32);
  std::memcpy(label->date.data(), block + 36, label->date.size());
  std::memcpy(label->trailer, block + 248, sizeof label->trailer);
}

void encode_label_block(const LabelBlock& label, uint8_t* block) {
  // Clearing first gives the gaps between fields (bytes 14-15, 20-23, 42-247 and 254-255) a
  // defined value. decode_label_block doesn't read those bytes, so decoding and re-encoding a
  // block zeroes whatever they held.
  std::memset(block, 0, kBlockBytes);
  put_be16(block, 0, label.identifier);
  std::memcpy(block + 2, label.label, kLabelBytes);
  put_be32(block, 8, label.dir_start);
  put_be16(block, 12, label.constant);
  put_be32(block, 16, label.dir_blocks);
  put_be32(block, 24, label.tracks_per_surface);
  put_be32(block, 28, label.surfaces);
  put_be32(block, 32, label.blocks_per_track);
  std::memcpy(block + 36, label.date.data(), label.date.size());
  std::memcpy(block + 248, label.trailer, sizeof label.trailer);
}

LabelBlock make_volume_label(std::string_view label, uint32_t dir_blocks) {
  // Only a zero-length label gets the default; one made of blanks is kept as given.
  if (label.empty()) label = kDefaultVolumeLabel;
  LabelBlock block;
  block.identifier = kZorIdentifier;
  // Blanks go in first so that a short label ends up padded, and the minimum below keeps a long
  // one from running past the six bytes. The geometry, date and trailer stay at their zero
  // defaults.
  std::memset(block.label, ' ', kLabelBytes);
  std::memcpy(block.label, label.data(), std::min<std::size_t>(label.size(), kLabelBytes));
  block.dir_start = 2;
  block.constant = 0x1000;
  block.dir_blocks = dir_blocks;
  return block;
}

LabelBlock make_dfs_label(uint32_t file_blocks) {
  LabelBlock block;
  block.identifier = kZorIdentifier;
  // The literal has exactly six characters, so the copy fills the field without a terminating NUL.
  // Code reading `label` must go by kLabelBytes.
  std::memcpy(block.label, "HFSZOR", kLabelBytes);
  block.dir_start = 1;
  block.constant = 0x1000;
  block.dir_blocks = 1;
  block.tracks_per_surface = 1;
  block.surfaces = 1;
  // The two extra blocks are the label block and the one-block directory, so a 10-block file is
  // described as one track of 12 blocks.
  block.blocks_per_track = file_blocks + 2;
  block.date.fill(0x11);
  std::memset(block.trailer, 0x11, sizeof block.trailer);
  return block;
}

bool is_zor_label(const uint8_t* block) { return block[0] == 0x80 && block[1] == 0x00; }

bool is_valid_volume_label(const char* label) {
  for (int i = 0; i < kLabelBytes; ++i) {
    // Unsigned, because where char is signed a byte of 0x80 or above would be negative.
    const uint8_t c = static_cast<uint8_t>(label[i]);
    if (c < 32 || c > 127) return false;
  }
  return true;
}

int check_label_block(const LabelBlock& label, uint32_t total_blocks) {
  // The identifier is tested first, so a foreign medium reports ERR_NOT_ZOR even when its label
  // bytes are also unprintable.
  if (label.identifier != kZorIdentifier) return ERR_NOT_ZOR;
  if (!is_valid_volume_label(label.label)) return ERR_BAD_LABEL;
  // Read as signed 32-bit values these must be >= 0; any value with the top bit set is also
  // not below a block count.
  if (label.dir_start >= total_blocks || label.dir_blocks >= total_blocks) return ERR_NOT_ZOR;
  return 0;
}

// --- Directory entry ----------------------------------------------------------------------

void decode_dir_entry(const uint8_t* bytes, DirEntry* entry) {
  std::memcpy(entry->name, bytes, kNameBytes);
  entry->type = get_be16(bytes, 10);
  entry->start = get_be32(bytes, 12);
  entry->length = get_be32(bytes, 16);
  std::memcpy(entry->date.data(), bytes + 20, entry->date.size());
  entry->volume = get_be16(bytes, 26);
  entry->implementation = get_be32(bytes, 28);
}

void encode_dir_entry(const DirEntry& entry, uint8_t* bytes) {
  // The fields fill all 32 bytes without a gap, so unlike the label block nothing needs clearing
  // beforehand.
  std::memcpy(bytes, entry.name, kNameBytes);
  put_be16(bytes, 10, entry.type);
  put_be32(bytes, 12, entry.start);
  put_be32(bytes, 16, entry.length);
  std::memcpy(bytes + 20, entry.date.data(), entry.date.size());
  put_be16(bytes, 26, entry.volume);
  put_be32(bytes, 28, entry.implementation);
}

// A directory block filled with 0xFF decodes to this type, which is how a newly written directory
// reads as empty.
bool is_end_marker(const DirEntry& entry) { return entry.type == TYPE_END; }

bool ends_listing_walk(const DirEntry& entry) {
  const uint8_t first = static_cast<uint8_t>(entry.name[0]);
  // A zero-filled block decodes as type 0, the same as a purged entry, so only the 0x00 test on
  // the name stops the walk there.
  return is_end_marker(entry) || first == 0x00 || first == 0xFF;
}

std::string_view entry_name(const DirEntry& entry) {
  std::string_view name(entry.name, kNameBytes);
  // Without a blank, find returns npos and substr keeps all ten bytes. The view points into
  // `entry` and must not outlive it.
  return name.substr(0, name.find(' '));
}

void set_entry_name(DirEntry* entry, std::string_view name) {
  // Blanking comes before the copy, so `name` must not be a view of this same entry's name; it
  // would be wiped before it was read.
  std::memset(entry->name, ' ', kNameBytes);
  std::memcpy(entry->name, name.data(), std::min<std::size_t>(name.size(), kNameBytes));
}

uint32_t default_implementation(uint16_t type, uint32_t byte_count, uint32_t bdat_record_bytes,
                                uint32_t systm_value) {
  // Two blanks in the high half: 0x2020 becomes 0x20200000.
  constexpr uint32_t kBlanksHigh = static_cast<uint32_t>(kTwoBlanks) << 16;
  switch (type) {
    case TYPE_ASCII:
      return 0;
    case TYPE_NORIX:
      return byte_count;
    case TYPE_BDAT:
      // The length is stored in 2-byte units: 256-byte records give 0x20200080. The mask keeps a
      // very long record from altering the blanks above it.
      return kBlanksHigh | ((bdat_record_bytes / 2) & 0xFFFF);
    case TYPE_PROG:
    case TYPE_BIN:
    case TYPE_T90_DATA:
      return kBlanksHigh | 0x0080;
    case TYPE_SYSTM:
      return systm_value;
    default:
      return 0x0080;
  }
}

// --- BDAT header --------------------------------------------------------------------------

void decode_bdat_header(const uint8_t* block, BdatHeader* header) {
  header->whole_blocks = get_be32(block, 0);
  header->last_bytes = get_be32(block, 4);
  header->records = get_be32(block, 8);
}

void encode_bdat_header(const BdatHeader& header, uint8_t* block) {
  put_be32(block, 0, header.whole_blocks);
  put_be32(block, 4, header.last_bytes);
  put_be32(block, 8, header.records);
}

// --- Foreign media ------------------------------------------------------------------------

bool is_hfs_block(const uint8_t* block37) { return get_be32(block37, kHfsMarkPos) == kHfsMark; }

bool is_dos_boot_sector(const uint8_t* sector) { return sector[0] == 0xEB || sector[0] == 0xE9; }

}  // namespace zor
