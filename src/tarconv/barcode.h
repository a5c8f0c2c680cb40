// The barcode generator: a program read from its container, cut into rows and written as a
// VGX printer raster file, a PostScript file or a wand hex dump.
#pragma once

#include "tarconv/barcode_output.h"
#include "tarconv/program_reader.h"
#include "tarconv/run_settings.h"

namespace tarconv {

struct BarcodeWritten {
  long rows = 0;           // rows written
  long program_bytes = 0;  // program bytes put into them
};

// Writes the barcode of the program of `in` (taken out of its container) to `out` in the form
// `kind` (BARCODE_*): the head, the rows chunk by chunk up to the END, and, when a row was
// written, the tail with the register count and page numbers filled in. A failed write sets
// out->failed and ends the rows.
BarcodeWritten write_barcode(ProgramInput* in, BarcodeOutput* out, int kind);

// Runs the barcode action: the input of `s` (one file), the output named by `s` or after the
// input, the name argument as the title, the form chosen by /h, /s or /w.
void run_barcode(const RunSettings& s);

}  // namespace tarconv
