// The five help pages of zor2dos.
#pragma once

namespace zor {

// Writes the pages to standard output, with `pause` each of the first four followed by the
// press-any-key prompt (Esc there ends the help at once); without it (--help) all in one go.
// False when standard output did not take every line.
bool show_zor2dos_help(bool pause);

}  // namespace zor
