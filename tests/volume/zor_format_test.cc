// The ZOR volume format codecs: byte order, label block, directory entry, types, dates, media.
#include "volume/zor_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core/error_codes.h"

namespace zor {

namespace {

using Block = std::array<uint8_t, kBlockBytes>;

TEST(BigEndian, ReadsAndWritesMostSignificantByteFirstAtAnyPosition) {
  // The 32-bit value starts at the odd offset 1 and the 16-bit one at 5, so neither may depend on
  // alignment. The read at offset 4 spans both: bytes 54 E9 4B 00. Bytes 0 and 7 must stay zero,
  // which shows that nothing is written beside the fields.
  std::array<uint8_t, 8> buf{};
  put_be32(buf.data(), 1, 0x00011954);
  put_be16(buf.data(), 5, 0xE94B);
  EXPECT_EQ(buf, (std::array<uint8_t, 8>{0x00, 0x00, 0x01, 0x19, 0x54, 0xE9, 0x4B, 0x00}));
  EXPECT_EQ(get_be32(buf.data(), 1), 0x00011954u);
  EXPECT_EQ(get_be16(buf.data(), 5), 0xE94Bu);
  EXPECT_EQ(get_be32(buf.data(), 4), 0x54E94B00u);
  put_be32(buf.data(), 4, 0xFFFFFFFF);
  EXPECT_EQ(get_be32(buf.data(), 4), 0xFFFFFFFFu);
  EXPECT_EQ(get_be16(buf.data(), 6), 0xFFFFu);
}

// --- Label block ---

Block label_fixture() {
  // Numbers are big-endian and only their non-zero bytes are set here. The directory length fills
  // bytes 16 to 19, so 01 in byte 18 and 00 in byte 19 make 256.
  Block b{};
  b[0] = 0x80;
  std::memcpy(&b[2], "MYDISK", 6);
  b[11] = 2;                   // directory start 2
  b[12] = 0x10;                // constant 0x1000
  b[18] = 0x01, b[19] = 0x00;  // directory length 256
  b[27] = 77;                  // tracks
  b[31] = 2;                   // surfaces
  b[35] = 16;                  // blocks per track
  b[36] = 0x93, b[37] = 0x12;  // date
  b[248] = 0x11;
  return b;
}

TEST(LabelBlock, DecodesEveryFieldAndEncodesTheSameBytes) {
  const Block b = label_fixture();
  LabelBlock label;
  decode_label_block(b.data(), &label);
  EXPECT_EQ(label.identifier, 0x8000);
  EXPECT_EQ(std::string(label.label, 6), "MYDISK");
  EXPECT_EQ(label.dir_start, 2u);
  EXPECT_EQ(label.constant, 0x1000);
  EXPECT_EQ(label.dir_blocks, 256u);
  EXPECT_EQ(label.tracks_per_surface, 77u);
  EXPECT_EQ(label.surfaces, 2u);
  EXPECT_EQ(label.blocks_per_track, 16u);
  EXPECT_EQ(label.date[0], 0x93);
  EXPECT_EQ(label.date[1], 0x12);
  EXPECT_EQ(label.trailer[0], 0x11);

  Block again;
  again.fill(0xAA);  // every byte the encoder does not name must come out zero
  encode_label_block(label, again.data());
  EXPECT_EQ(again, b);
}

TEST(LabelBlock, NewVolumeHasTheDirectoryAtBlockTwoAndZerosElsewhere) {
  // The block starts as 0xAA, so a byte the encoder skipped would differ from `expected`. A short
  // label is padded with blanks to six characters ("WORK" and two blanks) and a long one is cut to
  // its first six.
  Block b;
  b.fill(0xAA);
  encode_label_block(make_volume_label("WORK", 32), b.data());
  Block expected{};
  expected[0] = 0x80;
  std::memcpy(&expected[2], "WORK  ", 6);
  expected[11] = 2;
  expected[12] = 0x10;
  expected[19] = 32;
  EXPECT_EQ(b, expected);

  LabelBlock fresh = make_volume_label("", 128);
  EXPECT_EQ(std::string(fresh.label, 6), "QVZOR ");
  EXPECT_EQ(std::string(make_volume_label("TOOLONGLABEL", 1).label, 6), "TOOLON");
}

TEST(LabelBlock, DfsHeaderLabel) {
  // The block is left uninitialised on purpose of the comparison: the encoder has to write every
  // byte of it. The header describes a one-block directory at block 1 on a single track of one
  // surface, and 5 file blocks give 5 + 2 = 7 blocks per track.
  Block b;
  encode_label_block(make_dfs_label(5), b.data());
  Block expected{};
  expected[0] = 0x80;
  std::memcpy(&expected[2], "HFSZOR", 6);
  expected[11] = 1;
  expected[12] = 0x10;
  expected[19] = 1;
  expected[27] = 1;
  expected[31] = 1;
  expected[35] = 7;  // file blocks + 2
  // Both six-byte runs, the date at 36 to 41 and the start of the trailer at 248 to 253, hold
  // 0x11.
  for (int i = 0; i < 6; ++i) expected[36 + i] = expected[248 + i] = 0x11;
  EXPECT_EQ(b, expected);
}

struct LabelCheckCase {
  const char* what;
  int byte;  // byte to change, -1 for none
  uint8_t value;
  uint32_t dir_start, dir_blocks, total;
  int result;
};

// GoogleTest prints a parameter with this operator, so a failing case shows its description
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const LabelCheckCase& c) { return os << c.what; }

class CheckLabel : public ::testing::TestWithParam<LabelCheckCase> {};

TEST_P(CheckLabel, GivesTheMountResult) {
  const LabelCheckCase& c = GetParam();
  Block b = label_fixture();
  // The byte is changed before the two directory fields are written, so a case can't use it to
  // alter bytes 8 to 11 or 16 to 19; these come from dir_start and dir_blocks.
  if (c.byte >= 0) b[c.byte] = c.value;
  put_be32(b.data(), 8, c.dir_start);
  put_be32(b.data(), 16, c.dir_blocks);
  LabelBlock label;
  decode_label_block(b.data(), &label);
  EXPECT_EQ(check_label_block(label, c.total), c.result) << c.what;
}

// Both identifier bytes count: 0x80 followed by anything but zero is not a ZOR label.
TEST(CheckLabel, IdentifierBytesOnTheirOwn) {
  Block b = label_fixture();
  EXPECT_TRUE(is_zor_label(b.data()));
  b[1] = 0x01;
  EXPECT_FALSE(is_zor_label(b.data()));
}

// Label bytes may run from 32 to 127, hence the cases at 31 and 128. Start and length are each
// compared with the total on their own, not as a sum: start 2463 with length 16 passes on 2464
// blocks although it would reach past the end. A value with its top bit set, such as 0xFFFFFFFE,
// must not pass as a small negative number. With a NUL in the label and a start of 5000, the label
// error is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckLabel,
    ::testing::Values(
        LabelCheckCase{"good", -1, 0, 2, 16, 2464, 0},
        LabelCheckCase{"byte 1 not zero", 1, 0x01, 2, 16, 2464, ERR_NOT_ZOR},
        LabelCheckCase{"byte 0 not 0x80", 0, 0x00, 2, 16, 2464, ERR_NOT_ZOR},
        LabelCheckCase{"bad identifier wins over a bad label", 0, 0x81, 2, 16, 2464, ERR_NOT_ZOR},
        LabelCheckCase{"NUL in the label", 4, 0x00, 2, 16, 2464, ERR_BAD_LABEL},
        LabelCheckCase{"byte 31 in the label", 7, 31, 2, 16, 2464, ERR_BAD_LABEL},
        LabelCheckCase{"byte 128 in the label", 2, 128, 2, 16, 2464, ERR_BAD_LABEL},
        LabelCheckCase{"byte 127 and blank are label bytes", 2, 127, 2, 16, 2464, 0},
        LabelCheckCase{"bad label wins over a bad directory", 3, 0, 5000, 16, 2464, ERR_BAD_LABEL},
        LabelCheckCase{"start one below total", -1, 0, 2463, 16, 2464, 0},
        LabelCheckCase{"start equal to total", -1, 0, 2464, 16, 2464, ERR_NOT_ZOR},
        LabelCheckCase{"length one below total", -1, 0, 2, 2463, 2464, 0},
        LabelCheckCase{"length equal to total", -1, 0, 2, 2464, 2464, ERR_NOT_ZOR},
        LabelCheckCase{"negative start", -1, 0, 0xFFFFFFFE, 16, 2464, ERR_NOT_ZOR},
        LabelCheckCase{"negative length", -1, 0, 2, 0x80000000, 2464, ERR_NOT_ZOR}));

