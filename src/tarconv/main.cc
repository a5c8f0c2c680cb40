// tarconv: converts Tarsel calculator programs among their file formats.
#include <cstdio>
#include <string>
#include <vector>

#include "tarconv/driver.h"
#include "tarconv/help_screens.h"
#include "tarconv/report.h"
#include "tarconv/run_settings.h"

namespace {

// --help and --version alone answer as GNU tools do: the general screen or the identification
// line on standard output, status 0 (1 when it could not be written). Every other argument,
// "?" and the format letters included, is tarconv's own.
bool gnu_answer(const std::vector<std::string>& args, int* status) {
  if (args.size() != 1 || (args[0] != "--help" && args[0] != "--version")) return false;
  if (args[0] == "--help")
    tarconv::show_help(0, tarconv::RunSettings{}.barcode_kind);
  else
    tarconv::say("%s", tarconv::identification_line());
  bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  *status = written ? 0 : 1;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = 0;
  if (gnu_answer(args, &status)) return status;
  return tarconv::tarconv_main(args);
}
