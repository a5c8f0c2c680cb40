// zor2dos: the copy-only program's start-up, command line and exit.
#pragma once

#include <span>
#include <string_view>

namespace zor {

// The whole program, from the arguments after the program name. Never returns.
[[noreturn]] void zor2dos_main(std::span<const std::string_view> args);

}  // namespace zor
