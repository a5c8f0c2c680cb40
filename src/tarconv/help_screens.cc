// The help screens, line by line.
#include "tarconv/help_screens.h"

#include <span>
#include <string>

#include "platform/console.h"
#include "tarconv/report.h"
#include "tarconv/run_settings.h"

namespace tarconv {

// What the help takes from the platform layer: whether the terminal shows UTF-8.
using zor::console_shows_utf8;

namespace {

// The first entry doubles as the result of identification_line, so it must stay first. The empty
// last entry separates the heading from kGeneralBody.
constexpr const char* kGeneralHead[] = {
    "User-Code File Converter/Compiler/De-compiler/Bar-Code Generator  Version 1.15",
    "Part of the zorkit programs; see the tarconv manual page for the whole command line.",
    "",
};

// Printed ahead of kZorUsage on the L screen. It has no empty line at its end, so the usage
// heading follows directly.
constexpr const char* kZorFormat[] = {
    "ZOR Format:",
    "File structure used for Torlink mass-storage devices.",
    "The volume layout is described in the tarconv and zortool manual pages of this kit.",
    "Utilities for ZOR volumes on the PC: zortool and zor2dos, in this kit.",
};

// A single string and not an array, so show_help prints it with help_line, between the format and
// the usage of P41.
constexpr const char* kP41Where =
    "P41 archives are kept in collections of Tarsel programs, one program per file.";

// Shared by the three bar code variants. It already ends with the usage heading, so the variant
// tables start straight with their conversion line.
constexpr const char* kBarcodeHead[] = {
    "Barcode Generator:",
    "The bar code rows follow the program bar code layout of the Tarsel wand handbook.",
    "",
    "Usage: optional parameters are surrounded by <>",
};

// The last line offers /h and /s too, but show_help has no case for H or S: those screens come
// from case 'W', picked by the barcode kind. A format added to this list needs a matching case
// there.
constexpr const char* kGeneralBody[] = {
    "Supported File Formats:",
    "  ZOR [ /l ]: transfer file for Portula, and Ferrax",
    "  P41 [ /p ]: archive file for Tarsel programs on ftp sites",
    "  RAW [ /r ]: input/output file for ZORTOOL",
    "  DAT [ /d ]: input/output file for Simvex (using INP, OUTP)",
    "  BIN [ /b ]: output file from Kompa",
    "  TXT [ /t ]: program listing (text)",
    "  VGX [ /h ]: barcode printable file (Quorvane VGX)",
    "  PS  [ /s ]: barcode printable file (Postcript)",
    "  WND [ /w ]: barcode hex dump (Wand file)",
    "",
    "File Converter:",
    "  [ ZOR, P41, RAW, DAT, BIN ] => [ BIN, DAT, RAW, P41, ZOR ]",
    "Compiler:",
    "  [ TXT ] => [ ZOR, P41, RAW, DAT, BIN ]",
    "De-compiler:",
    "  [ ZOR, P41, RAW, DAT, BIN ] => [ TXT ]",
    "Bar-Code Generator:",
    "  [ RAW ] => [ VGX, PS, WND ]",
    "Use a single option[ /b, /d, /h, /l, /p, /r, /s, /t, or /w ] for help.",
};

// Appended to the B, D, L, P and R screens, whose TXT outputs take these switches, so a change
// here shows on all five. The two adjacent literals around the 0xC3 byte join into one help line;
// a comma between them would split it.
constexpr const char* kDecompilerOptions[] = {
    "  De-compiler Options:",
    "   /a - append text using: [ \"\xC3"
    "text\" ], instead of: [ >\"text\" ]",
    "   /n - generate line numbers",
    "   /x - use [ XROM mm,ff ] for Ext/Time functions: [ X<>F ] => [ XROM 25,46 ]",
};

// By the layout described, 300 bytes of code have the header 01 2C; with header and checksum that
// makes 303 bytes, filled up to 384, three blocks of 128.
constexpr const char* kBinScreen[] = {
    "BIN Format:",
    "[2-byte header] + [compiled code] + [1-byte checksum] + [trailer]",
    "  [2-byte header] - size of [compiled code] in big-endian format",
    "  [1-byte checksum] - sum of all [compiled code]+[2-byte header]",
    "  [trailer] - filler bytes, so that filesize = multiple 128-byte blocks",
    "Usage: optional parameters are surrounded by <>",
    " BIN file(s) to ZOR file ( ZOR name = <name> or [infile] )",
    "   /b=infile<.bin>  /l<=outfile.zor>  <name>",
    "",
    " BIN file to P41 file ( P41 name = <name> or [infile] )",
    "   /b=infile<.bin>  /p<=outfile.p41>  <name>",
    "",
    " BIN file to RAW file ( remove 2-byte header )",
    "   /b=infile<.bin>  /r<=outfile.raw>  </k>",
    "",
    " BIN file to DAT file ( hex digits in ASCII form )",
    "   /b=infile<.bin>  /d<=outfile.dat>",
    "",
    " BIN file to TXT file ( de-compile )",
    "   /b=infile<.bin>  /t<=outfile.txt>  </a>  </n>  </x>",
};

// The 4-byte header and the "2-byte header" removed for RAW are the same thing counted two ways:
// four hex digits in ASCII stand for two bytes. A code size of 300 is written as the digits 012C.
constexpr const char* kDatScreen[] = {
    "DAT Format:",
    "[4-byte header] + [compiled code] + [2-byte checksum]",
    "  [4-byte header] - size of [compiled code] in big-endian format",
    "  [2-byte checksum] - sum of [compiled code]+size of [compiled code]",
    " All bytes are hex digits in ASCII form.",
    "Usage: optional parameters are surrounded by <>",
    " DAT file(s) to ZOR file ( ZOR name = <name> or [infile] )",
    "   /d=infile<.dat>  /l<=outfile.zor>  <name>",
    "",
    " DAT file to P41 file ( P41 name = <name> or [infile] )",
    "   /d=infile<.dat>  /p<=outfile.p41>  <name>",
    "",
    " DAT file to RAW file ( remove 2-byte header )",
    "   /d=infile<.dat>  /r<=outfile.raw>  </k>",
    "",
    " DAT file to TXT file ( de-compile )",
    "   /d=infile<.dat>  /t<=outfile.txt>  </a>  </n>  </x>",
};

// The name means two things here: for a conversion it is the program to search for, for a
// directory listing it is a filter. This matches the two L rows of the driver's action table.
constexpr const char* kZorUsage[] = {
    "Usage: optional parameters are surrounded by <>",
    " ZOR file to P41 file ( search ZOR name: <name>, <outfile> or [infile] )",
    "   /l=infile<.zor>  /p<=outfile.p41>  <name>",
    "",
    " ZOR file to RAW file",
    "   /l=infile<.zor>  /r<=outfile.raw>  <name>  </k>",
    "",
    " ZOR file to DAT file ( hex digits in ASCII form )",
    "   /l=infile<.zor>  /d<=outfile.dat>  <name>",
    "",
    " ZOR directory listing ( search for <name> only, if specified )",
    "   /l=infile<.zor>  <name>",
    "",
    " ZOR file to TXT file ( de-compile )",
    "   /l=infile<.zor>  /t<=outfile.txt>  <name>  </a>  </n>  </x>",
};

// Header and blocks are counted apart: 300 bytes of code plus the checksum are 301, filled up to
// 512, so the file has 32 + 512 = 544 bytes.
constexpr const char* kP41Format[] = {
    "P41 Format:",
    "[32-byte header] + [compiled code] + [1-byte checksum] + [trailer]",
    "  [32-byte header] - single ZOR directory entry for the program",
    "  [1-byte checksum] - sum of all [compiled code] bytes",
    "  [trailer] - filler bytes, so that filesize = 32 + multiple 256-byte blocks",
};

// None of these lines offers a name, because the driver refuses one for P41 input; the ZOR entry
// is named from the entry name the P41 file holds.
constexpr const char* kP41Usage[] = {
    "Usage: optional parameters are surrounded by <>",
    " P41 file(s) to ZOR file",
    "   /p=infile<.p41>  /l<=outfile.zor>",
    "",
    " P41 file to RAW file ( remove 32-byte header )",
    "   /p=infile<.p41>  /r<=outfile.raw>  </k>",
    "",
    " P41 file to DAT file ( hex digits in ASCII form )",
    "   /p=infile<.p41>  /d<=outfile.dat>",
    "",
    " P41 file to TXT file ( de-compile )",
    "   /p=infile<.p41>  /t<=outfile.txt>  </a>  </n>  </x>",
};

// There is no header, so the blocks start with the code: 300 bytes and the checksum fill up to
// 512. The bar code outputs also take RAW input but are described on the W screens, not here.
constexpr const char* kRawScreen[] = {
    "RAW Format:",
    "[compiled code] + [1-byte checksum] + [trailer]",
    "  [1-byte checksum] - sum of all [compiled code] bytes",
    "  [trailer] - filler bytes, so that filesize = multiple 256-byte blocks",
    "Usage: optional parameters are surrounded by <>",
    " RAW file(s) to ZOR file ( ZOR name = <name> or [infile] )",
    "   /r=infile<.raw>  /l<=outfile.zor>  <name>",
    "",
    " RAW file to P41 file ( P41 name = <name> or [infile] ) ",
    "   /r=infile<.raw>  /p<=outfile.p41>  <name>",
    "",
    " RAW file to DAT file ( hex digits in ASCII form )",
    "   /r=infile<.raw>  /d<=outfile.dat>",
    "",
    " RAW file to TXT file ( de-compile )",
    "   /r=infile<.raw>  /t<=outfile.txt>  </a>  </n>  </x>",
};

// Printed below kBarcodeHead. The title travels as the name argument of the command line, and the
// quotes keep a title with spaces in one argument.
constexpr const char* kVgxUsage[] = {
    " RAW file to VGX (QV raster graphics) file",
    "   /r=infile<.raw>  /h<=outfile.vgx>  <\"Program Title\">",
    "",
    "To print the barcode, copy the output file to the printer device.",
    "Example: tarconv /r=prog.raw /h \"Program Title\"",
    "         copy prog.vgx lpt1",
};

// Follows the line order of kVgxUsage, with its own switch and extension; a change to the shared
// printing advice belongs in both tables.
constexpr const char* kPostScriptUsage[] = {
    " RAW file to Postcript file",
    "   /r=infile<.raw>  /s<=outfile.ps>  <\"Program Title\">",
    "",
    "To print the barcode, copy the output file to the printer device.",
    "Example: tarconv /r=prog.raw /s \"Program Title\"",
    "         copy prog.ps lpt1",
};

// Has no printing example, because this output is a text dump and not a page for a printer.
constexpr const char* kWandUsage[] = {
    " RAW file to Wand file",
    "   /r=infile<.raw>  /w<=outfile.wnd>  <\"Program Title\">",
    "",
    "The output file will be a 16-byte per row hex dump in text form.",
};

constexpr const char* kTxtScreen[] = {
    "Compiler Rules:",
    "1) Prefixes are case-insensitive: [ rcl 00 ] same as [ RCL 00 ]",
    "2) Postfixes are case-sensitive: [ lbl a ] different from [ lbl A ]",
    "3) Append text is allowed with: [ >\"text\" ], [ \"\\-text\" ], or [ \"\xC3"
    "text\" ]",
    "4) Synthetic instructions are allowed: [ rcl M ], [ sto R ]",
    "5) Synthetic NOP (TEXT0) is allowed using an empty text line: [ \"\" ]",
    "6) Synthetic text is allowed with C-style esc-sequences: [ \"\\0D\\0A\\n\" ]",
    "7) Comments are allowed preceded by [ ; ] or [ # ]: [ # comment ]",
    "8) [ /n ] option - ignore line numbers in text: [ 100 STO 00 ]",
    "9) [ /g ] option - global for[ \"A..J\", \"a..e\" ] with quotes: [ lbl \"A\" ]",
    "Usage: optional parameters are surrounded by <>",
    " TXT file(s) to ZOR file ( ZOR name = <name> or [infile] )",
    "   /t=infile<.txt>  /l<=outfile.zor>  <name>  </g>  </n>",
    "",
    " TXT file to P41 file ( P41 name = <name> or [infile] )",
    "   /t=infile<.txt>  /p<=outfile.p41>  <name>  </g>  </n>",
    "",
    " TXT file to RAW file",
    "   /t=infile<.txt>  /r<=outfile.raw>  </g>  </k>  </n>",
    "",
    " TXT file to DAT file ( hex digits in ASCII form )",
    "   /t=infile<.txt>  /d<=outfile.dat>  </g>  </n>",
};

// Writes one help line; the byte 0xC3 becomes the box-drawing character on a UTF-8 terminal.
void help_line(const char* text) {
  // A copy is needed because the tables are constant and the replacement makes the line longer. On
  // a terminal without UTF-8 the 0xC3 byte goes out unchanged.
  std::string line = text;
  if (console_shows_utf8()) {
    // U+251C takes three bytes in UTF-8 (E2 94 9C), so the search resumes 3 past the replaced
    // position, just behind the inserted character.
    for (std::size_t at = line.find('\xC3'); at != std::string::npos;
         at = line.find('\xC3', at + 3))
      line.replace(at, 1, "\u251C");
  }
  // The line is passed as an argument and not as the format, so a percent sign in a help text
  // would be printed as it stands.
  say("%s", line.c_str());
}

// The span takes its length from the array type, so the tables need no end marker or count, and a
// line can be added to one without further changes. An empty string prints as an empty line.
void help_lines(std::span<const char* const> lines) {
  for (const char* l : lines) help_line(l);
}

}  // namespace

// Points at a string literal, so the result stays valid for the whole run and must not be freed.
const char* identification_line() { return kGeneralHead[0]; }

// Puts each screen together from tables in the order they are to be read: format, usage, then
// options. Letters are matched in upper case; 0 and a letter without a case fall to the general
// screen. The barcode kind is looked at for W alone, so callers can pass it along with other
// letters.
void show_help(char letter, int barcode_kind) {
  switch (letter) {
    case 'B':
      help_lines(kBinScreen);
      help_lines(kDecompilerOptions);
      break;
    case 'D':
      help_lines(kDatScreen);
      help_lines(kDecompilerOptions);
      break;
    case 'L':
      help_lines(kZorFormat);
      help_lines(kZorUsage);
      help_lines(kDecompilerOptions);
      break;
    case 'P':
      help_lines(kP41Format);
      help_line(kP41Where);
      help_lines(kP41Usage);
      help_lines(kDecompilerOptions);
      break;
    case 'R':
      help_lines(kRawScreen);
      help_lines(kDecompilerOptions);
      break;
    case 'T':
      // The de-compiler options are left out, since text is the input here and not the output.
      help_lines(kTxtScreen);
      break;
    case 'W':
      help_lines(kBarcodeHead);
      if (barcode_kind == BARCODE_VGX) {
        help_lines(kVgxUsage);
      } else if (barcode_kind == BARCODE_POSTSCRIPT) {
        // The test on the kind has a plain else after this branch, so a kind that is neither VGX
        // nor PostScript gets the wand screen.
        help_lines(kPostScriptUsage);
      } else {
        help_lines(kWandUsage);
        // Ends the wand screen with an empty line; the other two variants stop at their printing
        // example.
        help_line("");
      }
      break;
    default:
      help_lines(kGeneralHead);
      help_lines(kGeneralBody);
      break;
  }
}

}  // namespace tarconv
