/*
 * Builds the form's filters, tarconv command lines and output names as plain strings, with no
 * state. The table switches carry their own blanks, so the pieces are joined without separators: "
 * /l=infile " and "/r" give "tarconv /l=infile /r".
 */
#include "tarwin/tarwin_tables.h"

namespace tarwin {

QString dialog_filter(const QString& extension) {
  QString lower = extension.toLower();
  QString upper = extension.toUpper();
  return QStringLiteral("*.%1 (*.%1 *.%2);;All files (*)").arg(lower, upper);
}

QString converter_command(const ContainerFormat& input, const ContainerFormat& output) {
  return QStringLiteral("tarconv") + QLatin1String(input.input_switch) +
         QLatin1String(output.output_switch);
}

QString compiler_command(const ContainerFormat& output) {
  return QStringLiteral("tarconv /t=infile.txt ") + QLatin1String(output.output_switch);
}

QString decompiler_command(const ContainerFormat& input, bool line_numbers) {
  return QStringLiteral("tarconv") + QLatin1String(input.input_switch) +
         (line_numbers ? QStringLiteral("/t /n") : QStringLiteral("/t"));
}

QString with_line_numbers(const QString& command) { return command + QStringLiteral(" /n"); }

bool listing_has_line_numbers(const QByteArray& first_line) {
  return first_line.trimmed().startsWith("01");
}

QString output_name(const QString& input_path, const QString& extension) {
  qsizetype name_start = input_path.lastIndexOf(QLatin1Char('/')) + 1;
  qsizetype dot = input_path.lastIndexOf(QLatin1Char('.'));
  // Appends in three cases: no dot at all (-1), a dot in a directory ("/a.b/prog": dot 2, name
  // start 5), and a leading dot, where both are equal.
  if (dot <= name_start) return input_path + QLatin1Char('.') + extension;
  return input_path.left(dot + 1) + extension;
}

}  // namespace tarwin
