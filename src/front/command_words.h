// The option keywords and the option parser of zortool's command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/args.h"

namespace zor {

// Keyword match: the whole word, or its first `match` characters (case ignored either way).
bool keyword_matches(std::string_view word, std::string_view keyword, std::size_t match);

// True when `word` spells one of the option keywords of `command`, whole or cut short to no
// fewer than the keyword's match length (TOSHIBA counts from three letters). ZOR2DOS reads a
// bare second argument that spells an option as an option rather than as its DOS path.
bool is_option_keyword(std::string_view word, int command);

// Parses option arguments into g_run for `command` (CMD_MENU for the menu's start arguments).
// 0, or -9, -37, -38. The parsing stops at the first error, and at a word beginning with TOS
// unless `toshiba_continues` is set.
int parse_options(Args args, int command, bool toshiba_continues = false);

}  // namespace zor
