/*
 * Passes the arguments after the program name to zor2dos_main, which never returns.
 */
#include <string_view>
#include <vector>

#include "zor2dos/zor2dos.h"

namespace zor {}  // namespace zor

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  zor::zor2dos_main(args);
}