// --- Directory entry ---

TEST(DirEntry, DecodesAndEncodesAll32Bytes) {
  // The length has a bit above the low 16, so a codec that handled only half of the word would
  // give 3 instead of 65539. The volume word 0x8001 likewise needs both its bytes.
  const uint8_t bytes[32] = {'D',  'A',  'T',  'A',  '1',  ' ',  ' ', ' ', ' ', ' ',  // name
                             0xE9, 0x61,                                              // BDAT
                             0x00, 0x00, 0x01, 0x02,                                  // start 258
                             0x00, 0x01, 0x00, 0x03,              // length 65539
                             0x93, 0x12, 0x01, 0x12, 0x30, 0x58,  // date
                             0x80, 0x01,                          // volume word
                             0x20, 0x20, 0x00, 0x80};             // implementation
  DirEntry e;
  decode_dir_entry(bytes, &e);
  EXPECT_EQ(entry_name(e), "DATA1");
  EXPECT_EQ(e.type, TYPE_BDAT);
  EXPECT_EQ(e.start, 258u);
  EXPECT_EQ(e.length, 65539u);
  EXPECT_EQ(e.date, (BcdDate{0x93, 0x12, 0x01, 0x12, 0x30, 0x58}));
  EXPECT_EQ(e.volume, 0x8001);
  // The 32-bit implementation field is also read as two halves: 0x20200080 splits into 0x2020, two
  // ASCII blanks, and 0x0080.
  EXPECT_EQ(e.implementation_high(), kTwoBlanks);
  EXPECT_EQ(e.implementation_low(), 0x0080);

  uint8_t out[32];
  std::memset(out, 0xAA, sizeof out);
  encode_dir_entry(e, out);
  EXPECT_EQ(std::memcmp(out, bytes, 32), 0);
}

