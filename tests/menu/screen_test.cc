// The menu's screen primitives, soft keys and message area, checked cell by cell.
#include <cstring>

#include "screen_fixture.h"

namespace zor {

namespace {

using namespace std::literals;
using Screen = MenuScreen;

// Each case starts on a cleared screen and writes at row 0, column 3. A count or width of 0 sets
// no limit, and the return value is the number of rows the text took.
TEST_F(Screen, PutTextWrapsBreaksAndCountsRows) {
  struct Case {
    std::string_view text;
    int count;
    int width;
    int rows;
    const char* row0;  // columns 3 to 5 of rows 0, 1 and 2
    const char* row1;
    const char* row2;
  };
  // In "ab\ncd\r\nef" the LF moves to row 1 for "cd", the CR to row 2 and the next LF to row 3,
  // where "ef" lands. That makes 4 rows and leaves row 2 blank. With a count of 5, "ab\ncdef" uses
  // up a, b, LF, c and d, so "ef" is not written.
  const Case cases[] = {
      {"", 0, 0, 1, "   ", "   ", "   "},
      {"abcdefg", 0, 3, 3, "abc", "def", "g  "},       // the wrap width goes on at column 3
      {"abc", 0, 3, 1, "abc", "   ", "   "},           // exactly the width: no further row
      {"ab\ncd\r\nef", 0, 0, 4, "ab ", "cd ", "   "},  // CR and LF each take a row
      {"ab\0cd"sv, 0, 0, 1, "ab ", "   ", "   "},      // stops at NUL
      {"ab\ncdef", 5, 0, 2, "ab ", "cd ", "   "},      // the line break counts too
  };
  for (const Case& c : cases) {
    clear_screen(0x07);
    EXPECT_EQ(put_text(0, 3, 0x1E, c.text, c.count, c.width), c.rows) << c.text;
    EXPECT_EQ(row_text(0).substr(3, 3), c.row0) << c.text;
    EXPECT_EQ(row_text(1).substr(3, 3), c.row1) << c.text;
    EXPECT_EQ(row_text(2).substr(3, 3), c.row2) << c.text;
    // Row 26 lies below the last visible row, 24, so no cursor shows in the text.
    int row = 0;
    int col = 0;
    bios_read_cursor(&row, &col);
    EXPECT_EQ(row, 26);
  }
  // The last case is still on the screen. Its attribute starts at the column of the text, and the
  // cell to the left keeps the one from the clear.
  EXPECT_EQ(g_video[0][3].attr, 0x1E);
  EXPECT_EQ(g_video[0][2].attr, 0x07);
}

// Columns 78 and 79 take "ab" and row 1 goes on with "cd" at column 0, not at column 78. Running
// over the edge this way is not counted, so the result is still 1. On row 24 there is no next row,
// and the "z" must be dropped rather than written past the video cells.
TEST_F(Screen, PutTextRunsOnIntoTheNextRowAndStopsAtTheEndOfVideoMemory) {
  clear_screen(0x07);
  EXPECT_EQ(put_text(0, 78, 0x1F, "abcd"), 1);
  EXPECT_EQ(row_text(0).substr(78), "ab");
  EXPECT_EQ(row_text(1).substr(0, 2), "cd");
  put_text(24, 78, 0x1F, "xyz");  // the last two cells, then nothing
  EXPECT_EQ(row_text(24).substr(78), "xy");
}

// put_chars takes no attribute, so the five cells must still hold the 0x4F of the clear.
TEST_F(Screen, PutCharsKeepsTheAttributes) {
  clear_screen(0x4F);
  put_chars(3, 0, "hello");
  EXPECT_EQ(row_text(3).substr(0, 5), "hello");
  EXPECT_TRUE(row_attrs_are(3, 0, 4, 0x4F));
}

TEST_F(Screen, BoxesRectanglesAndScrolling) {
  clear_screen(0x1F);
  put_text(2, 0, 0x1F, "under the box");
  // The box has 2 rows and 4 columns inside, and its border adds one cell on each side. The saved
  // area therefore has to be rows 1 to 4 and columns 1 to 6, or part of the border would stay
  // after the restore.
  save_rect(1, 1, 4, 6, g_popup_cells);
  draw_box(1, 1, 2, 4, 0x02);
  EXPECT_EQ(row_text(1).substr(1, 6), "\xDA\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(row_text(2).substr(1, 6), "\xB3    \xB3");
  EXPECT_EQ(row_text(4).substr(1, 6), "\xC0\xC4\xC4\xC4\xC4\xD9");
  EXPECT_TRUE(row_attrs_are(2, 1, 6, 0x02));
  restore_rect(1, 1, 4, 6, g_popup_cells);
  EXPECT_EQ(row_text(2).substr(0, 13), "under the box");
  EXPECT_TRUE(row_attrs_are(2, 0, 79, 0x1F));

  // Rows 5 to 8 start with a, b, c and d. Scrolling up by one row loses the a, moves d to row 7
  // and fills row 8 with blanks in the attribute given.
  for (int r = 5; r <= 8; ++r) put_text(r, 0, 0x1F, std::string(1, static_cast<char>('a' + r - 5)));
  bios_scroll_up(5, 0, 8, 79, 1, 0x70);
  EXPECT_EQ(row_text(5)[0], 'b');
  EXPECT_EQ(row_text(7)[0], 'd');
  EXPECT_EQ(row_text(8)[0], ' ');
  EXPECT_TRUE(row_attrs_are(8, 0, 79, 0x70));
  bios_set_cursor(10, 78);
  int row = 0;
  int col = 0;
  bios_read_cursor(&row, &col);
  // Row 10 and column 78 make 1078. Columns stay below 100, so one comparison checks both values.
  EXPECT_EQ(row * 100 + col, 1078);
}

// reverse_attr swaps the colour bits 0 to 2 with 4 to 6. In 0x1F these are 7 and 1, which gives
// 0x71, and bit 3 put back makes 0x79. In 0x9E they are 6 and 1, and bits 3 and 7 bring 0x61 to
// 0xE9.
TEST_F(Screen, AttributesAndTheirMonochromeVariants) {
  EXPECT_FALSE(menu_monochrome());
  EXPECT_EQ(attr_normal(), 0x1F);
  EXPECT_EQ(attr_popup(), 0x02);
  EXPECT_EQ(attr_highlight(), 0x70);
  EXPECT_EQ(reverse_attr(0x02), 0x20);
  EXPECT_EQ(reverse_attr(0x1F), 0x79);  // bits 3 and 7 stay where they are
  EXPECT_EQ(reverse_attr(0x9E), 0xE9);
  // Starting again resets the shared menu state and sets the monochrome mode before screen_start,
  // so the attributes read next are the monochrome ones.
  start(true);
  EXPECT_TRUE(menu_monochrome());
  EXPECT_EQ(attr_normal(), 0x7F);
  EXPECT_EQ(attr_popup(), 0x07);
  EXPECT_EQ(attr_highlight(), 0xF0);  // the highlight blinks
  screen_end();
  EXPECT_EQ(bios_get_mode(), kModeMono);
}

// --- Soft keys ------------------------------------------------------------------------------

TEST_F(Screen, SoftKeyBarLayoutAndCentring) {
  show_soft_keys(16);
  EXPECT_EQ(shown_soft_key_set(), 16);
  // The key number stands in the cell just left of its box. Comparing the whole row also proves
  // that set 16 has no top labels and that nothing else is drawn there.
  std::string digits(80, ' ');
  for (int n = 1; n <= 8; ++n) digits[soft_key_box_column(n) - 1] = static_cast<char>('0' + n);
  EXPECT_EQ(row_text(23), digits);
  // Centred at box + (8 - length) / 2: "YES" from 31 + 2, " NO" from 42 + 2.
  std::string labels(80, ' ');
  labels.replace(33, 3, "YES");
  labels.replace(44, 3, " NO");
  EXPECT_EQ(row_text(24), labels);
  // A box is 8 cells wide on both rows. The last one covers columns 71 to 78, which leaves column
  // 79 to the bar.
  for (int n = 1; n <= 8; ++n) {
    int b = soft_key_box_column(n);
    EXPECT_TRUE(row_attrs_are(23, b, b + 7, ATTR_SOFT_KEY_BOX)) << n;
    EXPECT_TRUE(row_attrs_are(24, b, b + 7, ATTR_SOFT_KEY_BOX)) << n;
    EXPECT_EQ(g_video[23][b - 1].attr, ATTR_SOFT_KEY_BAR) << n;
  }
  EXPECT_TRUE(row_attrs_are(24, 79, 79, ATTR_SOFT_KEY_BAR));

  show_soft_keys(6);
  // "WRITE" has 5 letters, so (8 - 5) / 2 puts one blank before it and two after. "CHANGES" has 7
  // and starts at the edge of the box.
  EXPECT_EQ(row_text(23).substr(2, 8), " WRITE  ");
  EXPECT_EQ(row_text(24).substr(2, 8), "CHANGES ");
  EXPECT_EQ(row_text(23).substr(71, 8), "HEX DUMP");

  // The new box attribute is set before the bar is drawn, and the check reads the box of F4,
  // columns 31 to 38. It is set back afterwards so that the reversed colour does not carry over.
  set_soft_key_box_attribute(reverse_attr(attr_popup()));
  show_soft_keys(4);
  EXPECT_TRUE(row_attrs_are(23, 31, 38, 0x20));
  set_soft_key_box_attribute(ATTR_SOFT_KEY_BOX);
  clear_soft_keys(0x1F);
  EXPECT_EQ(row_text(23), std::string(80, ' '));
}

struct LabelCase {
  int set;
  SoftKeyState state;
  const char* labels;  // "top/bottom" per key F1..F8, "|" between keys, "" for an empty box
};

// Flattens the eight keys into one string so that a failure shows the whole bar. A missing half is
// null and becomes empty text, but the slash stays: "/YES" has only a bottom label and "SELECT/"
// only a top one. A key with neither adds nothing between its bars.
std::string label_string(int set, const SoftKeyState& state) {
  std::string out;
  SoftKeyLabels l = soft_key_labels(set, state);
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (i) out += "|";
    if (l[i].top || l[i].bottom) {
      out += l[i].top ? l[i].top : "";
      out += "/";
      out += l[i].bottom ? l[i].bottom : "";
    }
  }
  return out;
}

// The labels depend only on the set and the state, so these cases need no started screen.
class SoftKeySets : public ::testing::TestWithParam<LabelCase> {};

TEST_P(SoftKeySets, Labels) {
  EXPECT_EQ(label_string(GetParam().set, GetParam().state), GetParam().labels)
      << "set " << GetParam().set;
}

// These initialisers go by position, so reordering the members of SoftKeyState would change what
// the cases test without an error.
constexpr SoftKeyState kPlain{};
constexpr SoftKeyState kDriveSearch{true, false, false, false};
constexpr SoftKeyState kDefine{false, true, false, false};
constexpr SoftKeyState kBoth{true, true, false, false};
constexpr SoftKeyState kFirstBlock{false, false, true, false};
constexpr SoftKeyState kLastBlock{false, false, false, true};
constexpr SoftKeyState kOnlyBlock{false, false, true, true};

// Covers F3 to F5 and ends with a bar, so the literal that follows begins at F6. One that begins
// with a bar leaves F6 empty.
#define TEXT_KEYS "NEXT/FIELD|PREV/FIELD|START/|"
// Where both flags are set, as in set 10 with kBoth, DEFINE takes F6 from CONFIG. In set 2 it
// replaces LIST DIR. Set 5 drops PREV on the first block and NEXT on the last.
INSTANTIATE_TEST_SUITE_P(
    AllSets, SoftKeySets,
    ::testing::Values(
        LabelCase{0, kPlain, "NEXT/CHOICE|PREV/CHOICE|" TEXT_KEYS "|DEFAULT/VALUE|MAIN/MENU"},
        LabelCase{9, kDriveSearch,
                  "NEXT/CHOICE|PREV/CHOICE|" TEXT_KEYS "CONFIG/EXT DRIV|DEFAULT/VALUE|MAIN/MENU"},
        LabelCase{10, kDriveSearch, "||" TEXT_KEYS "CONFIG/EXT DRIV|DEFAULT/VALUE|MAIN/MENU"},
        LabelCase{10, kPlain, "||" TEXT_KEYS "|DEFAULT/VALUE|MAIN/MENU"},
        LabelCase{1, kPlain, "||" TEXT_KEYS "|DEFAULT/VALUE|MAIN/MENU"},
        LabelCase{1, kDefine, "||" TEXT_KEYS "DEFINE/ZOR TYPE|DEFAULT/VALUE|MAIN/MENU"},
        LabelCase{10, kBoth, "||" TEXT_KEYS "DEFINE/ZOR TYPE|DEFAULT/VALUE|MAIN/MENU"},
        LabelCase{2, kPlain, "||" TEXT_KEYS "LIST DIR/or DISK|DEFAULT/VALUE|MAIN/MENU"},
        LabelCase{2, kDefine, "||" TEXT_KEYS "DEFINE/ZOR TYPE|DEFAULT/VALUE|MAIN/MENU"},
        LabelCase{3, kPlain, "|||SAME/DISK||NEW/DISK||RETURN/TO MENU"},
        LabelCase{4, kPlain, "|||SELECT/||||RETURN/TO MENU"},
        LabelCase{5, kPlain, "|||EDIT/BLOCK|NEXT/BLOCK|PREV/BLOCK||HEX DUMP/MENU"},
        LabelCase{5, kFirstBlock, "|||EDIT/BLOCK|NEXT/BLOCK|||HEX DUMP/MENU"},
        LabelCase{5, kLastBlock, "|||EDIT/BLOCK||PREV/BLOCK||HEX DUMP/MENU"},
        LabelCase{6, kOnlyBlock, "WRITE/CHANGES|||UNDO/CHANGES||||HEX DUMP/MENU"},
        LabelCase{7, kPlain, "OK to/UPDATE|||||||DON'T/WRITE"},
        LabelCase{8, kPlain, "RETRY/|||||||ZORINIT/MENU"},
        LabelCase{11, kPlain, "|||||||STOP/FORMAT"}, LabelCase{12, kPlain, "|||||||/CONTINUE"},
        LabelCase{13, kPlain, "||||START/FORMAT|||STOP/FORMAT"},
        LabelCase{14, kPlain, "||||/MORE|||ZOR CAT/MENU"},
        LabelCase{15, kPlain, "|||||||/CONTINUE"}, LabelCase{16, kPlain, "|||/YES|/ NO|||"},
        LabelCase{17, kPlain, "|||||||STOP/UTILITY"},
        LabelCase{18, kPlain, "||||EXECUTE/DOS CMD|||CANCEL/DOS CMD"}));

// --- Message area ---------------------------------------------------------------------------

TEST_F(Screen, MessageAreaWritesScrollsAndResets) {
  // After a reset the first line goes on row 5, and each line moves the next row down by as many
  // rows as it took.
  clear_screen(attr_normal());
  reset_messages();
  EXPECT_TRUE(menu_show_line("first", LINE_RESULT));
  EXPECT_TRUE(menu_show_line("bad", LINE_MESSAGE));
  EXPECT_EQ(row_text(5).substr(0, 6), "first ");
  EXPECT_EQ(row_text(6).substr(0, 4), "bad ");
  // Only the three cells of the text get the error attribute; the rest of the row stays normal.
  EXPECT_TRUE(row_attrs_are(6, 0, 2, ATTR_ERROR));
  EXPECT_TRUE(row_attrs_are(6, 3, 79, attr_normal()));
  EXPECT_EQ(message_row(), 7);
  // A line wider than the screen takes two rows.
  menu_show_line(std::string(85, 'w'), LINE_PROMPT);
  EXPECT_EQ(message_row(), 9);
  EXPECT_EQ(row_text(8).substr(0, 6), "wwwww ");

  // Short lines fill the area up to row 21, which brings the next row to 22, where scrolling
  // begins.
  for (int i = 0; message_row() < 22; ++i) menu_show_line("line " + std::to_string(i), 0);
  menu_show_line("at 22 the area scrolls once", 0);
  EXPECT_EQ(row_text(21).substr(0, 8), "at 22 th");
  EXPECT_EQ(message_row(), 22);
  menu_show_line(std::string(80, 'x') + "two rows", 0);  // scrolls once more, takes 21 and 22
  EXPECT_EQ(message_row(), 23);
  // Both rows are kept before the double scroll, which must move row 22 to 20 and row 20 to 18.
  std::string row22 = row_text(22);
  std::string row20 = row_text(20);
  // At row 23 the area scrolls twice and the line goes on row 21.
  menu_show_line("last", LINE_RESULT);
  EXPECT_EQ(row_text(21).substr(0, 5), "last ");
  EXPECT_EQ(row_text(20), row22);
  EXPECT_EQ(row_text(18), row20);
  EXPECT_EQ(row_text(22), std::string(80, ' '));
  EXPECT_EQ(message_row(), 22);

  // A reset goes back to row 5 and blanks it, but text further down, here on row 9, is left alone.
  put_text(5, 0, 0x1F, "old");
  put_text(9, 0, 0x1F, "stays");
  reset_messages();
  EXPECT_EQ(message_row(), 5);
  EXPECT_EQ(row_text(5), std::string(80, ' '));
  EXPECT_EQ(row_text(9).substr(0, 5), "stays");
}

}  // namespace

}  // namespace zor
