// The row cutter: rows of hand-worked programs byte for byte (counts, checksums, sequence,
// labels), the same rows whatever the chunks, and the rules every row of a long program keeps.
#include "tarconv/barcode_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarconv_fixture.h"

namespace tarconv_test {
namespace {

using tarconv::BarcodeRow;

struct CutRow {
  std::string hex;   // the row's bytes, as the wand file shows them
  long first, last;  // its program lines
};

void collect(void* context, const BarcodeRow& row) {
  static_cast<std::vector<BarcodeRow>*>(context)->push_back(row);
}

// Cuts `program` feeding `piece` bytes at a time; stops feeding once the cutter is done.
std::vector<BarcodeRow> cut(const Bytes& program, std::size_t piece = 256, long* used = nullptr) {
  tarconv::RowCutter c;
  tarconv::start_rows(&c);
  std::vector<BarcodeRow> rows;
  long taken = 0;
  for (std::size_t at = 0; at < program.size() && !c.done; at += piece) {
    std::size_t n = std::min(piece, program.size() - at);
    taken += tarconv::cut_rows(&c, reinterpret_cast<const uint8_t*>(program.data()) + at,
                               static_cast<int>(n), collect, &rows);
  }
  tarconv::finish_rows(&c, collect, &rows);
  if (used != nullptr) *used = taken;
  return rows;
}

std::string hex_of(const BarcodeRow& row) {
  return hex_text(
      Bytes(reinterpret_cast<const char*>(row.bytes), static_cast<std::size_t>(row.length)));
}

std::vector<CutRow> described(const std::vector<BarcodeRow>& rows) {
  std::vector<CutRow> d;
  for (const BarcodeRow& r : rows) d.push_back({hex_of(r), r.first_line, r.last_line});
  return d;
}

Bytes functions(std::size_t n) { return Bytes(n, '\x40'); }
std::string hex_functions(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += "40";
  return s;
}

bool operator==(const CutRow& a, const CutRow& b) {
  return a.hex == b.hex && a.first == b.first && a.last == b.last;
}
void PrintTo(const CutRow& r, std::ostream* os) {
  *os << r.hex << " (" << r.first << " - " << r.last << ")";
}

struct RowsCase {
  const char* what;
  Bytes program;
  std::vector<CutRow> rows;
};

TEST(BarcodeRows, HandWorkedProgramsGiveTheirRowsByteForByte) {
  // Checksums: end-around sums of bytes 1.. of every row so far (worked out by hand).
  const RowsCase cases[] = {
      {"LBL 01, 1, END: one row of 3 + 5 bytes",
       bytes({0x02, 0x11, 0xC0, 0x00, 0x0D}),
       {{"F010000211C0000D", 1, 3}}},
      {"13 bytes: one full row",
       functions(10) + kEnd,
       {{"601000" + hex_functions(10) + "C0000D", 1, 11}}},
      {"14 bytes: the END's last byte in a second row",
       functions(11) + kEnd,
       {{"951002" + hex_functions(11) + "C000", 1, 12}, {"C311100D", 12, 12}}},
      {"an END from the 13th byte: counts 1 and 2, the held row's checksum takes the 1",
       functions(12) + kEnd,
       {{"D41001" + hex_functions(12) + "C0", 1, 13}, {"131120000D", 13, 13}}},
      {"a number ending at the 13th byte leaves both counts 0",
       functions(12) + bytes({0x11, 0x40}) + kEnd,
       {{"241000" + hex_functions(12) + "11", 1, 13}, {"43110040C0000D", 14, 15}}},
      {"a number going on into the next row",
       functions(12) + bytes({0x11, 0x12}) + kEnd,
       {{"251001" + hex_functions(12) + "11", 1, 13}, {"26111012C0000D", 13, 14}}},
      {"bytes after the END are not cut",
       bytes({0x11, 0x00, 0x12, 0xC0, 0x00, 0x0D, 0x40, 0x40}),
       {{"011000110012C0000D", 1, 3}}},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(described(cut(c.program)), c.rows);
    EXPECT_EQ(described(cut(c.program, 1)), c.rows);  // byte by byte
  }
}

TEST(BarcodeRows, CountsOfLongInstructionsAndInputWithoutEnd) {
  struct CountsCase {
    const char* what;
    Bytes program;
    std::vector<int> byte2;  // of every row
    std::vector<std::pair<long, long>> lines;
  };
  // A global label of 18 bytes from the 13th byte spans three rows; every count is the row's
  // own share, so none overflows its nibble.
  Bytes label = bytes({0xC0, 0x00, 0xFF, 0x00}) + Bytes(14, 'A');
  const CountsCase cases[] = {
      {"an instruction over three rows",
       functions(12) + label + kEnd,
       {0x01, 0xDD, 0x40},
       {{1, 13}, {13, 13}, {13, 14}}},
      {"a number over three rows",
       functions(12) + Bytes(20, '\x11') + kEnd,
       {0x01, 0xDD, 0x60},
       {{1, 13}, {13, 13}, {13, 14}}},
      {"no END, the last full row ends in a number",
       functions(25) + bytes({0x11}),
       {0x00, 0x00},
       {{1, 13}, {14, 26}}},
      {"no END, the last full row ends inside an instruction",
       functions(25) + bytes({0x90}),
       {0x00, 0x00},
       {{1, 13}, {14, 26}}},
      {"no END, the input ends inside an instruction begun in a full row",
       functions(12) + bytes({0xF4, 0x41}),
       {0x01, 0x10},
       {{1, 13}, {13, 13}}},
      {"nulls are no lines",
       bytes({0x00, 0x00, 0x40, 0x00}) + functions(9) + bytes({0x00, 0x40}),
       {0x00, 0x00},
       {{1, 10}, {11, 11}}},
  };
  for (const CountsCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BarcodeRow> rows = cut(c.program);
    std::vector<int> byte2;
    std::vector<std::pair<long, long>> lines;
    for (const BarcodeRow& r : rows) {
      byte2.push_back(r.bytes[2]);
      lines.emplace_back(r.first_line, r.last_line);
    }
    EXPECT_EQ(byte2, c.byte2);
    EXPECT_EQ(lines, c.lines);
  }
}

// What a wand reader relies on, over every row of `rows` cut from `program`.
void expect_readable(const Bytes& program, const std::vector<BarcodeRow>& rows) {
  uint8_t sum = 0;
  Bytes again;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BarcodeRow& r = rows[i];
    ASSERT_EQ(r.number, static_cast<long>(i + 1));
    ASSERT_EQ(r.bytes[1], 0x10 + i % 16) << "row " << r.number;
    ASSERT_TRUE(r.length == 16 || i + 1 == rows.size()) << "row " << r.number;
    for (int k = 1; k < r.length; ++k) sum = tarconv::end_around_add(sum, r.bytes[k]);
    ASSERT_EQ(r.bytes[0], sum) << "row " << r.number;
    // A trailing count promises the next row a leading count, and only then.
    if (i + 1 < rows.size()) {
      ASSERT_EQ((r.bytes[2] & 0x0F) != 0, (rows[i + 1].bytes[2] >> 4) != 0) << "row " << r.number;
    }
    again.append(reinterpret_cast<const char*>(r.bytes) + 3,
                 static_cast<std::size_t>(r.length - 3));
  }
  EXPECT_EQ(again, program);
}

TEST(BarcodeRows, EveryRowOfALongProgramIsReadableWhateverTheChunks) {
  // Every instruction shape, over and over, shifted by one byte per round so that each shape
  // meets a row's end at every offset.
  const Bytes shapes = bytes({0x11, 0x1A, 0x15, 0x00, 0x12, 0x90, 0x85, 0xA6, 0x6E, 0xF3, 0x41,
                              0x0D, 0x42, 0xC0, 0x00, 0xF4, 0x0B, 0x41, 0x42, 0x43, 0x1E, 0xF2,
                              0x41, 0x42, 0xD0, 0x00, 0x66, 0xCF, 0x7B, 0xC0, 0x00, 0xFF, 0x00}) +
                       Bytes(14, 'Z');
  Bytes program;
  for (int round = 0; round < 13; ++round)
    program += functions(static_cast<std::size_t>(round)) + shapes;
  program += kEnd;
  std::vector<BarcodeRow> whole = cut(program);
  expect_readable(program, whole);
  EXPECT_EQ(whole.back().bytes[1], 0x10 + (whole.size() - 1) % 16);
  for (std::size_t piece : {1, 7, 13, 255}) {
    SCOPED_TRACE(piece);
    std::vector<BarcodeRow> rows = cut(program, piece);
    ASSERT_EQ(rows.size(), whole.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(hex_of(rows[i]), hex_of(whole[i]));
  }
}

TEST(BarcodeRows, SequenceNibbleRestartsAtTheSeventeenthRow) {
  std::vector<BarcodeRow> rows = cut(functions(16 * 13) + kEnd);
  ASSERT_EQ(rows.size(), 17u);
  EXPECT_EQ(rows[15].bytes[1], 0x1F);
  EXPECT_EQ(rows[16].bytes[1], 0x10);
  EXPECT_EQ(rows[16].length, 6);
}

TEST(BarcodeRows, NoMoreThanTheLargestProgramIsCut) {
  long used = 0;
  Bytes program = functions(70000);
  std::vector<BarcodeRow> rows = cut(program, 256, &used);
  EXPECT_EQ(used, 65535);
  ASSERT_EQ(rows.size(), 5042u);
  EXPECT_EQ(rows.back().length, 3 + 2);
  expect_readable(program.substr(0, 65535), rows);
  EXPECT_EQ(tarconv::registers_needed(15), 3);
  EXPECT_EQ(tarconv::registers_needed(14), 2);
}

}  // namespace
}  // namespace tarconv_test