TEST(DirEntry, NamesArePaddedCutAndReadUpToTheFirstBlank) {
  // The name field is ten bytes with no terminator, so the raw checks pass the length explicitly.
  // entry_name stops at the first blank, or after ten bytes when there is none; a blank inside a
  // name therefore hides the rest, and "A B" reads as "A".
  DirEntry e;
  set_entry_name(&e, "LONGERTHAN10");
  EXPECT_EQ(std::string(e.name, 10), "LONGERTHAN");
  EXPECT_EQ(entry_name(e), "LONGERTHAN");
  set_entry_name(&e, "ab");
  EXPECT_EQ(std::string(e.name, 10), "ab        ");
  EXPECT_EQ(entry_name(e), "ab");
  std::memcpy(e.name, "A B       ", 10);
  EXPECT_EQ(entry_name(e), "A");
}

TEST(DirEntry, WhereTheWalksStop) {
  struct Case {
    const char* what;
    std::string name;  // 10 bytes
    uint16_t type;
    bool end_marker, ends_listing;
  };
  const std::string ab = "AB        ";
  // The end marker depends on the type alone, while the listing walk also stops at a first name
  // byte of NUL or 0xFF, whatever the type; a NUL further in stops neither. Names holding a NUL
  // are built with a length, because a plain C string would end there. The "\xFF" literal stands
  // apart from the "B" since B is a hex digit and would be taken into the escape.
  for (const Case& c :
       {Case{"used file", ab, TYPE_NORIX, false, false},
        Case{"purged file", ab, TYPE_NULL, false, false},
        Case{"end marker", ab, TYPE_END, true, true},
        Case{"fresh directory", std::string(10, '\xFF'), TYPE_END, true, true},
        Case{"name starting with NUL", std::string("\0B        ", 10), TYPE_NORIX, false, true},
        Case{"name starting with 0xFF",
             "\xFF"
             "B        ",
             TYPE_ASCII, false, true},
        Case{"NUL inside the name", std::string("A\0\0       ", 10), TYPE_NORIX, false, false}}) {
    uint8_t bytes[32] = {};
    std::memcpy(bytes, c.name.data(), 10);
    put_be16(bytes, 10, c.type);
    DirEntry e;
    decode_dir_entry(bytes, &e);
    EXPECT_EQ(is_end_marker(e), c.end_marker) << c.what;
    EXPECT_EQ(ends_listing_walk(e), c.ends_listing) << c.what;
  }
}

