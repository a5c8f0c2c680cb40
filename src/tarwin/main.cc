// tarwin, the desktop front end of tarconv: one window whose tabs run tarconv's conversions,
// compiles, de-compiles and barcodes on a file chosen in a dialog.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "tarwin/form.h"

namespace {

constexpr const char* kHelp =
    "Usage: tarwin [Qt options]\n"
    "Opens the TarWin window, the desktop front end of tarconv: convert Tarsel calculator\n"
    "programs among ZOR, P41, RAW, DAT and BIN files, compile and de-compile listings, and\n"
    "print programs as barcodes (wand hex dump, VGX raster, PostScript). The result is written\n"
    "beside the chosen file, with the new extension.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Qt's own options are taken as well, for example -platform offscreen or -display :1.\n"
    "tarconv is looked for beside tarwin first, then on the PATH. See tarwin(1) and tarconv(1).\n";

// --help and --version answer on standard output before any window system is needed.
bool gnu_answer(int argc, char** argv, int* status) {
  if (argc != 2) return false;
  bool written;
  if (std::strcmp(argv[1], "--help") == 0)
    written = std::fputs(kHelp, stdout) >= 0;
  else if (std::strcmp(argv[1], "--version") == 0)
    written = std::printf("TarWin %s\n", tarwin::kVersionLine) > 0;
  else
    return false;
  written = std::fflush(stdout) == 0 && written;
  *status = written ? 0 : 1;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  if (gnu_answer(argc, argv, &status)) return status;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tarwin"));
  QApplication::setDesktopFileName(QStringLiteral("tarwin"));
  tarwin::Form1 form(tarwin::desktop_dialogs());
  form.show();
  return QApplication::exec();
}
