// The argument forms of the commands, one check per command, walked through a table.
#include "front/command_args.h"

#include <array>
#include <optional>
#include <string>

#include "core/error_codes.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/run_options.h"
#include "core/upper_case.h"
#include "transfer/dos_paths.h"
#include "volume/drive_table.h"
#include "volume/names.h"

namespace zor {

namespace {

// The command's only (or source) drive takes external slot 0.
constexpr int kDriveSlot = 0;

CheckResult usage(int n) { return CheckResult{n, 0, false}; }
CheckResult ending(int code) { return CheckResult{USAGE_NONE, code, true}; }
CheckResult proceed() { return CheckResult{}; }

bool is_switch(std::string_view arg) { return !arg.empty() && (arg[0] == '-' || arg[0] == '/'); }

// An absolute host path such as /home/me/out begins with "/" like an option, but no option
// word holds a second "/": such an argument is a path.
bool is_host_absolute_path(std::string_view arg) {
  return arg.size() > 1 && arg[0] == '/' && arg.find('/', 1) != std::string_view::npos;
}

// The options after the paths of a copy command; `no_options` when there are none.
int copy_options(int command, Args options, bool toshiba_continues = false) {
  if (options.empty()) g_run.no_options = 1;
  return parse_options(options, command, toshiba_continues);
}

// A DOS path on the drive of the ZOR argument: its text up to the first colon is the start of
// drive_text.
bool same_drive(std::string_view dos_path) {
  std::size_t colon = dos_path.find(':');
  if (colon == std::string_view::npos) return false;
  std::string prefix = upper_case(dos_path.substr(0, colon + 1));
  return g_run.drive_text.compare(0, prefix.size(), prefix) == 0;
}

// The same-drive test and the DOS path's resolution, as the copy commands end their checks.
CheckResult dos_path_result(int resolved) {
  if (resolved == -1) return usage(USAGE_BAD_DOS);
  return resolved == 0 ? proceed() : ending(resolved);
}

}  // namespace

CheckResult check_zor2dos(Args args) { return check_zor2dos_arguments(args, {}); }

CheckResult check_dos2zor(Args args) {
  if (args.size() < 2) return usage(USAGE_INCOMPLETE);
  if (int u = take_zor_argument(args[1], true); u != USAGE_NONE) return usage(u);
  if (g_run.zor_pattern.has_wildcard) return usage(USAGE_BAD_ZOR);
  if (int code = copy_options(CMD_DOS2ZOR, args.subspan(2)); code != 0) return ending(code);
  if (same_drive(args[0])) return ending(ERR_SAME_DRIVE);
  return dos_path_result(resolve_dos_source(args[0]));
}

namespace {

// ZOR argument (with or without its file part), then options.
CheckResult check_drive_then_options(int command, Args args, bool with_name, bool need_name) {
  if (args.empty()) return usage(USAGE_INCOMPLETE);
  if (int u = take_zor_argument(args[0], with_name); u != USAGE_NONE) return usage(u);
  if (need_name && !g_run.zor_name_given) return usage(USAGE_NEED_FILE);
  int code = parse_options(args.subspan(1), command);
  return code == 0 ? proceed() : ending(code);
}

}  // namespace

CheckResult check_zorcat(Args args) {
  return check_drive_then_options(CMD_ZORCAT, args, true, false);
}
CheckResult check_zorpurge(Args args) {
  return check_drive_then_options(CMD_ZORPURGE, args, true, true);
}
CheckResult check_zerodisk(Args args) {
  return check_drive_then_options(CMD_ZERODISK, args, false, false);
}
CheckResult check_zorstatus(Args args) {
  return check_drive_then_options(CMD_ZORSTATUS, args, false, false);
}

// HEXDUMP drive[:file] [start [count]] options.
CheckResult check_hexdump(Args args) {
  if (args.empty()) return usage(USAGE_INCOMPLETE);
  if (int u = take_zor_argument(args[0], true); u != USAGE_NONE) return usage(u);
  if (!g_run.zor_name_given && args.size() == 1) return usage(USAGE_MISSING);
  std::size_t next = 1;
  if (next < args.size() && !is_switch(args[next])) {
    int32_t start = 0;
    if (!read_decimal(args[next], &start)) return usage(USAGE_BAD_VALUE);
    g_run.dump_start = start;
    ++next;
    int32_t count = 0;
    if (next < args.size() && read_decimal(args[next], &count)) {
      if (count == 0) return usage(USAGE_BAD_VALUE);
      g_run.dump_count = static_cast<uint32_t>(count);
      ++next;
    }
  }
  int code = parse_options(args.subspan(next), CMD_HEXDUMP);
  return code == 0 ? proceed() : ending(code);
}

// ZORINIT drive: its own options are the initialisation's to parse. A drive probe the user
// stopped with Esc ends the program quietly.
CheckResult check_zorinit(Args args) {
  if (args.empty()) return usage(USAGE_INCOMPLETE);
  int u = take_zor_argument(args[0], false);
  if (u == USAGE_NONE) return proceed();
  return g_abort != ABORT_NONE ? ending(0) : usage(u);
}

// ZOR2DOS drive[:file] [DOS path] options. A second argument that spells an option (UNIQUE,
// TOSHIBA) is the first option; a destination of that name is written as .\UNIQUE. One that
// begins with "/" is an option unless it is an absolute host path (/tmp/out).
CheckResult check_zor2dos_arguments(Args args, const Zor2dosArgumentRules& rules) {
  if (args.empty()) return usage(USAGE_INCOMPLETE);
  if (int u = take_zor_argument(args[0], true, rules.pc_drives_only); u != USAGE_NONE)
    return usage(u);
  std::optional<std::string_view> dos_path;
  std::size_t first_option = 1;
  if (args.size() > 1 && ((!is_switch(args[1]) && !is_option_keyword(args[1], CMD_ZOR2DOS)) ||
                          is_host_absolute_path(args[1]))) {
    dos_path = args[1];
    first_option = 2;
  }
  if (int code = copy_options(CMD_ZOR2DOS, args.subspan(first_option), rules.toshiba_continues);
      code != 0)
    return ending(code);
  if (dos_path && same_drive(*dos_path)) return ending(ERR_SAME_DRIVE);
  if (!dos_path && !rules.check_default_target) {
    g_run.dos_dir.assign(1, '.');  // the current directory
    g_run.dos_is_directory = 1;
    return proceed();
  }
  return dos_path_result(resolve_dos_destination(dos_path));
}

int take_zor_argument(std::string_view arg, bool with_name, bool pc_drives_only) {
  int drive = pc_drives_only ? parse_pc_drive_name(arg) : parse_drive_name(arg, kDriveSlot);
  if (drive == DRIVE_ABSENT) return USAGE_NO_DRIVE;
  if (drive < 0) return USAGE_BAD_ZOR;
  g_run.drive = drive;
  std::size_t colon = arg.find(':');
  bool has_name = colon != std::string_view::npos && colon + 1 < arg.size();
  g_run.drive_text = upper_case(has_name ? arg.substr(0, colon + 1) : arg);
  if (!has_name || !with_name) return USAGE_NONE;
  std::string_view name = arg.substr(colon + 1);
  g_run.zor_name_given = 1;
  g_run.zor_name = std::string(name);
  std::string padded = std::string(name.substr(0, 10));
  padded.resize(10, ' ');
  padded.copy(g_run.zor_name10, 10);
  g_run.zor_name10[10] = '\0';
  return compile_pattern(g_run.zor_pattern, name) == 0 ? USAGE_NONE : USAGE_BAD_ZOR;
}

}  // namespace zor