TEST(DirEntry, ImplementationFieldWrittenPerType) {
  struct Case {
    uint16_t type;
    uint32_t expected;
  };
  // The arguments after the type are chosen so that each result shows its source. NORIX takes the
  // 7 as it is, BDAT puts half of 300, which is 150 or 0x96, below two blanks, and SYSTM takes the
  // last argument whole. A type without a rule of its own, such as 0x1234, gets 0x80.
  for (const Case& c :
       {Case{TYPE_ASCII, 0}, Case{TYPE_NORIX, 7}, Case{TYPE_BDAT, 0x20200096},
        Case{TYPE_PROG, 0x20200080}, Case{TYPE_BIN, 0x20200080}, Case{TYPE_T90_DATA, 0x20200080},
        Case{TYPE_SYSTM, 0x12345678}, Case{TYPE_TEXT, 0x80}, Case{0x1234, 0x80}}) {
    EXPECT_EQ(default_implementation(c.type, 7, 300, 0x12345678), c.expected) << std::hex << c.type;
  }
}

TEST(BdatHeader, RoundTripsItsThreeCounts) {
  Block b{};
  // The three counts are consecutive big-endian 32-bit words at bytes 0, 4 and 8, so the small
  // ones show up in bytes 3 and 7. The record count of 70000 does not fit in 16 bits.
  encode_bdat_header(BdatHeader{3, 0x81, 70000}, b.data());
  EXPECT_EQ(b[3], 3);
  EXPECT_EQ(b[7], 0x81);
  EXPECT_EQ(get_be32(b.data(), 8), 70000u);
  BdatHeader h;
  decode_bdat_header(b.data(), &h);
  EXPECT_EQ(h.whole_blocks, 3u);
  EXPECT_EQ(h.last_bytes, 0x81u);
  EXPECT_EQ(h.records, 70000u);
}

// --- File types ---

struct TypeCase {
  uint16_t type;
  // Changes the catalogue text only; list_type_label is not given it.
  bool t90;
  const char* catalog;
  const char* label;
};

std::ostream& operator<<(std::ostream& os, const TypeCase& c) {
  return os << std::hex << c.type << (c.t90 ? " T90" : "");
}

class TypeNames : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TypeNames, CatalogNameAndListLabel) {
  const TypeCase& c = GetParam();
  EXPECT_EQ(catalog_type_text(c.type, c.t90), c.catalog);
  EXPECT_EQ(list_type_label(c.type), c.label);
}

// A type with no name in the chosen mode is shown by the catalogue as a signed decimal number,
// right-aligned in six columns: 0xE080 is 57472 - 65536 = -8064. The list label shows an unnamed
// type in hexadecimal instead, and every label is six characters wide so that columns line up. The
// T90 types have a list label in both modes, but a catalogue name only with the flag set.
INSTANTIATE_TEST_SUITE_P(Table, TypeNames,
                         ::testing::Values(TypeCase{TYPE_ASCII, false, "ASCII", " ASCI "},
                                           TypeCase{TYPE_SYSTM, false, "SYSTM", " SYST "},
                                           TypeCase{TYPE_NORIX, false, "NORIX", " NORX "},
                                           TypeCase{TYPE_PROG, false, "PROG", " PROG "},
                                           TypeCase{TYPE_BDAT, false, "BDAT", " BDAT "},
                                           TypeCase{TYPE_BIN, false, "BIN", " BIN  "},
                                           TypeCase{TYPE_DATA, false, "DATA", " DATA "},
                                           TypeCase{TYPE_CODE, false, "CODE", " CODE "},
                                           TypeCase{TYPE_TEXT, true, "TEXT", " TEXT "},
                                           TypeCase{TYPE_NULL, false, "NULL", "    0 "},
                                           TypeCase{TYPE_T90_DATA, true, "DATA", " DATA "},
                                           TypeCase{TYPE_T90_DATA, false, " -8176", " DATA "},
                                           TypeCase{TYPE_T90_BIN, true, "BIN ", " BIN  "},
                                           TypeCase{TYPE_T90_BIN, false, " -8184", " BIN  "},
                                           TypeCase{TYPE_T90_GRAF, true, "GRAF", " GRAF "},
                                           TypeCase{TYPE_T90_PROG, true, "PROG", " PROG "},
                                           TypeCase{0xE080, true, " -8064", " e080 "},
                                           TypeCase{0x1234, false, "  4660", " 1234 "},
                                           TypeCase{0x0002, false, "     2", "    2 "},
                                           TypeCase{0x8000, false, "-32768", " 8000 "}));

