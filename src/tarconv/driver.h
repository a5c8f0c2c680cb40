// The converter driver: the action table, input selection, output naming and opening, the
// program-name rules and the conversion run over several files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tarconv/run_settings.h"

namespace tarconv {

struct ProgramFormat;
struct ProgramInput;

// Runs tarconv on the arguments (after the program name). The exit status carries no meaning.
int tarconv_main(const std::vector<std::string>& args);

// The input files of a run and its output path.
struct InputSelection {
  std::vector<std::string>
      paths;                // the files to process, in order (directory of the pattern + name)
  std::string pattern;      // the full-path pattern that found them
  long found = 0;           // how many files it matched
  std::string output_path;  // full path; empty when the action writes no file
};

// Selects the files of `s.input_path` (trying `default_extension`, then the path as a folder),
// at most `max_files` of them (0: any number), and names the output: `s.output_path`, or, with
// `output_extension` set, the first file's base name plus that extension in the current
// folder. `image_output` refuses an unnamed output for several files. Prints the message and
// returns false on failure.
bool select_inputs(const RunSettings& s, const char* default_extension, long max_files,
                   const char* output_extension, bool image_output, InputSelection* sel);

// The default output name for a found input: its base name (up to the last ".") and `extension`
// ("." and upper-case letters) in the case style of the found name: lower case when the name has
// a lower-case letter, upper case otherwise.
std::string default_output_name(const std::string& found_name, const char* extension);

// Opens an input file of `format` for reading: refused when it is `output_path` (when given) or
// holds no more than the format's header. Prints the message and returns false on failure.
bool open_input_checked(ProgramInput* in, const std::string& path, const ProgramFormat& format,
                        const std::string* output_path);

// Opens the output file, asking before an existing file is replaced. Returns nullptr, after
// printing why, when there is no output.
std::FILE* open_output_file(const std::string& path);

// Deletes an output that holds nothing worth keeping. Only a plain file goes: a device or pipe
// named as the output (/dev/null, say) stays where it is.
void delete_output(const std::string& path);

// The entry name of a ZOR or P41 output (or the name searched in a ZOR input): `given` when it
// is 1 to 10 letters and digits, else the base name of `input_path` in upper case (with a
// warning when `given` held another character).
std::string program_name(const std::string* given, const std::string& input_path);

}  // namespace tarconv
