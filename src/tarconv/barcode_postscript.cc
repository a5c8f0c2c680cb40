// The PostScript writer (see barcode_postscript.h). Heights are points from the bottom of a
// letter page, kept in a 32-bit float and stepped down by 32-bit float steps, so that the page
// breaks fall where the printed numbers say (16 rows on the first page, 17 on later ones).
#include "tarconv/barcode_postscript.h"

#include <cmath>
#include <cstdio>

namespace tarconv {
namespace {

constexpr float TOP = 748.00f;
constexpr float TEXT_LEFT = 86.00f;
constexpr float HEAD_STEP = 38.2f;   // after the title line and after the registers line
constexpr float LABEL_STEP = 27.2f;  // from a row's label down to its bars
constexpr float BARS_STEP = 11.0f;   // after the bars
constexpr float PAGE_BOTTOM = 60.4f;

constexpr const char* kProlog[] = {
    "%!PS-Adobe-2.0",
    "%%Creator: \"TARCONV.EXE\", Tarsel Barcode Generator by Velorin.",
    "%%DocumentPaperSizes: letter",
    "%%EndComments",
    "%%EndProlog",
    "",
};

// The bar drawing procedures, after the layout constants.
constexpr const char* kProcedures[] = {
    "",
    "/ps_putbar {",
    "  dup ps_bits add ps_punit mul 2 div ps_center add",
    "  /ps_center exch def",
    "  /ps_bits exch def",
    "  ps_punit mul setlinewidth",
    "  ps_center ps_top moveto",
    "  0 ps_height rlineto stroke",
    "} bind def",
    "",
    "/ps_putbyte {",
    "  /ps_byte exch def",
    "  /ps_mask 128 def",
    "  8 {",
    "    ps_byte ps_mask and 0 eq",
    "    { ps_zero_pen ps_zero_bits }",
    "    { ps_one_pen ps_one_bits }",
    "    ifelse ps_putbar",
    "    /ps_mask ps_mask 2 idiv def",
    "  } repeat",
    "} bind def",
    "",
    "/ps_putrow {",
    "  /ps_bytes exch def",
};

constexpr const char* kRowProcedureEnd[] = {
    "  /ps_bits 0 def",
    "  ps_zero_pen ps_zero_bits ps_putbar",
    "  ps_zero_pen ps_zero_bits ps_putbar",
    "  ps_bytes {",
    "    ps_putbyte",
    "  } repeat",
    "  ps_one_pen ps_one_bits ps_putbar",
    "  ps_zero_pen ps_zero_bits ps_putbar",
    "} bind def",
    "",
    "gsave",
};

// A height as "%.2f" writes it. A float's 24-bit mantissa times 100 is exact in a double, so
// rounding that product to an integer rounds as printf would, without its slow general path.
void put_points(BarcodeOutput* out, float v) {
  long hundredths = std::lrint(static_cast<double>(v) * 100.0);
  put_format(out, "%ld.%02ld", hundredths / 100, hundredths % 100);
}

// "86.00 <y> moveto (", the start of a line of text at the current height.
void put_moveto(BarcodeOutput* out) {
  put_points(out, TEXT_LEFT);
  put_text(out, " ");
  put_points(out, out->y);
  put_text(out, " moveto (");
}

// A page comment with `blanks` places for "Page: %d %d"; remembers where that goes.
void put_page_comment(BarcodeOutput* out, int blanks) {
  long at = output_position(out);
  put_line(out, "%%Page:" + std::string(static_cast<std::size_t>(blanks), ' '));
  if (out->pages < POSTSCRIPT_MAX_PAGES) out->page_comment_at[out->pages] = at + 2;
  ++out->pages;
}

void put_title(BarcodeOutput* out) {
  if (out->title.empty()) return;
  put_line(out, "/Helvetica findfont 14 scalefont setfont");
  put_moveto(out);
  put_text(out, postscript_string(out->title));
  put_line(out, ") show");
}

// A page's comment (`blanks` wide), then its title at the top.
void start_page(BarcodeOutput* out, int blanks) {
  put_page_comment(out, blanks);
  out->y = TOP;
  put_title(out);
  out->y -= HEAD_STEP;
}

}  // namespace

std::string postscript_string(std::string_view text) {
  std::string s;
  for (char c : text) {
    if (c == '\\' || c == '(' || c == ')') s += '\\';
    s += c;
  }
  return s;
}

void postscript_head(BarcodeOutput* out) {
  for (const char* line : kProlog) put_line(out, line);
  put_format(out, "/ps_punit %.2f def\r\n", 0.80);
  put_format(out, "/ps_height %.2f def\r\n", 25.20);
  put_format(out, "/ps_zero_bits %d def\r\n", 3);
  put_format(out, "/ps_zero_pen %d def\r\n", 1);
  put_format(out, "/ps_one_bits %d def\r\n", 5);
  put_format(out, "/ps_one_pen %d def\r\n", 3);
  for (const char* line : kProcedures) put_line(out, line);
  put_format(out, "  /ps_center %.2f def\r\n", 81.80);
  for (const char* line : kRowProcedureEnd) put_line(out, line);
  out->pages = 0;
  start_page(out, 6);
  put_line(out, "/Helvetica findfont 12 scalefont setfont");
  put_moveto(out);
  out->registers_at = output_position(out);
  put_text(out, REGISTERS_BLANK);
  put_line(out, ") show");
  put_line(out, "/Helvetica findfont 8 scalefont setfont");
  out->y -= HEAD_STEP;
}

void postscript_row(BarcodeOutput* out, const BarcodeRow& row) {
  if (out->y < PAGE_BOTTOM) {
    put_line(out, "showpage");
    put_line(out, "");
    start_page(out, 8);
    put_line(out, "/Helvetica findfont 8 scalefont setfont");
  }
  put_moveto(out);
  put_text(out, row_label("Row", row));
  put_line(out, ") show");
  out->y -= LABEL_STEP;
  put_text(out, "/ps_top ");
  put_points(out, out->y);
  put_text(out, " def\r\n");
  // The bytes from the last to the first, so that ps_putrow takes the first from the stack first.
  static constexpr char kHex[] = "0123456789ABCDEF";
  char bytes[1 + 6 * ROW_MAX_BYTES];
  std::size_t at = 0;
  bytes[at++] = ' ';
  for (int i = row.length - 1; i >= 0; --i) {
    for (char c : {' ', '1', '6', '#', kHex[row.bytes[i] >> 4], kHex[row.bytes[i] & 0x0F]})
      bytes[at++] = c;
  }
  put_bytes(out, bytes, at);
  put_format(out, " %d ps_putrow\r\n", row.length);
  out->y -= BARS_STEP;
}

void postscript_tail(BarcodeOutput* out, long registers) {
  put_line(out, "showpage");
  put_line(out, "grestore");
  put_text(out, "%%Trailer");
  overwrite_at(out, out->registers_at, registers_text(registers));
  long numbered = out->pages < POSTSCRIPT_MAX_PAGES ? out->pages : POSTSCRIPT_MAX_PAGES;
  for (long page = 0; page < numbered; ++page) {
    char text[32];
    std::snprintf(text, sizeof text, "Page: %ld %ld", page + 1, out->pages);
    overwrite_at(out, out->page_comment_at[page], text);
  }
}

}  // namespace tarconv