TEST(TypeNames, NameLookupTellsNamesFromNumbers) {
  EXPECT_STREQ(catalog_type_name(TYPE_T90_DATA, true), "DATA");
  // Null means that the type has no name in this mode, which is where catalog_type_text falls back
  // to the number.
  EXPECT_EQ(catalog_type_name(TYPE_T90_DATA, false), nullptr);
  EXPECT_EQ(catalog_type_name(0x1234, true), nullptr);
}

// --- Dates ---

uint16_t dos_date(int year, int month, int day) {
  // The DOS date word has the years since 1980 in its top seven bits, then four bits of month and
  // five of day. 1 December 1993 is 13 * 512 + 12 * 32 + 1 = 7041, or 0x1B81.
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
// Seconds are stored in steps of two, so 58 and 59 both become 29 and an odd second is lost.
uint16_t dos_time(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

TEST(BcdDate, FromDos) {
  EXPECT_EQ(dos_to_bcd_date(dos_date(1993, 12, 1), dos_time(12, 30, 58)),
            (BcdDate{0x93, 0x12, 0x01, 0x12, 0x30, 0x58}));
  EXPECT_EQ(dos_to_bcd_date(dos_date(2005, 7, 31), dos_time(23, 59, 0)),
            (BcdDate{0x05, 0x07, 0x31, 0x23, 0x59, 0x00}));
  EXPECT_EQ(dos_to_bcd_date(dos_date(1980, 1, 1), dos_time(0, 0, 2)),
            (BcdDate{0x80, 0x01, 0x01, 0x00, 0x00, 0x02}));
  // 2107 is 1980 + 127, the last year the seven bits can hold; only its last two digits survive in
  // BCD.
  EXPECT_EQ(dos_to_bcd_date(dos_date(2107, 12, 31), 0)[0], 0x07);
}

struct ToDosCase {
  BcdDate bcd;
  bool valid;
  // Not looked at when `valid` is false.
  uint16_t date, time;
};

std::ostream& operator<<(std::ostream& os, const ToDosCase& c) {
  os << std::hex;
  // Without the cast a uint8_t would be printed as a character.
  for (uint8_t b : c.bcd) os << static_cast<int>(b) << ' ';
  return os;
}

class BcdToDos : public ::testing::TestWithParam<ToDosCase> {};

TEST_P(BcdToDos, GivesTheDosWordsOrNoDate) {
  const ToDosCase& c = GetParam();
  // The 0xAAAA filler shows that a refused date leaves both outputs untouched.
  uint16_t date = 0xAAAA, time = 0xAAAA;
  EXPECT_EQ(bcd_date_to_dos(c.bcd, &date, &time), c.valid);
  EXPECT_EQ(bcd_date_valid(c.bcd), c.valid);
  EXPECT_EQ(date, c.valid ? c.date : 0xAAAA);
  EXPECT_EQ(time, c.valid ? c.time : 0xAAAA);
}

// Only the month decides whether there is a date; a bad year or day still gives one. In the last
// case day 45 is cut to 45 & 31 = 13 and minute 99 to 99 & 63 = 35. Uncut, bit 5 of the day would
// turn month 12 into 13, and bit 6 of the minute would turn hour 12 into 13. Those words are built
// by hand because dos_date and dos_time do not mask their arguments.
INSTANTIATE_TEST_SUITE_P(
    Cases, BcdToDos,
    ::testing::Values(
        // 1-Dec-93 12:30:58: a December date and the two-second count 29.
        ToDosCase{{0x93, 0x12, 0x01, 0x12, 0x30, 0x58},
                  true,
                  dos_date(1993, 12, 1),
                  dos_time(12, 30, 58)},
        // Two-digit years below 80 are 2000..2079; a year byte that is not two digits gives 1980.
        ToDosCase{
            {0x05, 0x06, 0x15, 0x08, 0x09, 0x10}, true, dos_date(2005, 6, 15), dos_time(8, 9, 10)},
        ToDosCase{{0x00, 0x01, 0x01, 0, 0, 0}, true, dos_date(2000, 1, 1), 0},
        ToDosCase{{0x79, 0x01, 0x01, 0, 0, 0}, true, dos_date(2079, 1, 1), 0},
        ToDosCase{{0xA5, 0x01, 0x01, 0, 0, 0}, true, dos_date(1980, 1, 1), 0},
        ToDosCase{{0x80, 0x01, 0x02, 0, 0, 0x59}, true, dos_date(1980, 1, 2), dos_time(0, 0, 58)},
        ToDosCase{{0x99, 0x10, 0x31, 0x23, 0x59, 0x59},
                  true,
                  dos_date(1999, 10, 31),
                  dos_time(23, 59, 58)},
        // Months that are not a BCD 1..12 mean no date.
        ToDosCase{{0x93, 0x00, 0x01, 0, 0, 0}, false, 0, 0},
        ToDosCase{{0x93, 0x13, 0x01, 0, 0, 0}, false, 0, 0},
        ToDosCase{{0x93, 0x0A, 0x01, 0, 0, 0}, false, 0, 0},
        ToDosCase{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false, 0, 0},
        ToDosCase{{0, 0, 0, 0, 0, 0}, false, 0, 0},
        // A damaged day or minute stays inside its own field.
        ToDosCase{{0x93, 0x12, 0x45, 0x12, 0x99, 0x00},
                  true,
                  static_cast<uint16_t>((13 << 9) | (12 << 5) | (45 & 0x1F)),
                  static_cast<uint16_t>((12 << 11) | ((99 & 0x3F) << 5))}));

TEST(BcdDate, TwoDigitYearsComeBackAsTheyWent) {
  // 1980 and 2079 are the ends of the hundred years that survive the round trip. A later year does
  // not: 2107 becomes the digits 07 and would come back as 2007.
  for (int year : {1980, 1999, 2000, 2026, 2079}) {
    uint16_t date = 0, time = 0;
    ASSERT_TRUE(bcd_date_to_dos(dos_to_bcd_date(dos_date(year, 12, 22), 0), &date, &time));
    EXPECT_EQ(date, dos_date(year, 12, 22)) << year;
  }
}

TEST(BcdDate, DigitValues) {
  EXPECT_EQ(bcd_value(0x58), 58);
  EXPECT_EQ(bcd_value(0x09), 9);
  // A digit above 9 in either half of the byte gives -1, which no valid byte can produce.
  EXPECT_EQ(bcd_value(0x5A), -1);
  EXPECT_EQ(bcd_value(0xA0), -1);
  EXPECT_EQ(to_bcd(58), 0x58);
  EXPECT_EQ(to_bcd(0), 0x00);
}

// --- Foreign media ---

TEST(ForeignMedia, HfsMarkAtByte92OfBlock37) {
  Block b{};
  const uint8_t mark[4] = {0x00, 0x01, 0x19, 0x54};
  std::memcpy(&b[92], mark, 4);
  EXPECT_TRUE(is_hfs_block(b.data()));
  // The mark moved by one byte must not be found: the check looks at one fixed offset and does not
  // search. Its leading zero byte counts as well, as the last expectation shows.
  Block shifted{};
  std::memcpy(&shifted[93], mark, 4);
  EXPECT_FALSE(is_hfs_block(shifted.data()));
  b[92] = 0x01;
  EXPECT_FALSE(is_hfs_block(b.data()));
}

TEST(ForeignMedia, DosBootSectorStartsWithAJump) {
  for (int first = 0; first < 256; ++first) {
    // The array has just two bytes, so the check can't rely on anything further into a boot
    // sector, such as the signature at its end.
    const uint8_t sector[2] = {static_cast<uint8_t>(first), 0};
    EXPECT_EQ(is_dos_boot_sector(sector), first == 0xEB || first == 0xE9) << first;
  }
}

}  // namespace

}  // namespace zor
