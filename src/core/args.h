// The argument list a command reads: the words after the command word, as views into argv.
#pragma once

#include <span>
#include <string_view>

namespace zor {

using Args = std::span<const std::string_view>;

}  // namespace zor
