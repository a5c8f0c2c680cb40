// Command-line parsing.
#include "tarconv/command_line.h"

#include <cctype>
#include <cstring>

namespace tarconv {
namespace {

// Options matched as whole arguments, without regard to case.
enum OptionId {
  OPT_HELP,
  OPT_APPEND,
  OPT_GLOBAL,
  OPT_VGX,
  OPT_POSTSCRIPT,
  OPT_NUMBERS,
  OPT_KEEP,
  OPT_XROM
};

struct WholeOption {
  const char* text;
  OptionId id;
};

constexpr WholeOption kWholeOptions[] = {
    {"?", OPT_HELP},        {"-a", OPT_APPEND},  {"/a", OPT_APPEND},  {"-g", OPT_GLOBAL},
    {"/g", OPT_GLOBAL},     {"-h", OPT_VGX},     {"/h", OPT_VGX},     {"-s", OPT_POSTSCRIPT},
    {"/s", OPT_POSTSCRIPT}, {"-n", OPT_NUMBERS}, {"/n", OPT_NUMBERS}, {"-k", OPT_KEEP},
    {"/k", OPT_KEEP},       {"-x", OPT_XROM},    {"/x", OPT_XROM},
};

// Comparing lengths first keeps -a from matching the start of a longer argument. The casts keep
// bytes above 0x7F in the range tolower accepts.
bool same_text_folded(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

// Each argument is tried as a whole option, then as a letter with a path, then as the name. So -h
// alone picks the VGX kind, while -h:file also gives an output path.
bool parse_command_line(const std::vector<std::string>& args, RunSettings* s) {
  *s = RunSettings{};
  bool kind_option = false;
  for (const std::string& arg : args) {
    const WholeOption* option = nullptr;
    for (const WholeOption& o : kWholeOptions)
      if (same_text_folded(arg, o.text)) option = &o;
    if (option != nullptr) {
      switch (option->id) {
        case OPT_HELP:
          // Tells a request for help from a refused argument, which returns false too.
          s->help_asked = true;
          return false;
        case OPT_APPEND:
          s->append_style = true;
          break;
        case OPT_GLOBAL:
          s->global_letters = true;
          break;
        case OPT_VGX:
          s->barcode_kind = BARCODE_VGX;
          kind_option = true;
          break;
        case OPT_POSTSCRIPT:
          s->barcode_kind = BARCODE_POSTSCRIPT;
          kind_option = true;
          break;
        case OPT_NUMBERS:
          s->line_numbers = true;
          break;
        case OPT_KEEP:
          s->raw_trailer = false;
          break;
        case OPT_XROM:
          s->xrom_names = false;
          break;
      }
      continue;
    }
    char letter = 0;
    std::string path;
    if (!arg.empty() && (arg[0] == '-' || arg[0] == '/')) {
      letter = arg.size() > 1 ? arg[1] : 0;
      // -t:out, -t=out and -tout all give the path "out"; -t alone leaves it empty.
      std::size_t from = arg.size() > 2 && (arg[2] == ':' || arg[2] == '=') ? 3 : 2;
      if (arg.size() > from) path = arg.substr(from);
      // A zero letter must stop here, as strchr below would match it with the null that ends its
      // letter set.
      if (letter == 0) return false;
    } else if (arg.size() > 1 && (arg[1] == ':' || arg[1] == '=')) {
      letter = arg[0];
      path = arg.substr(2);
    } else {
      // The flag is tested, not the text, because an empty argument also counts as the name.
      if (s->has_name) return false;
      s->has_name = true;
      s->name = arg;
      continue;
    }
    char l = upper(letter);
    if (std::strchr("BDLPRT", l) != nullptr) {
      // The first of these letters is the input, a second and different one the output: d:a t:b
      // sets D, then T.
      if (s->input_letter == 0) {
        s->input_letter = l;
        s->input_path = path;
      } else if (s->input_letter != l && s->output_letter == 0) {
        s->output_letter = l;
        s->output_path = path;
      } else {
        return false;
      }
    } else if (std::strchr("HSW", l) != nullptr && s->output_letter == 0) {
      // H and S are stored as W too; they differ only in the barcode kind.
      s->output_letter = 'W';
      s->output_path = path;
      if (l == 'H') s->barcode_kind = BARCODE_VGX;
      if (l == 'S') s->barcode_kind = BARCODE_POSTSCRIPT;
    } else {
      return false;
    }
  }
  // This waits until all arguments are read: with -h d:a t:b the output stays T, while setting W
  // in the loop would have made t:b a refused extra output.
  if (kind_option && s->output_letter == 0) s->output_letter = 'W';
  return true;
}

}  // namespace tarconv
