// F6 on a form's name field: the list picker, and the picked name taken into the form.
#include <cstring>

#include "menu/list_picker.h"
#include "menu/menu.h"
#include "menu/screen.h"

namespace zor {

namespace {

constexpr int kDosToZorForm = 1;
constexpr int kNameField = 1;

}  // namespace

void menu_list_picker(MenuSession& s) {
  if (s.list_stale) mark_list_stale();
  ListRequest request;
  request.dos = s.form == kDosToZorForm;
  request.drive = s.drive;
  request.dos_directory = trim_blanks(s.dos_dir);
  save_rect(7, 0, kVideoRows - 7, kVideoCols, g_popup_cells);
  int picked = list_picker(request);
  restore_rect(7, 0, kVideoRows - 7, kVideoCols, g_popup_cells);
  s.list_stale = g_list.stale;
  if (picked < 0) return;

  if (request.dos && list_entry_is_directory(picked)) {
    int f = form_field_index(s.form, ROLE_DOS_DIR);
    if (f < 0) return;
    std::string text = s.field[static_cast<std::size_t>(f)].text;
    if (!append_dos_directory(text.data(), static_cast<int>(text.size()), list_entry_name(picked)))
      return;
    set_field_text(s, f, trim_blanks(text));
    keep_carried_values(s);
    s.list_pick = picked + 1;
    return;
  }
  // A DOS file: the first 12 characters of the entry; a ZOR file: its 10-character name.
  std::string name(list_entry(picked).substr(0, request.dos ? 12 : 10));
  set_field_text(s, kNameField, trim_blanks(name));
  s.list_pick = picked + 1;
  s.picked_name = trim_blanks(name);
  if (s.form <= kDosToZorForm) derive_copy_as(s);
}

}  // namespace zor
