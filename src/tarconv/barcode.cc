// The barcode run (see barcode.h): input and output, the head, the rows chunk by chunk, the
// tail with the numbers filled in, and the summary lines.
#include "tarconv/barcode.h"

#include <cstdio>

#include "tarconv/barcode_postscript.h"
#include "tarconv/barcode_rows.h"
#include "tarconv/barcode_vgx.h"
#include "tarconv/barcode_wand.h"
#include "tarconv/driver.h"
#include "tarconv/program_format.h"
#include "tarconv/report.h"

namespace tarconv {
namespace {

struct BarcodeForm {
  int kind;               // BARCODE_*
  const char* name;       // in the "Barcode[ %s ]" line
  const char* extension;  // of the default output name
  void (*head)(BarcodeOutput* out);
  void (*row)(BarcodeOutput* out, const BarcodeRow& row);
  void (*tail)(BarcodeOutput* out, long registers);
};

constexpr BarcodeForm kForms[] = {
    {BARCODE_WAND, "Hex Dump", ".WND", wand_head, wand_row, wand_tail},
    {BARCODE_VGX, "QV VGX", ".VGX", vgx_head, vgx_row, vgx_tail},
    {BARCODE_POSTSCRIPT, "Postcript", ".PS", postscript_head, postscript_row, postscript_tail},
};

const BarcodeForm& form_of(int kind) {
  for (const BarcodeForm& f : kForms)
    if (f.kind == kind) return f;
  return kForms[0];
}

struct RowWriting {
  const BarcodeForm* form;
  BarcodeOutput* out;
  long rows = 0;
};

void write_row(void* context, const BarcodeRow& row) {
  auto* w = static_cast<RowWriting*>(context);
  w->form->row(w->out, row);
  ++w->rows;
}

}  // namespace

BarcodeWritten write_barcode(ProgramInput* in, BarcodeOutput* out, int kind) {
  const BarcodeForm& form = form_of(kind);
  form.head(out);
  RowCutter cutter;
  start_rows(&cutter);
  RowWriting writing{&form, out};
  uint8_t chunk[CHUNK_BYTES];
  while (!cutter.done && !out->failed) {
    int n = read_program_chunk(in, chunk);  // a short read has printed its message
    if (n <= 0) break;
    cut_rows(&cutter, chunk, n, write_row, &writing);
  }
  finish_rows(&cutter, write_row, &writing);
  if (writing.rows > 0) form.tail(out, registers_needed(cutter.program_bytes));
  return {writing.rows, cutter.program_bytes};
}

void run_barcode(const RunSettings& s) {
  // The action table sends RAW input here; any container's reader would serve.
  const ProgramFormat& in_format = *format_for_letter(s.input_letter);
  const BarcodeForm& form = form_of(s.barcode_kind);
  InputSelection sel;
  if (!select_inputs(s, in_format.extension, 1, form.extension, false, &sel)) return;
  const std::string& path = sel.paths.front();
  ProgramInput in;
  if (!open_input_checked(&in, path, in_format, &sel.output_path)) return;
  if (!take_program_out(&in, std::string())) {
    close_program_input(&in);
    return;
  }
  std::FILE* file = open_output_file(sel.output_path);
  if (file == nullptr) {
    close_program_input(&in);
    return;
  }
  say("Barcode[ %s ]:  [ %s ] => [ %s ]", form.name, path.c_str(), sel.output_path.c_str());

  BarcodeOutput out;
  out.file = file;
  if (s.has_name) out.title = s.name;
  BarcodeWritten written = write_barcode(&in, &out, s.barcode_kind);
  close_program_input(&in);
  long length = 0;
  if (std::fflush(file) != 0) out.failed = true;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  if (std::fclose(file) != 0) out.failed = true;
  if (out.failed) {
    fail("Error writing to: %s", sel.output_path.c_str());
  } else if (written.rows > 0) {
    say(" Program Size[ %04lX ]  ( %ld bytes )", static_cast<unsigned long>(written.program_bytes),
        written.program_bytes);
    say(" Program Registers Needed: %ld", registers_needed(written.program_bytes));
  }
  // An output without a row is no barcode.
  if (written.rows == 0) {
    delete_output(sel.output_path);
    length = 0;
  }
  say("%ld bytes written.", length);
}

}  // namespace tarconv
