// From a form's values to RunOptions, as the command line's parser fills them for the same
// command. The steps that ask the file system or the drives (the ZOR argument, the DOS path) are
// the form engine's; the texts they take are made here.
#pragma once

#include <string>

#include "core/run_options.h"
#include "menu/form_state.h"

namespace zor {

// The ZOR argument of the form: the drive's name without blanks, followed by the name field
// (the "Copy as:" field in the DOS-to-ZOR form) without blanks when it differs from its default.
struct FormZorArgument {
  std::string text;
  bool name_given = false;
};
FormZorArgument form_zor_argument(const MenuSession& s);

// The DOS path of a copy form: the directory, joined with the file name when one is given (the
// "Copy as:" name in the ZOR-to-DOS form, and there only when a ZOR name was given).
std::string form_dos_path(const MenuSession& s);

// The form's own options: conversions, duplicates, name conversion, disk use, user-defined type,
// "Show deleted files", the new directory length and label, the dump range. Reads only `s`.
void apply_form_options(const MenuSession& s, RunOptions& run);

// The user-defined type pop-up accepts its two values: both at their defaults, or a type changed
// to a hexadecimal number other than 0 and FFFF with an implementation that reads as one.
bool user_type_values_valid(const std::string& type, const std::string& implementation);

}  // namespace zor
