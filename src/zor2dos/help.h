// The five help pages of zor2dos.
#pragma once

// Writes the pages to standard output, each of the first four followed by the press-any-key
// prompt; Esc there ends the help at once.
void show_zor2dos_help();
