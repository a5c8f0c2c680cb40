#include <string_view>
#include <vector>

#include "front/zortool.h"
#include "menu/menu.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  zortool_main(args, menu_main);
}
