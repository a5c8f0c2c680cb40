// The format table.
#include "tarconv/program_format.h"

#include <cctype>

namespace tarconv {
namespace {

// Rows must stay in FORMAT_* order, because program_format uses the kind, 0 to 5, directly as the
// index.
constexpr ProgramFormat kFormats[] = {
    {FORMAT_BIN, 'B', 2, 2, ".BIN", "bin"},   {FORMAT_DAT, 'D', 4, 4, ".DAT", "dat"},
    {FORMAT_ZOR, 'L', 768, 0, ".ZOR", "zor"}, {FORMAT_P41, 'P', 32, 32, ".P41", "p41"},
    {FORMAT_RAW, 'R', 0, 0, ".RAW", "raw"},   {FORMAT_TXT, 'T', 0, 0, ".TXT", "txt"},
};

}  // namespace

const ProgramFormat& program_format(int kind) { return kFormats[kind]; }

const ProgramFormat* format_for_letter(char letter) {
  // The cast keeps toupper defined for a negative char; 'p' becomes 'P' and finds the P41 row.
  char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const ProgramFormat& f : kFormats)
    if (f.letter == upper) return &f;
  return nullptr;
}

}  // namespace tarconv
