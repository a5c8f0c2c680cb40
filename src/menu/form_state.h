// The values of the menu's forms while the menu runs: the fields of the open form, what carries
// over from one form to the next, and the field rules that do not touch the screen (defaults,
// F7, stepping a choice, what a field shows).
#pragma once

#include <array>
#include <string>

#include "menu/form_tables.h"

namespace zor {

struct FieldValue {
  std::string text;      // text fields: the blank-padded buffer, the field's width long
  int choice = 0;        // choice fields: the entry on show
  bool changed = false;  // text fields: the text differs from the default
};

// The output file name a session starts with, and that F7 in its pop-up puts back.
inline constexpr const char* kOutputFileDefault = "zortool.out";

// The menu's form values. One record lives while the menu runs.
struct MenuSession {
  int form = 0;
  std::array<FieldValue, kMaxFormFields> field;

  // Carried from form to form.
  int drive = 0;        // drive index
  std::string dos_dir;  // the DOS directory buffer (50 characters)
  int show_deleted = 0;

  int drive_count = 1;  // the drive list: PC drives, then the external drives found
  bool device_available[DEVICE_COUNT] = {true, false, false, false, false, false, true};
  std::string output_file;                   // the output file name pop-up's buffer (50 characters)
  std::string user_type = kUserTypeDefault;  // stays until the menu ends
  std::string user_implementation = kUserImplementationDefault;
  int list_pick = 0;        // picked list index + 1, or 0
  bool list_stale = true;   // the list picker reads the disk or directory again
  std::string picked_name;  // the name that list pick took into the form
};

const FieldDef& field_def(const MenuSession& s, int field);
int field_count(const MenuSession& s);

// A menu session at its start: DOS directory and output file name at their defaults, drive 0.
void start_session(MenuSession& s);

// Opens `form`: every field at its default, except the drive, the DOS directory and "Show deleted
// files", which carry over.
void open_form(MenuSession& s, int form);

// After a field changed: the carried values take it over.
void keep_carried_values(MenuSession& s);

// F7 on `field`.
void restore_default(MenuSession& s, int field);

// F1 (+1) or F2 (-1) on a choice field. Returns true when the field is the device field and
// "File" became the choice (the output file name pop-up opens).
bool step_choice(MenuSession& s, int field, int step);

// The text a field shows: the drive's name, the device, the entry of a choice, or the buffer.
// Applies the display rules (the "Copy as:" field goes back to its default while the name it
// would copy is the whole disk or directory).
std::string field_text(MenuSession& s, int field);

// A text field's buffer without its blanks.
std::string without_blanks(const std::string& text);
// Whether a text field holds its default.
bool at_default(const MenuSession& s, int field);
// Sets a text field's buffer (padded or cut to its width) and its changed flag.
void set_field_text(MenuSession& s, int field, const std::string& text);

// The drive's name as a drive field shows it: " A:     ", " EXP1:  ".
std::string drive_field_text(int drive);

// The "Copy as:" name derived again from the picked name, under the name conversion chosen.
void derive_copy_as(MenuSession& s);

}  // namespace zor
