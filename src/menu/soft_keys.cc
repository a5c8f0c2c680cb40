// The soft-key bar on rows 23 and 24 and its 19 label sets.
#include <algorithm>
#include <cstring>
#include <string>

#include "menu/screen.h"

namespace zor {

// Builds and paints the soft-key bar: a set number and g_soft_key_state select up to eight
// two-line labels, which are centred over freshly painted boxes. Labels are worked out when a set
// is shown, so a screen fills in g_soft_key_state first and shows the set again after changing it.
// The box attribute and the number of the set on show are kept between calls; the number can also
// be recorded without drawing.
SoftKeyState g_soft_key_state;

namespace {

// Each box is 8 cells wide with its digit in the cell just left of it: key 2 has its digit at
// column 10 and its box at 11 to 18.
constexpr std::array<int, 8> kBoxColumn{2, 11, 22, 31, 42, 51, 62, 71};
constexpr std::array<int, 8> kDigitColumn{1, 10, 21, 30, 41, 50, 61, 70};
constexpr int kBoxWidth = 8;

uint8_t g_box_attr = ATTR_SOFT_KEY_BOX;
// -1 until a set is first shown or recorded.
int g_shown_set = -1;

// A later call for the same key replaces both lines, so the order of calls decides which label
// wins.
void put(SoftKeyLabels& l, int key, const char* top, const char* bottom) {
  l[static_cast<std::size_t>(key - 1)] = SoftKeyLabel{top, bottom};
}

// Set 1, the text field's keys, which sets 0, 9, 10 and 2 end with.
void text_field_keys(SoftKeyLabels& l, const SoftKeyState& s) {
  put(l, 3, "NEXT", "FIELD");
  put(l, 4, "PREV", "FIELD");
  put(l, 5, "START", nullptr);
  if (s.define_type) put(l, 6, "DEFINE", "ZOR TYPE");
  put(l, 7, "DEFAULT", "VALUE");
  put(l, 8, "MAIN", "MENU");
}

void block_step_keys(SoftKeyLabels& l, const SoftKeyState& s) {
  if (!s.last_block) put(l, 5, "NEXT", "BLOCK");
  if (!s.first_block) put(l, 6, "PREV", "BLOCK");
  put(l, 8, "HEX DUMP", "MENU");
}

// One label line centred in its box, cut to 8 characters.
void put_label_line(int row, int box, const char* text) {
  if (!text) return;
  std::size_t len = std::min<std::size_t>(std::strlen(text), kBoxWidth);
  // An odd spare cell goes to the right: "FIELD" in the box at column 2 leaves 3 cells, 3 / 2 = 1,
  // so it starts at column 3.
  int start = box + (kBoxWidth - static_cast<int>(len)) / 2;
  put_chars(row, start, std::string_view(text, len));
}

}  // namespace

SoftKeyLabels soft_key_labels(int set, const SoftKeyState& s) {
  SoftKeyLabels l{};
  switch (set) {
    case 0:
    case 9:
      put(l, 1, "NEXT", "CHOICE");
      put(l, 2, "PREV", "CHOICE");
      [[fallthrough]];
    case 10:
      // Goes in before the shared keys, so DEFINE ZOR TYPE replaces it when both flags are set.
      if (s.drive_search) put(l, 6, "CONFIG", "EXT DRIV");
      [[fallthrough]];
    case 1:
      text_field_keys(l, s);
      break;
    case 2:
      put(l, 6, "LIST DIR", "or DISK");
      text_field_keys(l, s);
      break;
    case 3:
      put(l, 4, "SAME", "DISK");
      put(l, 6, "NEW", "DISK");
      put(l, 8, "RETURN", "TO MENU");
      break;
    case 4:
      put(l, 4, "SELECT", nullptr);
      put(l, 8, "RETURN", "TO MENU");
      break;
    case 5:
      put(l, 4, "EDIT", "BLOCK");
      block_step_keys(l, s);
      break;
    case 6:
      put(l, 1, "WRITE", "CHANGES");
      put(l, 4, "UNDO", "CHANGES");
      block_step_keys(l, s);
      break;
    case 7:
      put(l, 1, "OK to", "UPDATE");
      put(l, 8, "DON'T", "WRITE");
      break;
    case 8:
      put(l, 1, "RETRY", nullptr);
      put(l, 8, "ZORINIT", "MENU");
      break;
    case 11:
    case 12:
    case 13:
      if (set == 13) put(l, 5, "START", "FORMAT");
      if (set == 12) {
        put(l, 8, nullptr, "CONTINUE");
      } else {
        put(l, 8, "STOP", "FORMAT");
      }
      break;
    case 14:
      put(l, 5, nullptr, "MORE");
      put(l, 8, "ZOR CAT", "MENU");
      break;
    case 15:
      put(l, 8, nullptr, "CONTINUE");
      break;
    case 16:
      put(l, 4, nullptr, "YES");
      // The leading blank counts in the centring, so the N lands one column right of the Y in YES.
      put(l, 5, nullptr, " NO");
      break;
    case 17:
      put(l, 8, "STOP", "UTILITY");
      break;
    case 18:
      put(l, 5, "EXECUTE", "DOS CMD");
      put(l, 8, "CANCEL", "DOS CMD");
      break;
    default:
      break;
  }
  return l;
}

int soft_key_box_column(int n) { return kBoxColumn[static_cast<std::size_t>(n - 1)]; }

void set_soft_key_box_attribute(uint8_t attr) { g_box_attr = attr; }

void paint_soft_key_bar() {
  for (int row = 23; row <= 24; ++row) {
    // Zero lines clears the whole row, wiping old labels before the boxes are coloured.
    bios_scroll_up(row, 0, row, kVideoCols - 1, 0, ATTR_SOFT_KEY_BAR);
    for (int box : kBoxColumn)
      for (int c = box; c < box + kBoxWidth; ++c) g_video[row][c].attr = g_box_attr;
  }
  for (std::size_t i = 0; i < kDigitColumn.size(); ++i)
    g_video[23][kDigitColumn[i]].ch = static_cast<uint8_t>('1' + i);
}

void show_soft_keys(int set) {
  // Hidden while the cells under the pointer are rewritten.
  mouse_hide();
  paint_soft_key_bar();
  SoftKeyLabels labels = soft_key_labels(set, g_soft_key_state);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    put_label_line(23, kBoxColumn[i], labels[i].top);
    put_label_line(24, kBoxColumn[i], labels[i].bottom);
  }
  g_shown_set = set;
  if (menu_mouse_present()) mouse_show();
}

int shown_soft_key_set() { return g_shown_set; }

void set_shown_soft_key_set(int set) { g_shown_set = set; }

// Leaves the recorded set number unchanged.
void clear_soft_keys(uint8_t attr) { bios_scroll_up(23, 0, 24, kVideoCols - 1, 0, attr); }

}  // namespace zor
