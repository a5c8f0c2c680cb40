// The choices of tarwin's form as tables, and the pure rules over them: dialog filters,
// tarconv command lines, the listing's line-number test and the output file's name.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

namespace tarwin {

// One program container as the form offers it.
struct ContainerFormat {
  const char* label;          // caption of its option buttons: "ZOR"
  const char* extension;      // "zor"
  const char* input_switch;   // " /l=infile "
  const char* output_switch;  // "/l"
};

// Converter input order (Option1 ... Option5).
inline constexpr std::array<ContainerFormat, 5> kInputFormats{{
    {"ZOR", "zor", " /l=infile ", "/l"},
    {"P41", "p41", " /p=infile ", "/p"},
    {"RAW", "raw", " /r=infile ", "/r"},
    {"DAT", "dat", " /d=infile ", "/d"},
    {"BIN", "bin", " /b=infile ", "/b"},
}};

// Output order of the converter and the compiler, and the de-compiler's input order
// (Option6 ... Option10, Option11 ... Option15, Option16 ... Option20).
inline constexpr std::array<ContainerFormat, 5> kOutputFormats{{
    kInputFormats[4],
    kInputFormats[3],
    kInputFormats[2],
    kInputFormats[1],
    kInputFormats[0],
}};

// Barcode outputs (Option21 ... Option23): the whole tarconv command and the output extension.
struct BarcodeKind {
  const char* label;
  const char* command;
  const char* extension;
};
inline constexpr std::array<BarcodeKind, 3> kBarcodeKinds{{
    {"WND", "tarconv /r=infile /w", "wnd"},
    {"VGX", "tarconv /r=infile /h", "vgx"},
    {"PS", "tarconv /r=infile /s", "ps"},
}};

inline constexpr const char* kListingExtension = "txt";
inline constexpr const char* kBarcodeInputExtension = "raw";
inline constexpr const char* kStagedBaseName = "infile";

// The open-file dialog's filter for files ending in `extension`, and all files. Both cases of
// the extension are listed: Linux names are case-sensitive and the calculator's own files are
// often upper case.
QString dialog_filter(const QString& extension);

QString converter_command(const ContainerFormat& input, const ContainerFormat& output);
// Without "/n"; a run adds it when the staged listing is numbered.
QString compiler_command(const ContainerFormat& output);
QString decompiler_command(const ContainerFormat& input, bool line_numbers);
QString with_line_numbers(const QString& command);

// A listing whose first line, blanks removed, starts with "01" carries line numbers.
bool listing_has_line_numbers(const QByteArray& first_line);

// The input's full name with the extension after the last dot of its file name replaced by
// `extension`, or `extension` appended when the file name has none (a leading dot, as in
// ".prog", starts no extension).
QString output_name(const QString& input_path, const QString& extension);

}  // namespace tarwin
