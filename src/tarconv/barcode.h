// The barcode generator: a program read from its container, cut into rows and written as a
// VGX printer raster file, a PostScript file or a wand hex dump.
#pragma once

#include "tarconv/run_settings.h"

namespace tarconv {

// Runs the barcode action: the input of `s` (one file), the output named by `s` or after the
// input, the name argument as the title, the form chosen by /h, /s or /w.
void run_barcode(const RunSettings& s);

}  // namespace tarconv
