// Catalog lines and the workstation form of names.
#include "maint/catalog.h"

#include <gtest/gtest.h>

#include "core/run_options.h"
#include "volume/block_device.h"
#include "volume/fake_drive.h"
#include "volume/volume_builder.h"

namespace zor {

namespace {

// The suffix letter is looked for after the trailing underscores are dropped, or in the tenth
// place of a full name. T, C and A give .TEXT, .CODE and .ASC, while X leaves the stored name
// whole, underscores included. A blank or a zero byte ends the name, so "NOTE C____" shows as
// "NOTE" and its C is not taken as a suffix.
TEST(WorkstationName, SuffixLetterBecomesAnExtension) {
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"HELLOT____", "HELLO.TEXT"},    {"ABCDEFGHIC", "ABCDEFGHI.CODE"},
      {"ABCDEFGHIA", "ABCDEFGHI.ASC"}, {"DATA1X____", "DATA1X____"},
      {"ABCDEFGHIX", "ABCDEFGHIX"},    {"HELLOT    ", "HELLOT"},
      {"T_________", ".TEXT"},         {"__________", "__________"},
      {"NOTE C____", "NOTE"},          {"ABC\0EFGHIC", "ABC"},
  };
  for (const auto& c : cases) EXPECT_EQ(workstation_name(c.stored), c.shown) << c.stored;
}

// The option values are kept with each row because the same file prints differently under them.
// The BDAT record count is passed separately, since the directory entry does not hold it.
struct LineCase {
  TestFile file;
  int wstn, t90;
  uint32_t bdat_records;
  const char* line;
};

// Arguments are BCD, so December is written 0x12 and not 12. Seconds are zero, as the line shows
// only hours and minutes.
BcdDate date(uint8_t y, uint8_t mo, uint8_t d, uint8_t h, uint8_t mi) {
  return {y, mo, d, h, mi, 0};
}

TEST(CatalogLine, ColumnsByTypeAndLayout) {
  // The low half of the last file field sets BYTE/REC. BDAT counts two-byte words, so 0x0020 gives
  // 64, and its address is one past the start, 19 becoming 20. With t90 the two bytes are swapped:
  // 0x1000 becomes 16, and 2 blocks of 256 bytes make 32 records. Months 0 and 0x13 blank the
  // whole date.
  const LineCase cases[] = {
      {{"DATA1", TYPE_NORIX, 16, 3, date(0x93, 0x12, 0x05, 0x09, 0x07), 1234},
       0,
       0,
       0,
       "DATA1         NORIX      768        1      16    5-Dec-93 09:07"},
      {{"REC", TYPE_BDAT, 19, 4, {}, 0x20200020},
       0,
       0,
       42,
       "REC           BDAT        42       64      20                  "},
      {{"NOREC", TYPE_BDAT, 30, 1, date(0x05, 0x01, 0x15, 0x23, 0x59), 0x20200000},
       0,
       0,
       0,
       "NOREC         BDAT         0        1      31   15-Jan-05 23:59"},
      {{"P1", TYPE_PROG, 40, 7, {}, 0x00010080},
       0,
       0,
       0,
       "P1         *  PROG         7      256      40                  "},
      {{"P2", TYPE_PROG, 40, 7, {}, 0x20200080},
       0,
       0,
       0,
       "P2            PROG         7      256      40                  "},
      {{"T9", TYPE_T90_DATA, 50, 2, {}, 0x20201000},
       0,
       0,
       0,
       "T9            -8176        2      256      50                  "},
      {{"T9", TYPE_T90_DATA, 50, 2, {}, 0x20201000},
       0,
       1,
       0,
       "T9            DATA        32       16      50                  "},
      {{"TB", TYPE_T90_BIN, 60, 3, {}, 0x20200001},
       0,
       1,
       0,
       "TB            BIN          3      256      60                  "},
      {{"TZ", TYPE_T90_DATA, 50, 2, {}, 0x20200000},
       0,
       1,
       0,
       "TZ            DATA         0        0      50                  "},
      {{"TX", 0xE0FF, 70, 2, {}, 0x00000100},
       0,
       1,
       0,
       "TX            -7937        2        1      70                  "},
      {{std::string("AB\0CD", 5), TYPE_NORIX, 80, 1, date(0x93, 0x13, 0x01, 0, 0), 0},
       0,
       0,
       0,
       "AB            NORIX      256        1      80                  "},
      {{"GONE", TYPE_NULL, 90, 4, date(0x93, 0x00, 0x01, 0, 0), 0x80},
       0,
       0,
       0,
       "GONE          NULL         4      256      90                  "},
      {{"HELLOT____", TYPE_ASCII, 100, 1},
       1,
       0,
       0,
       "HELLO.TEXT     ASCII        1      256     100                  "},
      {{"HELLOX____", TYPE_PROG, 101, 1, {}, 0x00010080},
       1,
       0,
       0,
       "HELLOX____     PROG         1      256     101                  "},
      {{"DATA1X____", TYPE_ASCII, 102, 1},
       1,
       0,
       0,
       "DATA1X____     ASCII        1      256     102                  "},
  };
  for (const auto& c : cases) {
    reset_run_options();
    g_run.wstn = c.wstn;
    g_run.t90 = c.t90;
    DirEntry e;
    // Copying by iterators carries the bytes after an embedded zero into the entry, so the "AB"
    // row tests that the line stops there.
    std::copy(c.file.name.begin(), c.file.name.end(), e.name);
    e.type = c.file.type;
    e.start = c.file.start;
    e.length = c.file.length;
    e.date = c.file.date;
    e.implementation = c.file.implementation;
    EXPECT_EQ(catalog_line(e, c.bdat_records), c.line) << c.file.name;
  }
  // The options are global, so the last row's wstn setting would otherwise leak into later tests.
  reset_run_options();
}

// The byte count is 0xFFFFFFFF * 256 = 1099511627520, which needs more than 32 bits. The figure
// must come out whole and shift what follows to the right.
TEST(CatalogLine, WideFiguresPushTheColumnsInsteadOfOverwriting) {
  reset_run_options();
  DirEntry e;
  set_entry_name(&e, "BROKEN");
  e.type = TYPE_NORIX;
  e.start = 0xFFFFFFFF;
  e.length = 0xFFFFFFFF;
  EXPECT_EQ(catalog_line(e, 0), "BROKEN        NORIX 1099511627520        1 4294967295          ");
}

// The pattern is matched against the name the user sees, so the same stored name needs a different
// pattern once the flag is set. A NORIX entry keeps its stored name even then.
TEST(PatternSubject, WorkstationFormOnlyForTextTypesUnderWstn) {
  DirEntry e;
  set_entry_name(&e, "HELLOT____");
  e.type = TYPE_TEXT;
  EXPECT_EQ(pattern_subject(e, false), "HELLOT____");
  EXPECT_EQ(pattern_subject(e, true), "HELLO.TEXT");
  e.type = TYPE_NORIX;
  EXPECT_EQ(pattern_subject(e, true), "HELLOT____");
}

}  // namespace

}  // namespace zor
