// The initialisation screen: its fields and keys, the warning, the run and its result.
#include "menu/zorinit_screen.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/run_options.h"
#include "menu/menu.h"
#include "menu/menu_console.h"
#include "menu/screen.h"
#include "platform/video.h"
#include "volume/drive_driver.h"
#include "volume/drive_table.h"

namespace zor {

namespace {

constexpr int kFields = 6;
constexpr int kLabelField = 5;
constexpr int kValueCol = 26;
constexpr int kRunRow = 21;
constexpr int kProgressCol = 24;
constexpr char kDefaultLabel[6] = {'Q', 'V', 'Z', 'O', 'R', ' '};

constexpr std::array<const char*, kFields> kLabels{
    "         ZOR drive name:", "              Disk type:", "            Sector size:",
    "             Interleave:", "         Directory size:", "           Volume label:",
};
constexpr std::array<const char*, kFields> kHelps{
    "Flexible disk drive in which disk will be initialized.",
    "Disk type to be initialized.",
    "Number of bytes per sector -- larger sector size increases disk capacity.",
    "Disk interleave factor -- leave at default if optimum interleave not known.",
    "Number of files that can be listed in ZOR directory.",
    "Up to six alphanumeric characters starting with alpha, no embedded blanks.",
};
// The value areas' widths, for the mouse rule of forms.
constexpr std::array<int, kFields> kValueWidths{8, 21, 43, 2, 10, 6};

int wrap(int value, int low, int high) {
  if (value > high) return low;
  if (value < low) return high;
  return value;
}

// A new disk type puts the sector size, interleave, capacity and directory size to its defaults.
void take_disk_type(InitParameters* p, int type) {
  p->disk_type = type;
  p->size_code = 1;
  p->interleave = 2;
  p->capacity_kb = init_capacity_kb(type, 1);
  p->directory_entries = init_default_directory(type);
}

int interleave_limit(const InitParameters& p) {
  return init_sectors_per_track(p.disk_type, p.size_code) - 1;
}

std::string value_text(const InitParameters& p, int field) {
  char text[64];
  switch (field) {
    case 0:
      return drive_field_text(p.drive);
    case 1:
      return disk_type_name(p.disk_type);
    case 2:
      std::snprintf(text, sizeof text, "%s  (disk capacity = %5d %s", sector_size_name(p.size_code),
                    p.capacity_kb, "KB)   ");
      return text;
    case 3:
      std::snprintf(text, sizeof text, "%2d", p.interleave);
      return text;
    case 4:
      std::snprintf(text, sizeof text, "%4d files", p.directory_entries);
      return text;
    default:
      return std::string(p.label, sizeof p.label);
  }
}

// Field `field`, active (with its help unless `help` is false) or not.
void draw_init_field(const InitParameters& p, int field, bool active, bool help = true) {
  put_text(5 + field, 1, attr_normal(), kLabels[static_cast<std::size_t>(field)]);
  put_text(5 + field, kValueCol, active ? attr_highlight() : ATTR_INACTIVE_VALUE,
           value_text(p, field));
  if (!active || !help) return;
  show_form_help(kHelps[static_cast<std::size_t>(field)]);
}

void show_init_soft_keys(const InitParameters& p, int field) {
  g_soft_key_state = SoftKeyState{};
  g_soft_key_state.drive_search = field == 0 && is_pc_drive(p.drive);
  show_soft_keys(field == kLabelField ? 10 : 9);
}

void draw_init_screen(const InitParameters& p, int active) {
  draw_frame(kZorinitItem);
  for (int f = 0; f < kFields; ++f) draw_init_field(p, f, f == active);
  draw_form_end(kFields);
  g_mouse_screen = MouseScreen{};
  g_mouse_screen.kind = MOUSE_FORM;
  g_mouse_screen.field_widths = kValueWidths;
  show_init_soft_keys(p, active);
  park_cursor();
}

bool label_blank(const InitParameters& p) {
  for (char c : p.label)
    if (c != ' ') return false;
  return true;
}

// Edits the label from `first_key` (0: the cursor goes into it first) and returns the key that
// ended the edit. A default label is blanked before a typed first character; a blank one gets
// the default back.
int edit_label(InitParameters* p, int first_key) {
  if (first_key != 0 && std::memcmp(p->label, kDefaultLabel, sizeof p->label) == 0)
    std::memset(p->label, ' ', sizeof p->label);
  EditField field{5 + kLabelField, kValueCol,   p->label,    static_cast<int>(sizeof p->label),
                  attr_normal(),   FILTER_NAME, -kLabelField};
  int key = edit_line(first_key, field);
  if (key == KEY_F7 || label_blank(*p)) std::memcpy(p->label, kDefaultLabel, sizeof p->label);
  return key;
}

// The label as the command line would take it: trailing blanks dropped, the rest a valid label.
bool label_valid(const InitParameters& p) {
  std::string text = trim_trailing_blanks(std::string_view(p.label, sizeof p.label));
  return !text.empty() && init_label_acceptable(text);
}

// --- The run ---------------------------------------------------------------------------------

constexpr const char* kWarning = "Warning: formatting will erase all data from the disk in drive";
constexpr const char* kInsert =
    "Insert a disk in drive -- press [F5] to start or press [F8] to abort.";

void show_at_progress(int offset, const char* text) {
  put_text(kRunRow, kProgressCol + (offset < 0 ? 0 : offset), attr_normal(), text);
  park_cursor();
  video_flush();
}

void show_creating() { show_at_progress(0, "Creating ZOR directory structure..."); }

const FormatDialogue kMenuDialogue{format_abort_requested, show_at_progress, show_creating};

// The summary on rows 8 to 11 from column 0.
void show_summary(const InitParameters& p) {
  std::vector<std::string> lines = init_summary_lines(p);
  for (int row = 8; row < 12; ++row) blank_to_row_end(row, 0);
  for (std::size_t i = 0; i < lines.size() && i < 4; ++i)
    put_text(8 + static_cast<int>(i), 0, attr_normal(), lines[i]);
}

// The warning, until F5 (true) or Esc or F8 (false).
bool warned_and_started(const InitParameters& p) {
  poll_abort();
  show_soft_keys(13);
  blank_to_row_end(20, 1);
  blank_to_row_end(21, 1);
  // The drive as its field shows it, with the blank before it that the bare name lacks.
  std::string drive = trim_trailing_blanks(drive_field_text(p.drive));
  put_text(20, 1, ATTR_ERROR, kWarning + drive);
  put_text(21, 1, attr_normal(), kInsert);
  show_summary(p);
  place_pointer(kPointerF5[0], kPointerF5[1]);
  for (;;) {
    int key = read_key();
    if (key == KEY_F5) return true;
    if (key == KEY_ESC || key == KEY_F8 || terminal_gone(key)) {
      blank_to_row_end(20, 1);
      blank_to_row_end(21, 1);
      return false;
    }
  }
}

// One format run with its progress on row 21; the result's message takes its place.
void format_once(const InitParameters& p) {
  blank_to_row_end(20, 1);
  blank_to_row_end(21, 1);
  put_text(kRunRow, 1, kFormHelpAttribute, "   FORMATTING  DISK   ");
  g_abort = ABORT_NONE;  // F5 starts a new run: a run stopped before does not stop this one
  poll_abort();
  show_soft_keys(11);
  mouse_show();
  if (is_pc_drive(p.drive)) show_summary(p);
  video_flush();
  int track = 0;
  int result = run_init_format(p, kMenuDialogue, &track);
  blank_to_row_end(kRunRow, 0);
  put_text(
      kRunRow, 1, kFormHelpAttribute,
      result == FORMAT_OK ? "    Formatting completed    " : format_result_message(result, track));
  g_abort = ABORT_NONE;  // F8 stopped this run only; the result says so
}

// After a result: F1 (RETRY, or the next disk) true; F8 (ZORINIT MENU) false.
bool retry_wanted() {
  show_soft_keys(8);
  place_pointer(kPointerF8[0], kPointerF8[1]);
  for (;;) {
    int key = read_key();
    if (key == KEY_F1) return true;
    if (key == KEY_F8 || key == KEY_ESC || terminal_gone(key)) return false;
  }
}

int run_from_screen(const void* what) {
  return zorinit_menu_run(*static_cast<const InitParameters*>(what));
}

}  // namespace

int zorinit_menu_run(const InitParameters& p) {
  for (;;) {
    if (!warned_and_started(p)) return ERR_ABORTED;
    format_once(p);
    if (!retry_wanted()) return 0;
    draw_frame(kZorinitItem);
  }
}

void step_init_field(InitParameters* p, int field, int step, int drive_count) {
  switch (field) {
    case 0:
      p->drive = wrap(p->drive + step, 0, (drive_count > 0 ? drive_count : 1) - 1);
      if (!is_pc_drive(p->drive)) p->interleave = 1;
      break;
    case 1:
      take_disk_type(p, wrap(p->disk_type + step, 1, 4));
      break;
    case 2:
      if (p->disk_type >= 3) p->size_code = p->size_code == 1 ? 3 : 1;
      p->capacity_kb = init_capacity_kb(p->disk_type, p->size_code);
      // Fewer sectors per track: the interleave stays below them.
      if (p->interleave > interleave_limit(*p)) p->interleave = interleave_limit(*p);
      break;
    case 3:
      p->interleave = wrap(p->interleave + step, 1, interleave_limit(*p));
      break;
    case 4:
      p->directory_entries = wrap(p->directory_entries + 8 * step, 8, 1024);
      break;
    default:
      break;
  }
}

void restore_init_default(InitParameters* p, int field) {
  switch (field) {
    case 0:
      p->drive = 0;
      break;
    case 1:
      take_disk_type(p, 1);
      break;
    case 2:
      p->size_code = 1;
      p->capacity_kb = init_capacity_kb(p->disk_type, 1);
      break;
    case 3:
      p->interleave = is_pc_drive(p->drive) ? 2 : 1;
      break;
    case 4:
      p->directory_entries = init_default_directory(p->disk_type);
      break;
    default:
      std::memcpy(p->label, kDefaultLabel, sizeof p->label);
      break;
  }
}

void zorinit_screen(MenuSession& s) {
  static InitParameters p;
  p = init_parameter_defaults(true);
  p.drive = s.drive;
  if (!is_pc_drive(p.drive)) p.interleave = 1;
  int active = 0;
  draw_init_screen(p, active);
  int pending = 0;
  bool help = true;
  for (;;) {
    int key = pending;
    pending = 0;
    if (key == 0) {
      draw_init_field(p, active, true, help);
      help = true;
      show_init_soft_keys(p, active);
      park_cursor();
      key = read_key();
    }
    int next = active;
    bool label = active == kLabelField;
    if (key <= 0) {
      int d = -key;
      if (d >= kFields) continue;
      if (d != active)
        next = d;
      else if (!label)
        step_init_field(&p, active, g_mouse_button == 0 ? 1 : -1, s.drive_count);
    } else if (key == KEY_F1 || key == KEY_F2) {
      if (label)
        beep();
      else
        step_init_field(&p, active, key == KEY_F1 ? 1 : -1, s.drive_count);
    } else if (int moved = field_moved_to(key, active, kFields, true); moved >= 0) {
      next = moved;
    } else if (key == KEY_RIGHT) {
      if (label)
        pending = edit_label(&p, 0);
      else
        next = active + 1;
    } else if (key == KEY_F5) {
      if (!label_valid(p)) {
        beep();
        next = kLabelField;
      } else {
        InitParameters run = p;
        normalise_init_parameters(&run);
        start_screen_command(s, CMD_ZORINIT, run_from_screen, &run);
        draw_init_screen(p, active);
      }
    } else if (key == KEY_F6) {
      if (active == 0 && is_pc_drive(p.drive)) {
        search_external_drives(s);
        help = false;  // the search line stays until another key
      } else {
        beep();
      }
      continue;
    } else if (key == KEY_F7) {
      restore_init_default(&p, active);
      for (int f = 0; f < kFields; ++f) draw_init_field(p, f, f == active);
    } else if (key == KEY_F8 || terminal_gone(key)) {
      clear_screen(start_attribute());
      return;
    } else if (label && key < 0x100 && (std::isalpha(key) || key == '_')) {
      pending = edit_label(&p, key);
    } else {
      beep();
    }
    s.drive = p.drive;
    if (next != active) {
      draw_init_field(p, active, false);
      park_cursor();
      active = next;
    }
    // A step can change what other fields show (the disk type resets four of them).
    for (int f = 0; f < kFields; ++f)
      if (f != active) draw_init_field(p, f, false);
  }
}

}  // namespace zor
