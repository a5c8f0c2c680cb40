// The ZOR volume format: 256-byte blocks, the label block, 32-byte directory entries, file
// types with the names the system shows for them, the BCD date, and the tests that recognise
// ZOR, HFS and DOS media. Every integer on the medium is big-endian. No I/O here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zor {

inline constexpr int kBlockBytes = 256;
inline constexpr int kDirEntryBytes = 32;
inline constexpr int kEntriesPerBlock = kBlockBytes / kDirEntryBytes;  // 8
inline constexpr int kNameBytes = 10;
inline constexpr int kLabelBytes = 6;

// --- Big-endian values at a byte position -------------------------------------------------

uint16_t get_be16(const uint8_t* buffer, std::size_t pos);
uint32_t get_be32(const uint8_t* buffer, std::size_t pos);
void put_be16(uint8_t* buffer, std::size_t pos, uint16_t value);
void put_be32(uint8_t* buffer, std::size_t pos, uint32_t value);

// --- File types ---------------------------------------------------------------------------

inline constexpr uint16_t TYPE_NULL = 0x0000;  // purged entry
inline constexpr uint16_t TYPE_ASCII = 0x0001;
inline constexpr uint16_t TYPE_T90_BIN = 0xE008;
inline constexpr uint16_t TYPE_T90_GRAF = 0xE00C;
inline constexpr uint16_t TYPE_T90_DATA = 0xE010;
inline constexpr uint16_t TYPE_T90_PROG = 0xE020;
inline constexpr uint16_t TYPE_SYSTM = 0xE942;
inline constexpr uint16_t TYPE_NORIX = 0xE94B;
inline constexpr uint16_t TYPE_PROG = 0xE950;
inline constexpr uint16_t TYPE_BDAT = 0xE961;
inline constexpr uint16_t TYPE_BIN = 0xE971;
inline constexpr uint16_t TYPE_DATA = 0xEA0A;
inline constexpr uint16_t TYPE_CODE = 0xEA32;
inline constexpr uint16_t TYPE_TEXT = 0xEA3E;
inline constexpr uint16_t TYPE_END = 0xFFFF;  // end of the directory

struct FileTypeName {
  uint16_t code;
  const char* catalog_name;  // as the catalog prints it
  const char* list_label;    // six characters, as the menu's file list shows it; null: none
  bool t90_only;             // the catalog names it only under the T90 option
};
// Every named type, in code order.
extern const FileTypeName kFileTypeNames[];
extern const std::size_t kFileTypeNameCount;

// The catalog's name for a type ("BIN " for TYPE_T90_BIN), or null when the catalog shows the
// code as a number (any unnamed code, and the T90 types without the T90 option).
const char* catalog_type_name(uint16_t type, bool t90);
// The catalog's type text: the name, or the code as a signed decimal in six columns ("%6d";
// 0xE010 without T90 gives " -8176").
std::string catalog_type_text(uint16_t type, bool t90);
// The six-character list label (" NORX "), or the code in hexadecimal ("%5x" and a blank).
std::string list_type_label(uint16_t type);

// --- BCD date -----------------------------------------------------------------------------

// Six bytes of two BCD digits each: year (two digits), month, day, hour, minute, second.
using BcdDate = std::array<uint8_t, 6>;

// The value of one BCD byte (0x58 -> 58), or -1 when a nibble is not a decimal digit.
int bcd_value(uint8_t byte);
// Two BCD digits for 0..99.
uint8_t to_bcd(int value);

// A date counts only when its month byte is a BCD 1..12.
bool bcd_date_valid(const BcdDate& date);
// The DOS date and time words for a ZOR date: years 80..99 give 1980..1999, 00..79 give
// 2000..2079, a year byte that is not two digits gives 1980; the two-second count is second / 2.
// False (words untouched) when the date does not count. Each field is cut to its width in the word,
// so a damaged byte never spills into the neighbouring field.
bool bcd_date_to_dos(const BcdDate& date, uint16_t* dos_date, uint16_t* dos_time);
// The ZOR date for DOS date and time words: year mod 100, second = 2 * the two-second count.
BcdDate dos_to_bcd_date(uint16_t dos_date, uint16_t dos_time);

// --- Label block (block 0) ----------------------------------------------------------------

inline constexpr uint16_t kZorIdentifier = 0x8000;

struct LabelBlock {
  uint16_t identifier = 0;          // bytes 0-1, 0x8000
  char label[kLabelBytes] = {};     // bytes 2-7, blank-padded ASCII
  uint32_t dir_start = 0;           // bytes 8-11
  uint16_t constant = 0;            // bytes 12-13, 0x1000 when written
  uint32_t dir_blocks = 0;          // bytes 16-19
  uint32_t tracks_per_surface = 0;  // bytes 24-27
  uint32_t surfaces = 0;            // bytes 28-31
  uint32_t blocks_per_track = 0;    // bytes 32-35
  BcdDate date = {};                // bytes 36-41
  uint8_t trailer[6] = {};          // bytes 248-253
};

