// The seven function forms of the menu as tables: every field's label, kind, filter, width,
// default or choices and help text, and the conversion choices with the options each one sets.
// The form engine walks these tables; nothing here touches the screen.
#pragma once

#include <cstdint>
#include <span>

#include "menu/screen.h"

namespace zor {

inline constexpr int kFormCount = 7;      // forms 0..6 are main menu items 0..6
inline constexpr int kMaxFormFields = 8;  // the DOS-to-ZOR form has the most
inline constexpr int kLabelWidth = 24;    // labels are right-aligned from column 1
inline constexpr int kValueColumn = 26;
inline constexpr int kFirstFieldRow = 5;

enum FieldKind : uint8_t { FIELD_CHOICE, FIELD_TEXT };

// What a field stands for: the engine and the option transfer find fields by role.
enum FieldRole : uint8_t {
  ROLE_DRIVE,
  ROLE_ZOR_NAME,  // the ZOR file name (pattern or single name)
  ROLE_DOS_DIR,
  ROLE_DOS_NAME,  // the DOS file name of the DOS-to-ZOR copy
  ROLE_COPY_AS,
  ROLE_NAME_CONVERSION,
  ROLE_DUPLICATES,
  ROLE_CONVERSION,
  ROLE_DISK_USE,
  ROLE_SHOW_DELETED,
  ROLE_DEVICE,
  ROLE_DIR_BLOCKS,
  ROLE_LABEL,
  ROLE_DUMP_START,
  ROLE_DUMP_COUNT,
};

struct FieldDef {
  FieldRole role;
  FieldKind kind;
  EditFilter filter;  // text fields (the line editor's filter)
  int width;
  const char* label;                     // kLabelWidth characters
  const char* default_text;              // text fields: the default, `width` characters
  std::span<const char* const> choices;  // fixed choice lists (drive and device lists are live)
  const char* help;                      // up to three lines, "\n" between them
};

// A form's title is the name of its main menu item (kMenuItemTexts).
struct FormDef {
  std::span<const FieldDef> fields;
};

const FormDef& form_def(int form);
// The field of `form` with `role`, or -1.
int form_field_index(int form, FieldRole role);

// The output devices of the device fields, in their order.
enum OutputDevice : int {
  DEVICE_CRT = 0,
  DEVICE_PRN,
  DEVICE_LPT1,
  DEVICE_LPT2,
  DEVICE_COM1,
  DEVICE_COM2,
  DEVICE_FILE,
  DEVICE_COUNT,
};
inline constexpr int kDeviceWidth = 6;
extern const char* const kDeviceChoices[DEVICE_COUNT];  // " CRT  " ... " File "
inline constexpr int kDriveWidth = 8;

// The options a conversion choice sets in RunOptions; -1 leaves a field as it is.
struct ConversionSettings {
  int8_t image = -1;
  int8_t dfs = -1;
  int8_t text_count = -1;
  int8_t ascii_records = -1;
  int8_t format_on = -1;
  int8_t bdat_format_on = -1;
  int8_t bdat_format = -1;
  int8_t crlf = -1;
  int16_t bdat_record_bytes = -1;
  int32_t dest_type = -1;
};
std::span<const ConversionSettings> zor_to_dos_settings();  // form 0, field 6
std::span<const ConversionSettings> dos_to_zor_settings();  // form 1, field 6
inline constexpr int kUserTypeConversion = 7;               // form 1: the user-defined type

// The user-defined type pop-up of the DOS-to-ZOR form.
inline constexpr const char* kUserTypeHelp =
    "You can define your own arbitrary file type and implementation-specific field\n"
    "in destination ZOR directory. To start input press [F6].";
inline constexpr const char* kUserTypeDefault = "E94B";
inline constexpr const char* kUserImplementationDefault = "hhhhhhhh";
inline constexpr const char* kUserTypeValueHelp =
    "User-defined arbitrary file type, up to four hexadecimal digits. Default is\n"
    "NORIX type. 0 and ffff are not allowed as file type.";
inline constexpr const char* kUserImplementationHelp =
    "Implementation (last) field in ZOR directory, up to eight hexadecimal digits.\n"
    "Default is file size in number of bytes (NORIX file requirement).\n"
    "This field MUST be filled if file type is not default.";
inline constexpr const char* kDeviceHelp =
    "You can select an output device other than the CRT screen (default).";

}  // namespace zor
