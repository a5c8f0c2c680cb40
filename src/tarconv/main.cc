// tarconv: converts Tarsel calculator programs among their file formats.
#include <string>
#include <vector>

#include "tarconv/driver.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return tarconv::tarconv_main(args);
}