void decode_label_block(const uint8_t* block, LabelBlock* label);
// Writes all 256 bytes: the fields above, every other byte zero.
void encode_label_block(const LabelBlock& label, uint8_t* block);

inline constexpr const char* kDefaultVolumeLabel = "QVZOR ";
// The label block of a new volume: the directory at block 2, `dir_blocks` long. `label` is cut
// or blank-padded to six characters; an empty one gives the default "QVZOR ".
LabelBlock make_volume_label(std::string_view label, uint32_t dir_blocks);
// The label block of a DFS header that wraps a file of `file_blocks` blocks: label "HFSZOR",
// a one-block directory at block 1.
LabelBlock make_dfs_label(uint32_t file_blocks);

// Bytes 0-1 of block 0 are 0x80, 0x00.
bool is_zor_label(const uint8_t* block);
// Every label byte is 32..127.
bool is_valid_volume_label(const char* label);
// The tests a mount applies to a decoded label block, in order: the identifier (else -2), the
// label bytes (else -3), then the directory start and length, each below `total_blocks` (else
// -2). Returns 0 when all pass.
int check_label_block(const LabelBlock& label, uint32_t total_blocks);

// --- Directory entry ----------------------------------------------------------------------

inline constexpr uint16_t kVolumeWord = 0x8001;
inline constexpr uint16_t kTwoBlanks = 0x2020;

struct DirEntry {
  // bytes 0-9, blank-padded
  char name[kNameBytes] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  uint16_t type = TYPE_END;       // bytes 10-11
  uint32_t start = 0;             // bytes 12-15, absolute block
  uint32_t length = 0;            // bytes 16-19, blocks
  BcdDate date = {};              // bytes 20-25
  uint16_t volume = kVolumeWord;  // bytes 26-27, never examined when read
  uint32_t implementation = 0;    // bytes 28-31; bytes 28-29 are the high half

  uint16_t implementation_high() const { return static_cast<uint16_t>(implementation >> 16); }
  uint16_t implementation_low() const { return static_cast<uint16_t>(implementation & 0xFFFF); }
};

void decode_dir_entry(const uint8_t* bytes, DirEntry* entry);
void encode_dir_entry(const DirEntry& entry, uint8_t* bytes);

// Where walks stop. The name search stops only at the end marker (type 0xFFFF); the listing,
// copying and allocation walks also stop at a name that begins with 0x00 or 0xFF. A purged
// entry (type 0) ends neither.
bool is_end_marker(const DirEntry& entry);
bool ends_listing_walk(const DirEntry& entry);

// The name bytes up to the first blank (at most 10): the form patterns are matched against.
std::string_view entry_name(const DirEntry& entry);
// Sets the name from `name`, cut to 10 bytes and blank-padded.
void set_entry_name(DirEntry* entry, std::string_view name);

// The implementation field the system writes for a new entry of `type` created from a DOS file:
// ASCII 0; NORIX the byte count; BDAT two blanks and the record length / 2; PROG, BIN and T90
// DATA two blanks and 0x0080; SYSTM the SYSTM value; any other type 0x0080.
uint32_t default_implementation(uint16_t type, uint32_t byte_count, uint32_t bdat_record_bytes,
                                uint32_t systm_value);

// --- BDAT header (first block of a TYPE_BDAT file) ----------------------------------------

struct BdatHeader {
  uint32_t whole_blocks = 0;  // bytes 0-3: whole 256-byte blocks of data
  uint32_t last_bytes = 0;    // bytes 4-7: data bytes in the last, partial block (0: none)
  uint32_t records = 0;       // bytes 8-11
};
void decode_bdat_header(const uint8_t* block, BdatHeader* header);
// Writes bytes 0-11; the rest of the block is the caller's.
void encode_bdat_header(const BdatHeader& header, uint8_t* block);

// --- Foreign media ------------------------------------------------------------------------

inline constexpr uint32_t kHfsBlock = 37;
inline constexpr std::size_t kHfsMarkPos = 92;
inline constexpr uint32_t kHfsMark = 0x11954;
// Block 37 holds the HFS mark 0x11954 at byte 92.
bool is_hfs_block(const uint8_t* block37);
// The first sector of a PC-drive medium begins with 0xEB or 0xE9.
bool is_dos_boot_sector(const uint8_t* sector);

}  // namespace zor
