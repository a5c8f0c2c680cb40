// Terminal byte sequences to PC key codes.
//
// Terminals disagree on function keys: xterm sends F1-F4 as SS3 (ESC O P..S) and the rest as
// CSI n ~; the Linux console sends F1-F5 as ESC [ [ A..E; Home and End come as CSI H/F,
// SS3 H/F or CSI 1~/4~ (7~/8~ on rxvt). All of them are listed; modifier parameters
// ("ESC [ 1 ; 5 A") are ignored, so Ctrl-Up reads as Up.
#include <array>
#include <cstdio>

#include "platform/console.h"

namespace zor {

namespace {

struct FinalKey {
  unsigned char final;
  int key;
};

// CSI and SS3 sequences without a number, by final byte.
constexpr std::array<FinalKey, 12> kFinalKeys{{
    {'A', KEY_UP},
    {'B', KEY_DOWN},
    {'C', KEY_RIGHT},
    {'D', KEY_LEFT},
    {'H', KEY_HOME},
    {'F', KEY_END},
    {'Z', KEY_SHIFT_TAB},
    {'P', KEY_F1},
    {'Q', KEY_F2},
    {'R', KEY_F3},
    {'S', KEY_F4},
    {'E', 0},
}};

struct TildeKey {
  int number;
  int key;
};

// CSI n ~ sequences.
constexpr std::array<TildeKey, 18> kTildeKeys{{
    {1, KEY_HOME},
    {2, KEY_INSERT},
    {3, KEY_DELETE},
    {4, KEY_END},
    {5, KEY_PGUP},
    {6, KEY_PGDN},
    {7, KEY_HOME},
    {8, KEY_END},
    {11, KEY_F1},
    {12, KEY_F2},
    {13, KEY_F3},
    {14, KEY_F4},
    {15, KEY_F5},
    {17, KEY_F6},
    {18, KEY_F7},
    {19, KEY_F8},
    {20, KEY_F9},
    {21, KEY_F10},
}};

// Alt+letter: the PC scan code of each letter key, a..z.
constexpr std::array<int, 26> kLetterScan{
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

int plain_key(unsigned char c) {
  if (c == '\n' || c == '\r') return KEY_ENTER;
  if (c == 0x7F) return KEY_BACKSPACE;
  return c;
}

int final_key(unsigned char final) {
  for (const auto& f : kFinalKeys)
    if (f.final == final) return f.key;
  return 0;
}

int tilde_key(int number) {
  for (const auto& t : kTildeKeys)
    if (t.number == number) return t.key;
  return 0;
}

// A mouse report, ESC [ < b ; x ; y M|m (SGR) or ESC [ M b x y (X10, each byte + 32), from
// byte 2 on. Returns the bytes taken, 0 when more must follow, -1 when it is not one.
long decode_mouse(const unsigned char* bytes, std::size_t n, bool more_may_follow,
                  InputEvent* event) {
  if (n < 3 || bytes[1] != '[' || (bytes[2] != '<' && bytes[2] != 'M')) return -1;
  int button = 0;
  int x = 0;
  int y = 0;
  bool press = true;
  std::size_t used = 0;
  if (bytes[2] == 'M') {
    if (n < 6) return more_may_follow ? 0 : -1;
    button = bytes[3] - 32;
    x = bytes[4] - 32;
    y = bytes[5] - 32;
    press = (button & 3) != 3;  // X10 reports every release as button 3
    used = 6;
  } else {
    int fields[3] = {0, 0, 0};
    int field = 0;
    std::size_t i = 3;
    for (; i < n; ++i) {
      unsigned char c = bytes[i];
      if (c >= '0' && c <= '9') {
        if (fields[field] < 10000) fields[field] = fields[field] * 10 + (c - '0');
      } else if (c == ';' && field < 2) {
        ++field;
      } else {
        break;
      }
    }
    if (i >= n) return more_may_follow ? 0 : static_cast<long>(n);  // cut short: dropped whole
    // Garbled: dropped up to the byte that does not belong, which starts the next key.
    if (bytes[i] != 'M' && bytes[i] != 'm') return static_cast<long>(i);
    used = i + 1;
    if (field != 2) return static_cast<long>(used);
    button = fields[0];
    x = fields[1];
    y = fields[2];
    press = bytes[i] == 'M';
  }
  // Only presses of the left (0) and right (2) buttons count; motion (32), wheel (64) and the
  // middle button are dropped, and so is a position outside the 80 x 25 screen.
  int which = button & ~(4 | 8 | 16);  // shift, meta, control
  if (press && (which == 0 || which == 2) && x >= 1 && x <= 80 && y >= 1 && y <= 25) {
    event->mouse_button = which == 0 ? 0 : 1;
    event->col = x - 1;
    event->row = y - 1;
  }
  return static_cast<long>(used);
}

}  // namespace

InputEvent decode_input(const unsigned char* bytes, std::size_t n, std::size_t* used,
                        bool more_may_follow, bool terminal) {
  InputEvent event;
  *used = 0;
  if (n == 0) return event;
  if (terminal && n >= 2 && bytes[0] == 0x1B) {
    long taken = decode_mouse(bytes, n, more_may_follow, &event);
    if (taken >= 0) {
      *used = static_cast<std::size_t>(taken);
      return event;
    }
  }
  // Alt+letter with the meta bit set (a terminal that does not send Esc first), unless the byte
  // starts a UTF-8 character.
  if (terminal && bytes[0] >= 0xE1 && bytes[0] <= 0xFA && (n == 1 || (bytes[1] & 0xC0) != 0x80)) {
    *used = 1;
    event.key = kLetterScan[bytes[0] - 0xE1] << 8;
    return event;
  }
  event.key = decode_key(bytes, n, used, more_may_follow, terminal);
  return event;
}

int decode_key(const unsigned char* bytes, std::size_t n, std::size_t* used, bool more_may_follow,
               bool terminal) {
  *used = 0;
  if (n == 0) return 0;
  if (bytes[0] != 0x1B) {
    *used = 1;
    return plain_key(bytes[0]);
  }
  auto lone_esc = [&]() {
    if (more_may_follow) return 0;
    *used = 1;
    return KEY_ESC;
  };
  if (n == 1) return lone_esc();

  unsigned char intro = bytes[1];
  if (!terminal && intro != '[' && intro != 'O') {
    *used = 1;
    return KEY_ESC;
  }
  if (intro >= 'a' && intro <= 'z') {
    *used = 2;
    return kLetterScan[intro - 'a'] << 8;
  }
  if (intro >= 'A' && intro <= 'Z' && intro != 'O') {
    *used = 2;
    return kLetterScan[intro - 'A'] << 8;
  }
  if (intro != '[' && intro != 'O') {
    *used = 1;
    return KEY_ESC;
  }

  // Linux console function keys: ESC [ [ A..E.
  if (intro == '[' && n >= 3 && bytes[2] == '[') {
    if (n < 4) return lone_esc();
    *used = 4;
    unsigned char c = bytes[3];
    return (c >= 'A' && c <= 'E') ? KEY_F1 + ((c - 'A') << 8) : 0;
  }

  // Parameters (digits and ';'), then one final byte.
  std::size_t i = 2;
  int first_number = -1;
  int number = 0;
  bool in_first = true;
  while (i < n && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) {
    if (bytes[i] == ';') {
      if (in_first) first_number = number;
      in_first = false;
    } else if (in_first) {
      number = number * 10 + (bytes[i] - '0');
      if (number > 999) number = 999;
    }
    ++i;
  }
  if (i >= n) return lone_esc();
  if (in_first && i > 2) first_number = number;
  unsigned char final = bytes[i];
  *used = i + 1;
  if (final == '~') return tilde_key(first_number);
  return final_key(final);
}

}  // namespace zor
