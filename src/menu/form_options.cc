// The form-to-options rules: one row per form and field role, walked by apply_form_options.
#include "menu/form_options.h"

#include <algorithm>
#include <span>

#include "core/numbers.h"
#include "platform/dos_files.h"
#include "volume/zor_format.h"

namespace zor {

namespace {

// Carries the values of the open form over into RunOptions and makes the texts of the ZOR argument
// and the DOS path. apply_form_options walks kRules, passes over the rows of other forms, looks up
// the field with the row's role and hands its index to the row's function. Each such function
// reads the session and writes its own options, so whatever no rule writes keeps the value the
// caller put in run. The conversion rules use the field's choice as an index into the settings
// tables.
constexpr int kMaxDirectoryBlocks = 256;
constexpr std::size_t kLabelChars = 6;

// The index is not checked: a -1 from form_field_index would wrap to a huge subscript, so the role
// must exist in the open form.
const FieldValue& value_of(const MenuSession& s, int field) {
  return s.field[static_cast<std::size_t>(field)];
}

// A negative value means "not set here" and leaves the option as the caller had it.
void set_if(int8_t value, int* field) {
  if (value >= 0) *field = value;
}

void apply_conversion(const ConversionSettings& c, RunOptions& run) {
  set_if(c.image, &run.image);
  set_if(c.dfs, &run.dfs);
  set_if(c.text_count, &run.text_count);
  set_if(c.ascii_records, &run.ascii_records);
  set_if(c.format_on, &run.format_on);
  set_if(c.bdat_format_on, &run.bdat_format_on);
  set_if(c.bdat_format, &run.bdat_format);
  set_if(c.crlf, &run.crlf);
  // Same rule as set_if, written out because these values do not fit its int8_t parameter: 256
  // record bytes would be lost.
  if (c.bdat_record_bytes >= 0) run.bdat_record_bytes = c.bdat_record_bytes;
  if (c.dest_type >= 0) run.dest_type = static_cast<uint16_t>(c.dest_type);
}

// A number field: its decimal value, or `fallback` while it holds its default.
int32_t number_or(const MenuSession& s, int field, int32_t fallback) {
  // Tested first, since a default such as " all    " is a word and not a number. Text that does
  // not read as decimal gives the fallback too.
  if (at_default(s, field)) return fallback;
  int32_t value = 0;
  return read_decimal(value_of(s, field).text, &value) ? value : fallback;
}

void user_defined_type(const MenuSession& s, RunOptions& run) {
  uint32_t type = 0;
  // Both texts are read before run is touched, so an unusable type or implementation leaves the
  // destination type of the settings row in force.
  if (!read_hex(s.user_type, &type) || type == 0 || type == TYPE_NORIX) return;
  uint32_t implementation = 0;
  if (!read_hex(s.user_implementation, &implementation)) return;
  run.implementation_given = 1;
  run.implementation = implementation;
  run.dest_type = static_cast<uint16_t>(type);
}

using FieldRule = void (*)(const MenuSession& s, int field, RunOptions& run);

void zor_to_dos_conversion(const MenuSession& s, int field, RunOptions& run) {
  apply_conversion(zor_to_dos_settings()[static_cast<std::size_t>(value_of(s, field).choice)], run);
  run.t90 = 1;
}

void dos_to_zor_conversion(const MenuSession& s, int field, RunOptions& run) {
  int choice = value_of(s, field).choice;
  apply_conversion(dos_to_zor_settings()[static_cast<std::size_t>(choice)], run);
  // Must follow apply_conversion, which sets TYPE_NORIX for this choice and would otherwise
  // overwrite the user's type.
  if (choice == kUserTypeConversion) user_defined_type(s, run);
}

void name_conversion(const MenuSession& s, int field, RunOptions& run) {
  // Choice 0 keeps the extension in both copy forms, so it maps to 1 and choice 1 to 0.
  run.extension = value_of(s, field).choice == 0 ? 1 : 0;
}

// All three flags are written each time, so choice 1 gives 0, 1, 0 and clears what run held
// before.
void duplicates(const MenuSession& s, int field, RunOptions& run) {
  int choice = value_of(s, field).choice;
  run.unique = choice == 0;
  run.skip = choice == 1;
  run.overwrite = choice == 2;
}

void disk_use(const MenuSession& s, int field, RunOptions& run) {
  int choice = value_of(s, field).choice;
  run.append = choice == 0;
  run.zero_disk = choice == 1;
  run.use_holes = choice == 2;
}

void show_deleted(const MenuSession& s, int field, RunOptions& run) {
  run.t90 = 1;
  run.show_deleted = value_of(s, field).choice;
}

void directory_blocks(const MenuSession& s, int field, RunOptions& run) {
  // 300 becomes 256, while -5, unreadable text and the default " Same " all end as 0.
  int32_t blocks = std::min(number_or(s, field, 0), int32_t{kMaxDirectoryBlocks});
  run.new_dir_blocks = blocks < 1 ? 0 : blocks;
}

void new_label(const MenuSession& s, int field, RunOptions& run) {
  // The padding stays in the label: "AB" is passed on as "AB" and four blanks. At the default,
  // run.new_label is not touched.
  if (!at_default(s, field)) run.new_label = value_of(s, field).text.substr(0, kLabelChars);
}

void dump_start(const MenuSession& s, int field, RunOptions& run) {
  run.dump_start = number_or(s, field, 0);
}

// "all" is the command line's count of 0: to the end of the file or disk.
void dump_count(const MenuSession& s, int field, RunOptions& run) {
  // Clamped before the cast, as -1 would turn into 4294967295 blocks.
  run.dump_count = static_cast<uint32_t>(std::max(number_or(s, field, 0), int32_t{0}));
}

struct FormRule {
  int form;
  FieldRole role;
  FieldRule apply;
};

// Rows of one form write different options, so their order is free. Forms 3 and 5 have no rows and
// leave run unchanged.
constexpr FormRule kRules[] = {
    {0, ROLE_NAME_CONVERSION, name_conversion},
    {0, ROLE_DUPLICATES, duplicates},
    {0, ROLE_CONVERSION, zor_to_dos_conversion},
    {1, ROLE_NAME_CONVERSION, name_conversion},
    {1, ROLE_DUPLICATES, duplicates},
    {1, ROLE_CONVERSION, dos_to_zor_conversion},
    {1, ROLE_DISK_USE, disk_use},
    {2, ROLE_SHOW_DELETED, show_deleted},
    {4, ROLE_DIR_BLOCKS, directory_blocks},
    {4, ROLE_LABEL, new_label},
    {6, ROLE_DUMP_START, dump_start},
    {6, ROLE_DUMP_COUNT, dump_count},
};

}  // namespace

FormZorArgument form_zor_argument(const MenuSession& s) {
  FormZorArgument out;
  out.text = without_blanks(drive_field_text(s.drive));
  // Forms 4 and 5 have neither name field, get -1 here and yield the drive alone.
  int name = form_field_index(s.form, s.form == 1 ? ROLE_COPY_AS : ROLE_ZOR_NAME);
  // Without the default test " Entire disk " would be taken for a file called "Entiredisk". With
  // "A:" and a typed "FOO" the result is "A:FOO".
  if (name >= 0 && !at_default(s, name)) {
    std::string typed = without_blanks(value_of(s, name).text);
    // A field blanked out by the user counts as no name given.
    if (!typed.empty()) {
      out.text += typed;
      out.name_given = true;
    }
  }
  return out;
}

std::string form_dos_path(const MenuSession& s) {
  // Only forms 0 and 1 have a DOS directory field, so this may be called for those two alone.
  std::string path = without_blanks(value_of(s, form_field_index(s.form, ROLE_DOS_DIR)).text);
  std::string name;
  if (s.form == 0) {
    int copy_as = form_field_index(0, ROLE_COPY_AS);
    if (form_zor_argument(s).name_given && !at_default(s, copy_as))
      name = without_blanks(value_of(s, copy_as).text);
  } else {
    int dos_name = form_field_index(1, ROLE_DOS_NAME);
    if (!at_default(s, dos_name)) name = without_blanks(value_of(s, dos_name).text);
  }
  if (name.empty()) return path.empty() ? "." : path;
  return dos_join_path(path, name);
}

void apply_form_options(const MenuSession& s, RunOptions& run) {
  for (const FormRule& rule : kRules) {
    if (rule.form != s.form) continue;
    int field = form_field_index(s.form, rule.role);
    if (field >= 0) rule.apply(s, field, run);
  }
}

bool user_type_values_valid(const std::string& type, const std::string& implementation) {
  if (type == kUserTypeDefault && implementation == kUserImplementationDefault) return true;
  uint32_t t = 0;
  uint32_t i = 0;
  // A changed implementation with the type still at its default ends here as false.
  if (type == kUserTypeDefault || !read_hex(type, &t) || t == 0 || t == 0xFFFF) return false;
  return read_hex(implementation, &i);
}

}  // namespace zor
