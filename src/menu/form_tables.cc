// The function forms' tables.
#include "menu/form_tables.h"

#include <array>

#include "volume/zor_format.h"

namespace zor {

// Describes the seven forms as constant tables: their fields, texts, choices and the conversion
// settings behind them. Each form is an array of FieldDef put together by small constexpr makers,
// and kForms lists the arrays by form number. Other code finds a field by its role through
// form_field_index and uses the position as index into the session's values. Choice numbers are
// positions too, so the order of a choice list has to agree with the settings table or the rule
// that reads it. The tables are static, so the references and spans handed out stay valid for the
// whole run.
const char* const kDeviceChoices[DEVICE_COUNT] = {" CRT  ", " PRN  ", " LPT1 ", " LPT2 ",
                                                  " COM1 ", " COM2 ", " File "};

namespace {

constexpr const char* kDriveHelp =
    "Select a drive name for accessing a ZOR disk. If you have drives on\n"
    "the flexible disk expander, they are designated EXP1 or EXP2.";
constexpr const char* kSourceDriveHelp =
    "Select a drive name for the source ZOR disk. If you have drives on\n"
    "the flexible disk expander, they are designated EXP1 or EXP2.";
constexpr const char* kDestinationDriveHelp =
    "Select a drive name for the destination ZOR disk. If you have drives on\n"
    "the flexible disk expander, they are designated EXP1 or EXP2.";
constexpr const char* kCopyAsHelp =
    "If the source is a single file, you may specify the destination file name.\n"
    "The destination name is made from the source name by default.";
constexpr const char* kDuplicatesHelp = "Choose a method to deal with duplicate file names.";

// The labels, with those written directly in the forms, are padded on the left to 24 characters,
// so their colons line up. Keep that length when changing a text.
constexpr const char* kDriveLabel = "         ZOR drive name:";
constexpr const char* kZorNameLabel = "          ZOR file name:";
constexpr const char* kDeviceLabel = "          Output device:";
constexpr const char* kDosDirLabel = "     DOS directory name:";
constexpr const char* kCopyAsLabel = "                Copy as:";
constexpr const char* kNameConversionLabel = "   File name conversion:";
constexpr const char* kDuplicatesLabel = "    Duplicate file name:";
constexpr const char* kConversionLabel = " File format conversion:";

// Default texts carry their blanks up to the field's full width. at_default compares them with the
// padded buffer, and start_session copies this one unpadded, so a bare "." here would never count
// as the default.
constexpr const char* kDosDirDefault = " .                                                ";
// 21 characters, the width of the "Copy as:" field in both copy forms.
constexpr const char* kCopyAsDefault = " Same as source file ";
constexpr const char* kEntireDisk = " Entire disk ";

// Entry 0 must be the one that keeps the extension, here and in kPrefixChoices: name_conversion
// and derive_copy_as both test for choice 0.
constexpr std::array<const char*, 2> kExtensionChoices{" Extension ", " Truncate  "};
constexpr std::array<const char*, 2> kPrefixChoices{" Prefix & Extension ", " Prefix only        "};
// duplicates() reads these positions as unique, skip and overwrite, so the order cannot change
// alone.
constexpr std::array<const char*, 3> kDuplicateChoices{
    " Make unique name    ", " Skip duplicate file ", " Overwrite file      "};
// Entry n is carried out by row n of kZorToDosSettings. Add, remove or move entries in both.
constexpr std::array<const char*, 5> kZorToDosChoices{
    " Binary image: no format change (all file types)",
    " Binary image: DFS file type header (all types) ",
    " DOS text (ASCII, NORIX, T90 DATA, Pascal TEXT) ",
    " Null-terminated text (ASCII, NORIX, T90 DATA)  ",
    " DOS text (BDAT, written with FORMAT ON)        ",
};
// Runs parallel to kDosToZorSettings. The user-defined entry must also stay at position
// kUserTypeConversion, where dos_to_zor_conversion looks for it.
constexpr std::array<const char*, 8> kDosToZorChoices{
    " Binary image: no format change as BASIC NORIX  ",
    " DFS to ZOR: file type preserved                ",
    " DOS text as KX BASIC NORIX (CR/LF terminated)  ",
    " DOS text as KX BASIC NORIX (LF terminated)     ",
    " DOS text as KX BASIC NORIX (null terminated)   ",
    " DOS text as KX BASIC ASCII                     ",
    " DOS text as KX BASIC BDAT (with FORMAT ON)     ",
    " Binary image: No format change, user-def. type ",
};
// The positions are those disk_use tests: append, zero the disk, use holes.
constexpr std::array<const char*, 3> kDiskUseChoices{
    " Append to end of disk ", " Zero disk and copy    ", " Use empty holes       "};
// The position itself is the option's value: show_deleted stores 0 or 1 in run unchanged.
constexpr std::array<const char*, 2> kNoYes{" No  ", " Yes "};

// The choices stay empty because the drive list is known only at run time. field_text and
// step_choice treat this role apart and work on s.drive.
constexpr FieldDef drive_field(const char* help) {
  return {ROLE_DRIVE, FIELD_CHOICE, FILTER_NAME, kDriveWidth, kDriveLabel, nullptr, {}, help};
}
// Empty choices here too: the texts come from kDeviceChoices, whose positions match
// device_available, and stepping has to skip devices that are not available.
constexpr FieldDef device_field() {
  return {ROLE_DEVICE,  FIELD_CHOICE, FILTER_NAME, kDeviceWidth,
          kDeviceLabel, nullptr,      {},          kDeviceHelp};
}
// The span only points at the list, so the list must outlive the table, as the namespace-level
// arrays do.
constexpr FieldDef choice(FieldRole role, int width, const char* label,
                          std::span<const char* const> choices, const char* help) {
  return {role, FIELD_CHOICE, FILTER_NAME, width, label, nullptr, choices, help};
}
// default_text must be exactly width characters long, or the padded buffer can never equal it and
// the field would count as changed from the start.
constexpr FieldDef text(FieldRole role, EditFilter filter, int width, const char* label,
                        const char* default_text, const char* help) {
  return {role, FIELD_TEXT, filter, width, label, default_text, {}, help};
}

// Positions differ between forms, so look fields up by role: the DOS directory is field 2 here and
// field 0 in kDosToZor. The array size must match the number of entries, since a larger one still
// compiles and adds an empty field at the end.
constexpr std::array<FieldDef, 7> kZorToDos{
    drive_field(kSourceDriveHelp),
    text(ROLE_ZOR_NAME, FILTER_ZOR_NAME, 13, kZorNameLabel, kEntireDisk,
         "Enter a file name (wildcard *, ? and range allowed) or use default for copying\n"
         "the entire disk. Upper and lowercase are significant in ZOR file names."),
    text(ROLE_DOS_DIR, FILTER_DOS_DIR, 50, kDosDirLabel, kDosDirDefault,
         "Enter destination DOS drive/directory name (default = \"current directory\").\n"
         "A directory may be created at your option if it does not already exist."),
    text(ROLE_COPY_AS, FILTER_DOS_PATH, 21, kCopyAsLabel, kCopyAsDefault, kCopyAsHelp),
    choice(ROLE_NAME_CONVERSION, 11, kNameConversionLabel, kExtensionChoices,
           "You can use the excess characters in the ZOR file name as an extension\n"
           "(the default), or truncate them, in making the DOS file name."),
    choice(ROLE_DUPLICATES, 21, kDuplicatesLabel, kDuplicateChoices, kDuplicatesHelp),
    choice(ROLE_CONVERSION, 48, kConversionLabel, kZorToDosChoices,
           "Select a method from the file conversions available and applicable file\n"
           "types shown."),
};

// Has no ZOR name field. The destination name is typed in "Copy as:", which form_zor_argument
// reads for this form. With 8 fields it is the largest form, and kMaxFormFields must not be less
// than that.
constexpr std::array<FieldDef, 8> kDosToZor{
    text(ROLE_DOS_DIR, FILTER_DOS_DIR, 50, kDosDirLabel, kDosDirDefault,
         "Enter the source DOS drive/directory name or use default if the source is\n"
         "the current directory. The source directory must exist."),
    text(ROLE_DOS_NAME, FILTER_DOS_WILDCARD, 18, "          DOS file name:", " Entire directory ",
         "Enter the source file name (wildcard allowed) or use default to copy\n"
         "the entire directory. Case is not significant in DOS file names."),
    drive_field(kDestinationDriveHelp),
    text(ROLE_COPY_AS, FILTER_NAME, 21, kCopyAsLabel, kCopyAsDefault, kCopyAsHelp),
    choice(ROLE_NAME_CONVERSION, 20, kNameConversionLabel, kPrefixChoices,
           "You can use both prefix and extension of the DOS file name (the default),\n"
           "or only the prefix, in making the ZOR file name."),
    choice(ROLE_DUPLICATES, 21, kDuplicatesLabel, kDuplicateChoices, kDuplicatesHelp),
    choice(ROLE_CONVERSION, 46, kConversionLabel, kDosToZorChoices,
           "Select a method from the file conversions and resulting ZOR file types shown.\n"
           "KX BASIC DFS files are copied without change and file type is preserved."),
    choice(ROLE_DISK_USE, 23, "    How to use ZOR disk:", kDiskUseChoices,
           "Use \"append\" (default) to avoid overwriting purged files. \"Use empty holes\"\n"
           "overwrites purged files. \"Zero disk and copy\" overwrites the whole disk."),
};

// restore_default looks up the device field of this form without testing for -1, so the field has
// to stay.
constexpr std::array<FieldDef, 4> kCatalog{
    drive_field(kDriveHelp),
    text(ROLE_ZOR_NAME, FILTER_ZOR_NAME, 13, kZorNameLabel, kEntireDisk,
         "Specify file name (wildcard allowed) for selective catalog or select default\n"
         "to catalog entire disk. Case is significant in ZOR file names."),
    choice(ROLE_SHOW_DELETED, 5, "     Show deleted files:", kNoYes,
           "You can skip deleted file entries (default) or see them."),
    device_field(),
};

// While the name is at " last file on disk ", form_zor_argument returns the drive alone with
// name_given false.
constexpr std::array<FieldDef, 2> kPurge{
    drive_field(kDriveHelp),
    text(ROLE_ZOR_NAME, FILTER_ZOR_NAME, 19, kZorNameLabel, " last file on disk ",
         "File(s) to be deleted, you may specify wildcard characters."),
};

// Both fields can show " Same ", but the rules treat it differently: the directory length becomes
// 0, while the label in run is left untouched. The label's width equals kLabelChars in the form
// rules.
constexpr std::array<FieldDef, 3> kZero{
    drive_field(kDriveHelp),
    text(ROLE_DIR_BLOCKS, FILTER_NUMERIC, 6, "No. of directory blocks:", " Same ",
         "Enter a new directory size (number of pages, eight file entries/page)\n"
         "or use the default."),
    text(ROLE_LABEL, FILTER_NAME, 6, "       New Volume label:", " Same ",
         "Enter a new volume label or use the default."),
};

// With no name field, the ZOR argument of this form is just the drive.
constexpr std::array<FieldDef, 2> kStatus{drive_field(kDriveHelp), device_field()};

// The start block's default is a readable 0, whereas " all    " is no number and reaches the dump
// as a count of 0 through number_or's fallback.
constexpr std::array<FieldDef, 5> kHexDump{
    drive_field(kDriveHelp),
    text(ROLE_ZOR_NAME, FILTER_NAME, 13, kZorNameLabel, kEntireDisk,
         "Enter a file name (wildcard not allowed) or use default for the entire disk.\n"
         "Case is significant in ZOR file names."),
    text(ROLE_DUMP_START, FILTER_NUMERIC, 8, "       Dump start block:", " 0      ",
         "Enter the absolute or relative address of the dump start block. Use default to\n"
         "start from the beginning of file or disk."),
    text(ROLE_DUMP_COUNT, FILTER_NUMERIC, 8, "  No. of blocks to dump:", " all    ",
         "Enter the number of 256-byte blocks to dump or use default to dump\n"
         "the entire file or disk."),
    device_field(),
};

// The position is the form number, and the code uses it as a literal: 0 and 1 for the copy forms,
// 2 for the catalog, 4 and 6 in kRules. A new form therefore goes at the end, or all those tests
// change with it.
constexpr std::array<FormDef, kFormCount> kForms{{
    {kZorToDos},
    {kDosToZor},
    {kCatalog},
    {kPurge},
    {kZero},
    {kStatus},
    {kHexDump},
}};

// One row per entry of kZorToDosChoices. Members not named take the default of ConversionSettings,
// and a negative value leaves the run option alone. Choice 3, null-terminated text, differs from
// choice 2 only in format_on, 0 instead of 1. Choice 4 is choice 2 with bdat_format_on added.
constexpr std::array<ConversionSettings, 5> kZorToDosSettings{{
    {.image = 1, .dfs = 0, .text_count = 0, .ascii_records = 0},
    {.image = 1, .dfs = 1, .text_count = 0, .ascii_records = 0},
    {.image = 0, .dfs = 0, .text_count = 1, .format_on = 1},
    {.image = 0, .dfs = 0, .text_count = 1, .format_on = 0},
    {.image = 0, .dfs = 0, .text_count = 1, .format_on = 1, .bdat_format_on = 1},
}};

// Shared by the first and last rows below, so a change here affects the plain image and the
// user-defined type alike.
constexpr ConversionSettings kNorixImage{
    .image = 1, .dfs = 0, .text_count = 0, .ascii_records = 0, .dest_type = TYPE_NORIX};
// One row per entry of kDosToZorChoices. The CR/LF and LF rows differ only in crlf, and the
// null-terminated row has format_on 0 and names no crlf. The DFS row names no dest_type, as that
// conversion is to preserve the file's own type. The BDAT row is the one that sets a record
// length, 256 bytes.
constexpr std::array<ConversionSettings, 8> kDosToZorSettings{{
    kNorixImage,
    {.image = 1, .dfs = 1, .text_count = 0, .ascii_records = 0},
    {.image = 0,
     .dfs = 0,
     .text_count = 1,
     .ascii_records = 0,
     .format_on = 1,
     .crlf = 1,
     .dest_type = TYPE_NORIX},
    {.image = 0,
     .dfs = 0,
     .text_count = 1,
     .ascii_records = 0,
     .format_on = 1,
     .crlf = 0,
     .dest_type = TYPE_NORIX},
    {.image = 0,
     .dfs = 0,
     .text_count = 1,
     .ascii_records = 0,
     .format_on = 0,
     .dest_type = TYPE_NORIX},
    {.image = 0, .dfs = 0, .text_count = 0, .ascii_records = 1, .dest_type = 1},
    {.image = 0,
     .dfs = 0,
     .text_count = 0,
     .ascii_records = 0,
     .bdat_format_on = 1,
     .bdat_format = 0,
     .bdat_record_bytes = 256,
     .dest_type = TYPE_BDAT},
    kNorixImage,  // then the user-defined type, if one was given
}};

}  // namespace

// The number is not checked and must lie from 0 to kFormCount - 1.
const FormDef& form_def(int form) { return kForms[static_cast<std::size_t>(form)]; }

// Returns the first match, and no form above has a role twice. -1 means the form lacks the role,
// so test for it before using the result as a subscript, unless the form is known to have the
// field.
int form_field_index(int form, FieldRole role) {
  std::span<const FieldDef> fields = form_def(form).fields;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].role == role) return static_cast<int>(i);
  return -1;
}

// Indexed by the choice of the form's conversion field. The span has no bounds check, so the
// choice must come from the matching list.
std::span<const ConversionSettings> zor_to_dos_settings() { return kZorToDosSettings; }
std::span<const ConversionSettings> dos_to_zor_settings() { return kDosToZorSettings; }

}  // namespace zor
