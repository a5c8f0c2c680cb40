// ZOR and DOS names, the uniqueness letter, and the wildcard pattern language.
#pragma once

#include <string_view>

#include "volume/name_pattern.h"

// Compiles `text` (up to 67 characters; a blank ends it) into `pattern`.
// Returns 0, or -1 (also left in pattern.status) when the text is malformed.
int compile_pattern(NamePattern& pattern, std::string_view text);
