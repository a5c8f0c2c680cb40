// The command-line parsers of the three programs, on argument lists cut from the input at line
// ends (PROGRAM_ZORTOOL, PROGRAM_ZOR2DOS, PROGRAM_TARCONV). Only the parsing runs: the checks
// that fill the run options, not the command.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"

#if defined(PROGRAM_TARCONV)
#include "tarconv/command_line.h"
#include "tarconv/run_settings.h"
#else
#include "core/program_profile.h"
#include "core/run_options.h"
#include "front/command_args.h"
#include "front/command_words.h"
#include "front/commands.h"
#include "zortool_session.h"
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***) {
#if defined(PROGRAM_TARCONV)
  fuzz::quiet_standard_streams();
#else
  fuzz::start_zortool_session();
  fuzz::start_drives("");
  // Paths the arguments name are taken from a folder of the harness's own.
  if (chdir(fuzz::scratch_folder().c_str()) != 0) return 1;
#endif
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<std::string> args = fuzz::arguments(data, size);
#if defined(PROGRAM_TARCONV)
  tarconv::RunSettings settings;
  tarconv::parse_command_line(args, &settings);
#else
  using namespace zor;
  if (args.empty()) return 0;
  std::vector<std::string_view> words = fuzz::views(args);
  Args all(words);
  reset_run_options();
#if defined(PROGRAM_ZOR2DOS)
  static const ProgramProfile kZor2dos{ProgramId::kZor2dos, true, {}, false};
  set_program_profile(kZor2dos);
  check_zor2dos_arguments(
      all, {.pc_drives_only = true, .toshiba_continues = true, .check_default_target = false});
#else
  if (const Command* word = find_command(words[0]);
      word != nullptr && word->action == CommandAction::kHandler)
    check_arguments(word->command, all.subspan(1));
  else if (all.size() > 1)
    parse_options(all.subspan(1), CMD_MENU);
#endif
  fuzz::empty_folder(fuzz::scratch_folder());
#endif
  return 0;
}
