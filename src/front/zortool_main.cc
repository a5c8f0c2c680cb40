/*
 * Passes the arguments after the program name to zortool_main, which never returns.
 */
#include <string_view>
#include <vector>

#include "front/zortool.h"
#include "menu/menu.h"

namespace zor {}  // namespace zor

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  zor::zortool_main(args, zor::menu_main);
}
