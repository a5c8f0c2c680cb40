// The form engine: drawing fields, the key loop, the two pop-ups and the external drive search.
#include <array>
#include <cstdio>
#include <string>

#include "menu/form_options.h"
#include "menu/menu.h"
#include "menu/menu_console.h"
#include "menu/screen.h"
#include "volume/drive_driver.h"
#include "volume/drive_table.h"

namespace zor {

namespace {

// Draws a form of labelled fields and runs its key loop until F8 or the loss of the terminal ends
// it. run_form tracks the active field and acts on keys from the keyboard, from a pop-up or from
// `pending`, the key that closed an edit, so that one key can finish an edit and still act on the
// form. A negative key names a field: -3 is field 3. Values live in the MenuSession, while soft
// key, mouse and pop-up cell state is global. Both pop-ups save the cells beneath them in
// g_popup_cells, so they cannot be open together.
int field_row(int field) { return kFirstFieldRow + field; }

// Field 1 of the forms 0, 1, 2, 3 and 6 lists the disk (or the DOS directory) with F6.
bool offers_list(const MenuSession& s, int field) {
  return field == 1 && s.form != 4 && s.form != 5;
}

bool offers_user_type(MenuSession& s, int field) {
  return s.form == 1 && field_def(s, field).role == ROLE_CONVERSION &&
         s.field[static_cast<std::size_t>(field)].choice == kUserTypeConversion;
}

const char* help_of(MenuSession& s, int field) {
  return offers_user_type(s, field) ? kUserTypeHelp : field_def(s, field).help;
}

void show_field_soft_keys(MenuSession& s, int field) {
  const FieldDef& def = field_def(s, field);
  g_soft_key_state.drive_search = def.role == ROLE_DRIVE && is_pc_drive(s.drive);
  g_soft_key_state.define_type = offers_user_type(s, field);
  if (def.kind == FIELD_CHOICE)
    show_soft_keys(0);
  else
    show_soft_keys(offers_list(s, field) ? 2 : 1);
}

// Has static lifetime because g_mouse_screen keeps a span onto it after set_mouse_form returns; a
// local array would leave that span dangling.
std::array<int, kMaxFormFields> g_field_widths;

void set_mouse_form(const MenuSession& s) {
  int n = field_count(s);
  for (int f = 0; f < n; ++f) g_field_widths[static_cast<std::size_t>(f)] = field_def(s, f).width;
  // Reset as a whole first, so nothing set for an earlier screen carries over into the form.
  g_mouse_screen = MouseScreen{};
  g_mouse_screen.kind = MOUSE_FORM;
  g_mouse_screen.field_widths =
      std::span<const int>(g_field_widths.data(), static_cast<std::size_t>(n));
}

void draw_form(MenuSession& s, int active) {
  draw_frame(s.form);
  // Only the active field is drawn in mode 1, which also writes its help, so the help area ends up
  // with the text for that field.
  for (int f = 0; f < field_count(s); ++f) draw_field(s, f, f == active ? 1 : 0);
  draw_form_end(field_count(s));
  set_mouse_form(s);
  show_field_soft_keys(s, active);
  park_cursor();
}

// Edits a text buffer at (row, col) and returns the key that ended the edit; an emptied buffer
// (F7) gets `default_text` back.
int edit_text(int first_key, int row, int col, std::string& buffer, EditFilter filter, uint8_t attr,
              const std::string& default_text, std::optional<int> own_code) {
  // The editor works directly on the string's bytes and takes the string's size as the field
  // width, so the buffer must already be padded to full width.
  EditField edit{row, col, buffer.data(), static_cast<int>(buffer.size()), attr, filter, own_code};
  int key = edit_line(first_key, edit);
  if (key == KEY_F7) buffer = default_text;
  return key;
}

// The text field `field` edited from `first_key` on (0: the cursor moves into it first).
int edit_field(MenuSession& s, int field, int first_key) {
  const FieldDef& def = field_def(s, field);
  FieldValue& v = s.field[static_cast<std::size_t>(field)];
  // A character typed on an untouched field replaces the default. With first_key 0, or once the
  // field has been changed, the text is kept and edited.
  if (first_key != 0 && !v.changed) v.text.assign(v.text.size(), ' ');
  bool source_name = (s.form == 0 && def.role == ROLE_ZOR_NAME) ||
                     (s.form == 1 && (def.role == ROLE_DOS_DIR || def.role == ROLE_DOS_NAME));
  // Typing a new source name makes the old target name and list choice stale, so both are reset
  // before the edit starts.
  if (first_key != 0 && source_name) {
    int copy_as = form_field_index(s.form, ROLE_COPY_AS);
    set_field_text(s, copy_as, field_def(s, copy_as).default_text);
    s.list_pick = 0;
    draw_field(s, copy_as, 0);
  }
  v.changed = true;
  int key = edit_text(first_key, field_row(field), kValueColumn, v.text, def.filter, attr_normal(),
                      def.default_text, -field);
  set_field_text(s, field, v.text);
  keep_carried_values(s);
  return key;
}

// The first key of a pop-up value's edit: a character typed over the default replaces it.
int first_key(std::string& buffer, const std::string& default_text) {
  int key = read_key();
  // Blanks the buffer only when it holds the default followed by nothing but blanks: with default
  // "ABC", "ABC  " is cleared and "ABCD " is kept. Codes below 0x20 and function keys leave it
  // alone.
  if (key >= 0x20 && key < 0x80 && buffer.compare(0, default_text.size(), default_text) == 0 &&
      buffer.find_first_not_of(' ', default_text.size()) == std::string::npos)
    buffer.assign(buffer.size(), ' ');
  return key;
}

// The user-defined type pop-up. Returns the key that closed it.
int user_type_popup(MenuSession& s) {
  constexpr int kTop = 13, kLeft = 12, kValueCol = 45;
  g_soft_key_state.define_type = false;
  show_soft_keys(1);
  // The box has 2 rows and 40 columns inside; its border adds one on each side, hence 4 by 42.
  save_rect(kTop, kLeft, 4, 42, g_popup_cells);
  draw_box(kTop, kLeft, 2, 40, attr_popup());
  put_text(14, 13, attr_popup(), "    User-defined ZOR file type:");
  put_text(15, 13, attr_popup(), " Implementation specific field:");
  std::string* values[2] = {&s.user_type, &s.user_implementation};
  const char* defaults[2] = {kUserTypeDefault, kUserImplementationDefault};
  const char* helps[2] = {kUserTypeValueHelp, kUserImplementationHelp};
  int at = 0;
  for (;;) {
    // Both values are redrawn on each pass, since F7 and a failed check reset the two together.
    for (int i = 0; i < 2; ++i) put_text(14 + i, kValueCol, attr_popup(), *values[i]);
    show_form_help(helps[at]);
    int key = edit_text(first_key(*values[at], defaults[at]), 14 + at, kValueCol, *values[at],
                        FILTER_HEX, attr_popup(), defaults[at], std::nullopt);
    if (terminal_gone(key)) {
      restore_rect(kTop, kLeft, 4, 42, g_popup_cells);
      // Reported as F8, so that run_form ends as well; the values are not checked on this path.
      return KEY_F8;
    }
    bool forward = key == KEY_F3 || key == KEY_DOWN;
    bool back = key == KEY_F4 || key == KEY_UP;
    if (key == KEY_F7) {
      s.user_type = kUserTypeDefault;
      s.user_implementation = kUserImplementationDefault;
      continue;
    }
    // Moving forward from the second value or back from the first does not match here and goes on
    // to close the pop-up.
    if ((forward && at == 0) || (back && at == 1)) {
      at = 1 - at;
      continue;
    }
    // Negative codes name fields of the form underneath, which cannot be reached until the pop-up
    // is closed.
    if (key < 0) {
      beep();
      continue;
    }
    // The closing key is returned and becomes the pending key of run_form, so F5 closes the pop-up
    // and starts the command in one stroke.
    bool closes =
        forward || back || key == KEY_F5 || key == KEY_F8 || key == 0 || (key > 0 && key < 0x100);
    if (!closes) continue;
    // With invalid values the closing key is dropped: both defaults come back and editing starts
    // again at the first value.
    if (!user_type_values_valid(s.user_type, s.user_implementation)) {
      beep();
      s.user_type = kUserTypeDefault;
      s.user_implementation = kUserImplementationDefault;
      at = 0;
      continue;
    }
    restore_rect(kTop, kLeft, 4, 42, g_popup_cells);
    return key;
  }
}

// The output file name pop-up, while the device field shows "File". Returns the key that ended
// it.
int output_file_popup(MenuSession& s) {
  int n = field_count(s);
  int top = n + 5;
  std::string fallback = kOutputFileDefault;
  // Padded to the field width because edit_text assigns this text to the buffer after F7, and the
  // buffer's size sets the width of the next edit.
  fallback.resize(s.output_file.size(), ' ');
  save_rect(top, 6, 3, 70, g_popup_cells);
  draw_box(top, 6, 1, 68, attr_popup());
  put_text(top + 1, 7, attr_popup(), "Output file name:");
  show_form_help(
      "Enter the pathname of the file to redirect output to. If the named file exists\n"
      "output will be appended to the end of the file.");
  int key = 0;
  // F7 restores the default and goes round again to show it; other keys end the pop-up after one
  // edit.
  do {
    // The name on show before each edit: after F7 (or Esc) that is the default again.
    put_text(top + 1, 25, reverse_attr(attr_popup()), s.output_file);
    bios_set_cursor(top + 1, 25);
    key = edit_text(first_key(s.output_file, fallback), top + 1, 25, s.output_file, FILTER_DOS_DIR,
                    attr_popup(), fallback, std::nullopt);
  } while (key == KEY_F7 && !terminal_gone(key));
  restore_rect(top, 6, 3, 70, g_popup_cells);
  return key;
}

}  // namespace

void draw_field(MenuSession& s, int field, int mode) {
  const FieldDef& def = field_def(s, field);
  int row = field_row(field);
  put_text(row, 1, attr_normal(), def.label);
  put_text(row, kValueColumn, mode == 0 ? ATTR_INACTIVE_VALUE : attr_highlight(),
           field_text(s, field));
  if (mode == 1) show_form_help(help_of(s, field));
}

void show_form_help(const char* help) {
  // All three help rows are cleared first, so a shorter text leaves nothing of the one before it.
  for (int row = kFormHelpTop; row < kFormHelpTop + 3; ++row) blank_to_row_end(row, 0);
  put_text(kFormHelpTop, 1, kFormHelpAttribute, help);
}

int field_moved_to(int key, int active, int fields, bool enter_moves) {
  if (key == KEY_F3 || key == KEY_DOWN || (key == KEY_ENTER && enter_moves))
    return (active + 1) % fields;
  // Adding `fields` before subtracting keeps the remainder from going negative: from field 0 of 5,
  // (0 + 5 - 1) % 5 gives 4. Right is not handled here because run_form also uses it to enter a
  // text.
  if (key == KEY_F4 || key == KEY_UP || key == KEY_LEFT) return (active + fields - 1) % fields;
  return -1;
}

void draw_form_end(int fields) {
  constexpr char kDoubleLine = '\xCD';
  put_chars(kFirstFieldRow + fields, 0, std::string(kVideoCols, kDoubleLine));
}

void search_external_drives(MenuSession& s) {
  blank_to_row_end(20, 1);
  blank_to_row_end(21, 1);
  uint8_t attr = static_cast<uint8_t>(attr_normal() | ATTR_BLINK);
  constexpr const char* kSearching = "Searching for external disk drives .... ";
  put_text(20, 1, attr, kSearching);
  // Puts the message on the screen before the scan, which may take a while.
  video_flush();
  const DriveDriver& external = family_driver(DRIVE_EXTERNAL);
  int found = external.scan(external.self);
  // Counted afresh from the PC drives, so a repeated search does not add the same units twice. A
  // negative scan result counts as no drive.
  s.drive_count = pc_drive_count() + (found > 0 ? found : 0);
  char tail[40];
  if (found > 0)
    std::snprintf(tail, sizeof tail, " %d drive units found.", found);
  else
    std::snprintf(tail, sizeof tail, " no drive found.");
  put_text(20, 1 + static_cast<int>(std::string(kSearching).size()), attr, tail);
}

void run_form(MenuSession& s, int form) {
  open_form(s, form);
  int active = 0;
  draw_form(s, active);
  int pending = 0;
  for (;;) {
    const FieldDef& def = field_def(s, active);
    FieldValue& value = s.field[static_cast<std::size_t>(active)];
    bool text = def.kind == FIELD_TEXT;
    int key = pending;
    pending = 0;
    if (key == 0) {
      draw_field(s, active, 1);
      show_field_soft_keys(s, active);
      // A visible cursor marks a text that can be entered with Right; typing on an unchanged one
      // would replace it.
      if (text && value.changed)
        bios_set_cursor(field_row(active), kValueColumn);
      else
        park_cursor();
      // While the device field shows "File", the pop-up takes the place of the key read, and the
      // key that closes it acts on the form: Down goes on to the next field.
      key = def.role == ROLE_DEVICE && value.choice == DEVICE_FILE ? output_file_popup(s)
                                                                   : read_key();
    }
    int next = active;
    int n = field_count(s);
    if (key <= 0) {
      // Key -3 gives field 3, and numbers past the last field are ignored. Choosing another field
      // moves there; choosing the active choice field again steps its value, forward with mouse
      // button 0 and backward otherwise.
      int d = -key;
      if (d >= n) continue;
      if (d != active || text)
        next = d;
      else
        step_choice(s, active, g_mouse_button == 0 ? 1 : -1);
    } else if (key == KEY_F1 || key == KEY_F2) {
      if (text)
        beep();
      else
        step_choice(s, active, key == KEY_F1 ? 1 : -1);
    } else if (int moved = field_moved_to(key, active, n, !text); moved >= 0) {
      next = moved;
    } else if (key == KEY_RIGHT) {
      // Enters a changed text with its contents kept, as 0 is passed for the first key. On other
      // fields Right moves on, like Down.
      if (text && value.changed)
        pending = edit_field(s, active, 0);
      else
        next = (active + 1) % n;
    } else if (key == KEY_F5) {
      start_command(s);
      // The command may have drawn over the form, so all of it is drawn again.
      draw_form(s, active);
    } else if (key == KEY_F6) {
      if (def.role == ROLE_DRIVE && is_pc_drive(s.drive)) {
        search_external_drives(s);
        continue;  // the search line stays until the help is drawn again
      }
      if (offers_list(s, active)) {
        g_menu_screens.list_picker(s);
        draw_form(s, active);
      } else if (offers_user_type(s, active)) {
        pending = user_type_popup(s);
      } else {
        beep();
      }
    } else if (key == KEY_F7) {
      restore_default(s, active);
      // Redraws every field, not just the active one, so that whatever else restore_default
      // changed is shown too.
      for (int f = 0; f < n; ++f) draw_field(s, f, f == active ? 1 : 0);
    } else if (key == KEY_F8 || terminal_gone(key)) {
      return;  // F8, or the terminal has gone
    } else if (key < 0x100 && !text) {
      beep();
    } else if (text && (key < 0x100 || key == KEY_END || key == KEY_INSERT || key == KEY_DELETE)) {
      // The filter decides first: an allowed character opens the edit and is its first input. A
      // refused Enter moves to the next field, and other refused characters beep.
      if (key < 0x100 && !filter_allows(def.filter, key)) {
        if (key == KEY_ENTER)
          next = (active + 1) % n;
        else
          beep();
      } else {
        pending = edit_field(s, active, key);
      }
    } else {
      beep();
    }
    // Only the field being left is redrawn. After a move no key is pending, so the next pass draws
    // the new field as active.
    if (next != active) {
      draw_field(s, active, 0);
      park_cursor();
      active = next;
    }
  }
}

}  // namespace zor
