// Code page 437 characters and CGA attributes as a terminal shows them (see video.h).
#include <array>

#include "platform/video.h"

namespace zor {

namespace {

// Characters 0x00-0x1F and 0x7F-0xFF; 0x20-0x7E are ASCII.
constexpr std::array<char32_t, 32> kLow{
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Entry 0 stands for 0x7F and entry 128 for 0xFF, so a byte c sits at c - 0x7F: 0xDB is entry 92,
// the full block U+2588. The order is the mapping. An entry left out would shift those after it
// and leave a zero at the end without a compile error.
constexpr std::array<char32_t, 129> kHigh{
    U'\u2302',
    // 0x80
    U'\u00C7',
    U'\u00FC',
    U'\u00E9',
    U'\u00E2',
    U'\u00E4',
    U'\u00E0',
    U'\u00E5',
    U'\u00E7',
    U'\u00EA',
    U'\u00EB',
    U'\u00E8',
    U'\u00EF',
    U'\u00EE',
    U'\u00EC',
    U'\u00C4',
    U'\u00C5',
    // 0x90
    U'\u00C9',
    U'\u00E6',
    U'\u00C6',
    U'\u00F4',
    U'\u00F6',
    U'\u00F2',
    U'\u00FB',
    U'\u00F9',
    U'\u00FF',
    U'\u00D6',
    U'\u00DC',
    U'\u00A2',
    U'\u00A3',
    U'\u00A5',
    U'\u20A7',
    U'\u0192',
    // 0xA0
    U'\u00E1',
    U'\u00ED',
    U'\u00F3',
    U'\u00FA',
    U'\u00F1',
    U'\u00D1',
    U'\u00AA',
    U'\u00BA',
    U'\u00BF',
    U'\u2310',
    U'\u00AC',
    U'\u00BD',
    U'\u00BC',
    U'\u00A1',
    U'\u00AB',
    U'\u00BB',
    // 0xB0
    U'\u2591',
    U'\u2592',
    U'\u2593',
    U'\u2502',
    U'\u2524',
    U'\u2561',
    U'\u2562',
    U'\u2556',
    U'\u2555',
    U'\u2563',
    U'\u2551',
    U'\u2557',
    U'\u255D',
    U'\u255C',
    U'\u255B',
    U'\u2510',
    // 0xC0
    U'\u2514',
    U'\u2534',
    U'\u252C',
    U'\u251C',
    U'\u2500',
    U'\u253C',
    U'\u255E',
    U'\u255F',
    U'\u255A',
    U'\u2554',
    U'\u2569',
    U'\u2566',
    U'\u2560',
    U'\u2550',
    U'\u256C',
    U'\u2567',
    // 0xD0
    U'\u2568',
    U'\u2564',
    U'\u2565',
    U'\u2559',
    U'\u2558',
    U'\u2552',
    U'\u2553',
    U'\u256B',
    U'\u256A',
    U'\u2518',
    U'\u250C',
    U'\u2588',
    U'\u2584',
    U'\u258C',
    U'\u2590',
    U'\u2580',
    // 0xE0
    U'\u03B1',
    U'\u00DF',
    U'\u0393',
    U'\u03C0',
    U'\u03A3',
    U'\u03C3',
    U'\u00B5',
    U'\u03C4',
    U'\u03A6',
    U'\u0398',
    U'\u03A9',
    U'\u03B4',
    U'\u221E',
    U'\u03C6',
    U'\u03B5',
    U'\u2229',
    // 0xF0
    U'\u2261',
    U'\u00B1',
    U'\u2265',
    U'\u2264',
    U'\u2320',
    U'\u2321',
    U'\u00F7',
    U'\u2248',
    U'\u00B0',
    U'\u2219',
    U'\u00B7',
    U'\u221A',
    U'\u207F',
    U'\u00B2',
    U'\u25A0',
    U'\u00A0',
};

struct AcsChar {
  uint8_t cp437;
  char acs;    // the alternate character set letter
  char ascii;  // a stand-in without it
};

// Double lines draw as single ones: the alternate set has only one weight.
constexpr std::array<AcsChar, 52> kAcs{{
    {0xB3, 'x', '|'}, {0xBA, 'x', '|'}, {0xC4, 'q', '-'}, {0xCD, 'q', '='}, {0xDA, 'l', '+'},
    {0xC9, 'l', '+'}, {0xD5, 'l', '+'}, {0xD6, 'l', '+'}, {0xBF, 'k', '+'}, {0xBB, 'k', '+'},
    {0xB8, 'k', '+'}, {0xB7, 'k', '+'}, {0xC0, 'm', '+'}, {0xC8, 'm', '+'}, {0xD4, 'm', '+'},
    {0xD3, 'm', '+'}, {0xD9, 'j', '+'}, {0xBC, 'j', '+'}, {0xBE, 'j', '+'}, {0xBD, 'j', '+'},
    {0xC3, 't', '+'}, {0xCC, 't', '+'}, {0xC6, 't', '+'}, {0xC7, 't', '+'}, {0xB4, 'u', '+'},
    {0xB9, 'u', '+'}, {0xB5, 'u', '+'}, {0xB6, 'u', '+'}, {0xC2, 'w', '+'}, {0xCB, 'w', '+'},
    {0xD1, 'w', '+'}, {0xD2, 'w', '+'}, {0xC1, 'v', '+'}, {0xCA, 'v', '+'}, {0xCF, 'v', '+'},
    {0xD0, 'v', '+'}, {0xC5, 'n', '+'}, {0xCE, 'n', '+'}, {0xD8, 'n', '+'}, {0xD7, 'n', '+'},
    {0xB0, 'h', '#'}, {0xB1, 'a', '#'}, {0xB2, 'a', '#'}, {0xDB, '0', '#'}, {0x18, '-', '^'},
    {0x19, '.', 'v'}, {0x1A, '+', '>'}, {0x1B, ',', '<'}, {0xF8, 'f', 'o'}, {0xF1, 'g', '#'},
    {0xFE, '~', 'o'}, {0x9C, '}', 'L'},
}};

// Null means the character has no row, and each caller turns that into its own fallback. Codes are
// unique in the table, so the order of rows does not matter.
const AcsChar* find_acs(uint8_t c) {
  for (const AcsChar& a : kAcs)
    if (a.cp437 == c) return &a;
  return nullptr;
}

}  // namespace

// Covers all 256 codes without a bounds check: below 0x20 from kLow, up to 0x7E unchanged, the
// rest from kHigh. 0x7F must go to kHigh, since as a plain code point it would be the DEL control.
char32_t cp437_to_unicode(uint8_t c) {
  if (c < 0x20) return kLow[c];
  if (c < 0x7F) return c;
  return kHigh[c - 0x7F];
}

// Answers 0 when the alternate set has nothing for the character, so a caller has to test for 0
// before it draws the result.
char cp437_to_acs(uint8_t c) {
  const AcsChar* a = find_acs(c);
  return a ? a->acs : 0;
}

// Printable ASCII passes through and 0 is a blank; what remains needs a row in kAcs or shows as
// '?'. So 0xC9, a double corner, gives '+', while 0x82, an accented letter, gives '?'.
char cp437_to_ascii(uint8_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
  if (c == 0) return ' ';
  const AcsChar* a = find_acs(c);
  return a ? a->ascii : '?';
}

// The two orders differ by swapping the blue and red bits, and the bright bit is carried over: CGA
// 14 has low bits 6, which map to 3, and adding 8 gives 11.
int cga_to_curses_colour(int cga) {
  // CGA: black, blue, green, cyan, red, magenta, brown, grey; curses: black, red, green,
  // yellow, blue, magenta, cyan, white.
  constexpr std::array<int, 8> kOrder{0, 4, 2, 6, 1, 5, 3, 7};
  // The mask keeps the index within the eight entries whatever number is passed in.
  return kOrder[static_cast<std::size_t>(cga & 7)] + (cga & 8);
}

// Splits the attribute into foreground (bits 0-3), background (bits 4-6) and blink (bit 7). The
// colours stay in CGA order here. Attribute 0x1E gives background 1 with foreground 14 on 16
// colours, or foreground 6 and bold on 8.
CellStyle cell_style(uint8_t attr, int colours) {
  CellStyle s;
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  s.blink = (attr & 0x80) != 0;
  // Without colour, fg and bg keep their defaults and only contrast survives: 0x70, black on grey,
  // becomes reverse, while 0x17, grey on blue, stays normal.
  if (colours <= 0) {
    s.bold = (fg & 8) != 0;
    s.reverse = bg != 0 && (fg & 7) == 0;
    return s;
  }
  s.bg = bg;
  // With 16 colours the bright bit is part of the colour number; with fewer, bold has to carry it.
  if (colours >= 16) {
    s.fg = fg;
  } else {
    s.fg = fg & 7;
    s.bold = (fg & 8) != 0;
  }
  return s;
}

}  // namespace zor
