// Which ZOR files a ZOR-to-DOS copy takes, and in which form each one goes to DOS.
//
// zortool's ZOR2DOS command (and its menu) and the zor2dos program share the conversions but
// differ in two rules: which files are copied when no option is given, and which files get a DFS
// header. Both programs' rules are tables here, walked by one function.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/program_profile.h"
#include "core/run_options.h"

namespace zor {

// Whose copy rules apply: the running program's (core/program_profile.h).
using CopyProgram = ProgramId;

enum class OutputForm {
  kImage,     // the file's blocks as they are (NORIX: its exact byte count)
  kText,      // DOS text (ASCII, NORIX, TEXT, T90 DATA)
  kBdatText,  // a BDAT file's data bytes after its header block, then 0x1A
};

struct CopyPlan {
  bool copied = false;  // false: the type does not go with the requested copy
  OutputForm form = OutputForm::kImage;
  bool dfs_header = false;  // a DFS header goes first (image form only)
};

// ASCII, NORIX, TEXT and Series-T90 DATA: the types that have a DOS text form.
bool has_text_form(uint16_t type);

CopyPlan plan_zor_copy(uint16_t type, const RunOptions& run, CopyProgram program);

// The names the copies give, from the run's options, with k uniqueness letters
// (volume/names.h): the DOS name of a ZOR file copied into a DOS directory, its extension part
// dropped under TRUNCATE (run.extension == 0); the ZOR name of a DOS file, made from the user's
// ZOR name when one was given, else from `dos_name`.
std::string dos_name_for(std::string_view zor_name, int k, const RunOptions& run);
std::string zor_name_for(std::string_view dos_name, int k, const RunOptions& run);

}  // namespace zor
