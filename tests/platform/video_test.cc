// Code page 437 characters and CGA attributes as a terminal shows them; the size refusal.
#include "platform/video.h"

#include <gtest/gtest.h>

namespace zor {

namespace {

// Codes below 0x20 count as glyphs here, not control codes: 0x18 is an up arrow. The exception in
// the table is 0x00, which shows as a blank.
TEST(Cp437, BoxArrowAndBlockCharactersBecomeUnicode) {
  struct Case {
    uint8_t cp437;
    char32_t unicode;
  };
  for (Case c :
       {Case{0x00, U' '},      Case{'A', U'A'},       Case{0x7F, U'\u2302'}, Case{0xCD, U'\u2550'},
        Case{0xBA, U'\u2551'}, Case{0xDA, U'\u250C'}, Case{0xD9, U'\u2518'}, Case{0xC4, U'\u2500'},
        Case{0xB3, U'\u2502'}, Case{0xD1, U'\u2564'}, Case{0xCF, U'\u2567'}, Case{0x18, U'\u2191'},
        Case{0x19, U'\u2193'}, Case{0x1A, U'\u2192'}, Case{0x1B, U'\u2190'}, Case{0xB0, U'\u2591'},
        Case{0xDB, U'\u2588'}, Case{0x81, U'\u00FC'}, Case{0xE1, U'\u00DF'}, Case{0xFF, U'\u00A0'}})
    EXPECT_EQ(cp437_to_unicode(c.cp437), c.unicode) << std::hex << int(c.cp437);
}

TEST(Cp437, LineCharactersHaveAnAlternateSetLetterAndAnAsciiStandIn) {
  struct Case {
    uint8_t cp437;
    char acs;
    char ascii;
  };
  for (Case c :
       {Case{0xCD, 'q', '='}, Case{0xC4, 'q', '-'}, Case{0xBA, 'x', '|'}, Case{0xDA, 'l', '+'},
        Case{0xD9, 'j', '+'}, Case{0xD1, 'w', '+'}, Case{0x18, '-', '^'}, Case{0x1A, '+', '>'},
        Case{0xDB, '0', '#'}, Case{'A', 0, 'A'}, Case{0x81, 0, '?'}, Case{0x00, 0, ' '}})
    EXPECT_EQ((std::pair{cp437_to_acs(c.cp437), cp437_to_ascii(c.cp437)}),
              (std::pair{c.acs, c.ascii}))
        << std::hex << int(c.cp437);
}

// The low four bits are the foreground, bits 4 to 6 the background and bit 7 blink, so 0x1F is 15
// on 1. With 8 colours, 15 becomes 7 plus bold. With 0 colours the pair stays 7 on 0 and only the
// flags differ.
TEST(CellStyle, ColoursBoldBlinkAndMonochrome) {
  struct Case {
    uint8_t attr;
    int colours;
    CellStyle want;
  };
  const Case cases[] = {
      {0x1F, 16, {15, 1, false, false, false}},  // bright white on blue
      {0x1F, 8, {7, 1, true, false, false}},     // bright as bold
      {0x4F, 16, {15, 4, false, false, false}},
      {0xF0, 16, {0, 7, false, true, false}},  // bit 7 blinks, background stays 0-7
      {0x70, 0, {7, 0, false, false, true}},   // monochrome: dark on light is reverse
      {0xF0, 0, {7, 0, false, true, true}},
      {0x7F, 0, {7, 0, true, false, false}},  // bright on light is bright, not reverse
      {0x07, 0, {7, 0, false, false, false}},
  };
  for (const Case& c : cases) {
    CellStyle s = cell_style(c.attr, c.colours);
    EXPECT_EQ((std::tuple{s.fg, s.bg, s.bold, s.blink, s.reverse}),
              (std::tuple{c.want.fg, c.want.bg, c.want.bold, c.want.blink, c.want.reverse}))
        << std::hex << int(c.attr) << " with " << std::dec << c.colours << " colours";
  }
  // CGA blue (1) is curses' blue (4); brown (6) is curses' yellow (3); the bright half keeps +8.
  EXPECT_EQ(cga_to_curses_colour(1), 4);
  // The red and blue bits trade places while green stays: 6 is binary 110 and becomes 011, which
  // is 3.
  EXPECT_EQ(cga_to_curses_colour(6), 3);
  // 9 is 8 + 1; the 1 turns into 4 and the 8 is added back, giving 12.
  EXPECT_EQ(cga_to_curses_colour(9), 12);
}

// The arguments are rows, then columns, while the message names columns first. An empty string
// means the size is accepted, and one row or one column too few is enough for a refusal.
TEST(TerminalSize, SmallerThan80x25IsRefusedWithItsSize) {
  EXPECT_EQ(terminal_size_refusal(25, 80), "");
  EXPECT_EQ(terminal_size_refusal(50, 132), "");
  EXPECT_EQ(terminal_size_refusal(24, 80),
            "The menu needs a terminal of at least 80 x 25; this one is 80 x 24.");
  EXPECT_EQ(terminal_size_refusal(25, 79),
            "The menu needs a terminal of at least 80 x 25; this one is 79 x 25.");
}

}  // namespace

}  // namespace zor
