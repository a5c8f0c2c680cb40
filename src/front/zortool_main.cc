#include <string_view>
#include <vector>

#include "front/zortool.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // The menu joins here once it is built (menu/).
  zortool_main(args, nullptr);
}
