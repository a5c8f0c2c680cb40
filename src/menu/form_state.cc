// The form values and the field rules that need no screen.
#include "menu/form_state.h"

#include "volume/drive_table.h"
#include "volume/names.h"

namespace zor {

namespace {

// Keeps the form values consistent while forms are opened, fields stepped or restored, and texts
// shown. Field lookups go through s.form, so it must be set before any of them, and start_session
// comes before the first open_form. Texts are stored through set_field_text, which holds them at
// the field's width so that a plain comparison tells whether they are at their default. The drive,
// DOS directory and "Show deleted files" live both in the session and in the fields or their
// display, and a picked name drives "Copy as:" through list_pick.
constexpr int kOutputFileWidth = 50;

// Cuts and then pads, so the result is exactly width characters: "AB" at width 4 becomes "AB" and
// two blanks.
std::string padded(const std::string& text, int width) {
  std::string out = text.substr(0, static_cast<std::size_t>(width));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

bool is_form(const MenuSession& s, int form) { return s.form == form; }

// The copy forms' name fields: typing into them or restoring them puts "Copy as:" back.
bool is_copy_source_name(const MenuSession& s, int field) {
  FieldRole role = field_def(s, field).role;
  return (is_form(s, 0) && role == ROLE_ZOR_NAME) || (is_form(s, 1) && role == ROLE_DOS_NAME);
}

int copy_as_field(const MenuSession& s) {
  return s.form <= 1 ? form_field_index(s.form, ROLE_COPY_AS) : -1;
}

void reset_copy_as(MenuSession& s) {
  int f = copy_as_field(s);
  if (f < 0) return;
  set_field_text(s, f, field_def(s, f).default_text);
  // Without a pick, derive_copy_as does nothing, so the old picked name cannot come back into the
  // field.
  s.list_pick = 0;
}

// Resets the carried copies as well as the field, which is why open_form has to save them first.
void set_default(MenuSession& s, int field) {
  const FieldDef& def = field_def(s, field);
  FieldValue& v = s.field[static_cast<std::size_t>(field)];
  v.choice = 0;
  if (def.kind == FIELD_TEXT) set_field_text(s, field, def.default_text);
  if (def.role == ROLE_DRIVE) s.drive = 0;
  if (def.role == ROLE_SHOW_DELETED) s.show_deleted = 0;
  // Must come after set_field_text, so that the carried directory is the restored text.
  if (def.role == ROLE_DOS_DIR) s.dos_dir = v.text;
}

}  // namespace

const FieldDef& field_def(const MenuSession& s, int field) {
  return form_def(s.form).fields[static_cast<std::size_t>(field)];
}

int field_count(const MenuSession& s) { return static_cast<int>(form_def(s.form).fields.size()); }

std::string without_blanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

std::string drive_field_text(int drive) {
  return padded(std::string(" ") + drive_display_name(drive), kDriveWidth);
}

void set_field_text(MenuSession& s, int field, const std::string& text) {
  const FieldDef& def = field_def(s, field);
  FieldValue& v = s.field[static_cast<std::size_t>(field)];
  v.text = padded(text, def.width);
  v.changed = def.default_text && v.text != def.default_text;
}

bool at_default(const MenuSession& s, int field) {
  const FieldDef& def = field_def(s, field);
  // Choice fields have no default text and count as at their default. The null test also keeps the
  // string from being compared with a null pointer.
  return !def.default_text || s.field[static_cast<std::size_t>(field)].text == def.default_text;
}

void start_session(MenuSession& s) {
  // This also puts drive_count and device_available back to their initial values, so the drives
  // and devices found have to be filled in afterwards.
  s = MenuSession{};
  s.dos_dir =
      form_def(0).fields[static_cast<std::size_t>(form_field_index(0, ROLE_DOS_DIR))].default_text;
  s.output_file = padded(kOutputFileDefault, kOutputFileWidth);
}

void open_form(MenuSession& s, int form) {
  s.form = form;
  int drive = s.drive;
  int show_deleted = s.show_deleted;
  std::string dos_dir = s.dos_dir;
  // Overwrites s.drive, s.show_deleted and s.dos_dir where the form has such fields. The saved
  // values go back next, and then into the new form's fields.
  for (int f = 0; f < field_count(s); ++f) set_default(s, f);
  s.drive = drive;
  s.show_deleted = show_deleted;
  s.dos_dir = dos_dir;
  for (int f = 0; f < field_count(s); ++f) {
    FieldRole role = field_def(s, f).role;
    if (role == ROLE_DOS_DIR) set_field_text(s, f, dos_dir);
    if (role == ROLE_SHOW_DELETED) s.field[static_cast<std::size_t>(f)].choice = show_deleted;
    if (role == ROLE_DEVICE) s.field[static_cast<std::size_t>(f)].choice = DEVICE_CRT;
  }
}

// The drive needs no copying here, because its field has no value of its own and s.drive is what
// it shows.
void keep_carried_values(MenuSession& s) {
  for (int f = 0; f < field_count(s); ++f) {
    const FieldValue& v = s.field[static_cast<std::size_t>(f)];
    FieldRole role = field_def(s, f).role;
    if (role == ROLE_DOS_DIR) s.dos_dir = v.text;
    if (role == ROLE_SHOW_DELETED) s.show_deleted = v.choice;
  }
}

void derive_copy_as(MenuSession& s) {
  int f = copy_as_field(s);
  // No pick means the name was typed or left alone, and "Copy as:" stays as it is.
  if (f < 0 || s.list_pick == 0) return;
  int conversion = form_field_index(s.form, ROLE_NAME_CONVERSION);
  bool keep_extension = s.field[static_cast<std::size_t>(conversion)].choice == 0;
  std::string name = s.form == 0 ? make_dos_name(s.picked_name, 0, keep_extension)
                                 : dos_to_zor_name(s.picked_name, 0, keep_extension);
  set_field_text(s, f, without_blanks(name));
}

void restore_default(MenuSession& s, int field) {
  const FieldDef& def = field_def(s, field);
  // Comes first, because derive_copy_as reads the name conversion just reset. With a pick in
  // force, "Copy as:" then ends as the derived name and not as its default text.
  set_default(s, field);
  if (is_copy_source_name(s, field)) reset_copy_as(s);
  if ((def.role == ROLE_COPY_AS || def.role == ROLE_NAME_CONVERSION) && s.form <= 1)
    derive_copy_as(s);
  // In the catalog form F7 on the name or on "Show deleted files" also puts the screen back as
  // the output device.
  if (s.form == 2 && (def.role == ROLE_ZOR_NAME || def.role == ROLE_SHOW_DELETED))
    s.field[static_cast<std::size_t>(form_field_index(2, ROLE_DEVICE))].choice = DEVICE_CRT;
}

bool step_choice(MenuSession& s, int field, int step) {
  const FieldDef& def = field_def(s, field);
  FieldValue& v = s.field[static_cast<std::size_t>(field)];
  switch (def.role) {
    case ROLE_DRIVE:
      // Adding the count keeps a step of -1 from going negative: drive 0 of 3 gives (0 - 1 + 3) %
      // 3 = 2.
      s.drive = (s.drive + step + s.drive_count) % s.drive_count;
      return false;
    case ROLE_DEVICE:
      // The next available device; the screen and "File" always are.
      do {
        // With only the screen and "File" available, +1 from CRT passes the printers and ports and
        // stops at "File". The loop ends only if at least one device is available.
        v.choice = (v.choice + step + DEVICE_COUNT) % DEVICE_COUNT;
      } while (!s.device_available[v.choice]);
      return v.choice == DEVICE_FILE;
    default: {
      // A text field has no choices, so n would be 0 and the remainder undefined. Call this for
      // choice fields only.
      int n = static_cast<int>(def.choices.size());
      v.choice = (v.choice + step + n) % n;
      if (def.role == ROLE_SHOW_DELETED) s.show_deleted = v.choice;
      if (def.role == ROLE_NAME_CONVERSION) derive_copy_as(s);
      return false;
    }
  }
}

std::string field_text(MenuSession& s, int field) {
  const FieldDef& def = field_def(s, field);
  FieldValue& v = s.field[static_cast<std::size_t>(field)];
  switch (def.role) {
    case ROLE_DRIVE:
      return drive_field_text(s.drive);
    case ROLE_DEVICE:
      return kDeviceChoices[v.choice];
    case ROLE_COPY_AS: {
      int source = form_field_index(s.form, s.form == 0 ? ROLE_ZOR_NAME : ROLE_DOS_NAME);
      // Writes to the session while showing it, hence the non-const parameter. v refers to the
      // same field, so the text returned is the reset one.
      if (at_default(s, source)) set_field_text(s, field, def.default_text);
      return v.text;
    }
    default:
      return def.kind == FIELD_TEXT ? v.text : def.choices[static_cast<std::size_t>(v.choice)];
  }
}

}  // namespace zor
