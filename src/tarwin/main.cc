// tarwin, the desktop front end of tarconv: one window whose tabs run tarconv's conversions,
// compiles, de-compiles and barcodes on a file chosen in a dialog.
#include <QApplication>

#include "tarwin/form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tarwin"));
  QApplication::setDesktopFileName(QStringLiteral("tarwin"));
  tarwin::Form1 form(tarwin::desktop_dialogs());
  form.show();
  return QApplication::exec();
}
