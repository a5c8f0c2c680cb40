// The three help pages of the command line.
#pragma once

namespace zor {

// Writes the pages to standard error, each followed by the press-any-key prompt; stops when
// the user answers with Esc.
void show_help_pages();
// The same pages on standard output without the pauses between them (--help).
bool print_help_pages();  // false when standard output took not all of it

}  // namespace zor
