// Name tables and the instruction walk of the Tarsel instruction set (see instruction_table.h).
#include "tarconv/instruction_table.h"

#include <array>
#include <string>

namespace tarconv {
namespace {

// One-byte functions 0x40-0x8F, row by row.
constexpr const char* kFunctions[80] = {
    "+",    "-",    "*",     "/",    "X<Y?",  "X>Y?", "X<=Y?", "S+",    "S-",     "HMS+",
    "HMS-", "MOD",  "%",     "%CH",  "P-R",   "R-P",  "LN",    "X^2",   "SQRT",   "Y^X",
    "CHS",  "E^X",  "LOG",   "10^X", "E^X-1", "SIN",  "COS",   "TAN",   "ASIN",   "ACOS",
    "ATAN", "DEC",  "1/X",   "ABS",  "FACT",  "X#0?", "X>0?",  "LN1+X", "X<0?",   "X=0?",
    "INT",  "FRC",  "D-R",   "R-D",  "HMS",   "HR",   "RND",   "OCT",   "CLS",    "X<>Y",
    "PI",   "CLST", "R^",    "RDN",  "LASTX", "CLX",  "X=Y?",  "X#Y?",  "SIGN",   "X<=0?",
    "MEAN", "SDEV", "AVIEW", "CLD",  "DEG",   "RAD",  "GRAD",  "ENTER", "STOP",   "RTN",
    "BEEP", "CLA",  "ASHF",  "PSE",  "CLRG",  "AOFF", "AON",   "OFF",   "PROMPT", "ADV",
};

// Indexed by the first byte minus 0x90, so the order is fixed by the instruction codes. Each text
// ends in a space, so a postfix name can be added directly: 0x91 with postfix 5 reads "STO 05".
constexpr const char* kRegisterPrefixes[16] = {
    "RCL ",  "STO ",  "ST+ ",  "ST- ",  "ST* ", "ST/ ", "ISG ", "DSE ",
    "VIEW ", "SREG ", "ASTO ", "ARCL ", "FIX ", "SCI ", "ENG ", "TONE ",
};
// Indexed by the first byte minus 0xA8: 0xAA is entry 2, "FS?C ".
constexpr const char* kFlagPrefixes[6] = {"SF ", "CF ", "FS?C ", "FC?C ", "FS? ", "FC? "};

// Postfix values 102-127 by their letters.
constexpr char kPostfixLetters[] = "ABCDEFGHIJTZYXLMNOPQRabcde";

// Main list: by module 25, 26, 29, 28, 23, 17, 18, 22, 24, 27, then by function number.
constexpr ModuleFunction kMainList[] = {
    // module 25
    {25, 1, "ALENG"},
    {25, 2, "ANUM"},
    {25, 3, "APPCHR"},
    {25, 4, "APPREC"},
    {25, 5, "ARCLREC"},
    {25, 6, "AROT"},
    {25, 7, "ATOX"},
    {25, 8, "CLFL"},
    {25, 9, "CLKEYS"},
    {25, 10, "CRFLAS"},
    {25, 11, "CRFLD"},
    {25, 12, "DELCHR"},
    {25, 13, "DELREC"},
    {25, 14, "EMDIR"},
    {25, 15, "FLSIZE"},
    {25, 16, "GETAS"},
    {25, 17, "GETKEY"},
    {25, 18, "GETP"},
    {25, 19, "GETR"},
    {25, 20, "GETREC"},
    {25, 21, "GETRX"},
    {25, 22, "GETSUB"},
    {25, 23, "GETX"},
    {25, 24, "INSCHR"},
    {25, 25, "INSREC"},
    {25, 26, "PASN"},
    {25, 27, "PCLPS"},
    {25, 28, "POSA"},
    {25, 29, "POSFL"},
    {25, 30, "PSIZE"},
    {25, 31, "PURFL"},
    {25, 32, "RCLFLAG"},
    {25, 33, "RCLPT"},
    {25, 34, "RCLPTA"},
    {25, 35, "REGMOVE"},
    {25, 36, "REGSWAP"},
    {25, 37, "SAVEAS"},
    {25, 38, "SAVEP"},
    {25, 39, "SAVER"},
    {25, 40, "SAVERX"},
    {25, 41, "SAVEX"},
    {25, 42, "SEEKPT"},
    {25, 43, "SEEKPTA"},
    {25, 44, "SIZE?"},
    {25, 45, "STOFLAG"},
    {25, 46, "X<>F"},
    {25, 47, "XTOA"},
    {25, 49, "ASROOM"},
    {25, 50, "CLRGX"},
    {25, 51, "ED"},
    {25, 52, "EMDIRX"},
    {25, 53, "EMROOM"},
    {25, 54, "GETKEYX"},
    {25, 55, "RESZFL"},
    {25, 56, "SREG?"},
    {25, 57, "X=NN?"},
    {25, 58, "X#NN?"},
    {25, 59, "X<NN?"},
    {25, 60, "X<=NN?"},
    {25, 61, "X>NN?"},
    {25, 62, "X>=NN?"},
    // module 26
    {26, 1, "ADATE"},
    {26, 2, "ALMCAT"},
    {26, 3, "ALMNOW"},
    {26, 4, "ATIME"},
    {26, 5, "ATIME24"},
    {26, 6, "CLK12"},
    {26, 7, "CLK24"},
    {26, 8, "CLKT"},
    {26, 9, "CLKTD"},
    {26, 10, "CLOCK"},
    {26, 11, "CORRECT"},
    {26, 12, "DATE"},
    {26, 13, "DATE+"},
    {26, 14, "DDAYS"},
    {26, 15, "DMY"},
    {26, 16, "DOW"},
    {26, 17, "MDY"},
    {26, 18, "RCLAF"},
    {26, 19, "RCLSW"},
    {26, 20, "RUNSW"},
    {26, 21, "SETAF"},
    {26, 22, "SETDATE"},
    {26, 23, "SETIME"},
    {26, 24, "SETSW"},
    {26, 25, "STOPSW"},
    {26, 26, "SW"},
    {26, 27, "T+X"},
    {26, 28, "TIME"},
    {26, 29, "XYZALM"},
    {26, 31, "CLALMA"},
    {26, 32, "CLALMX"},
    {26, 33, "CLRALMS"},
    {26, 34, "RCLALM"},
    {26, 35, "SWPT"},
    // module 29
    {29, 1, "ACA"},
    {29, 2, "ACCHR"},
    {29, 3, "ACCOL"},
    {29, 4, "ACSPEC"},
    {29, 5, "ACX"},
    {29, 6, "BLDSPEC"},
    {29, 8, "PRA"},
    {29, 9, "PRAXIS"},
    {29, 10, "PRBUF"},
    {29, 11, "PRFLAGS"},
    {29, 12, "PRKEYS"},
    {29, 14, "PRPLOT"},
    {29, 15, "PRPLOTP"},
    {29, 16, "PRREG"},
    {29, 17, "PRREGX"},
    {29, 18, "PRS"},
    {29, 19, "PRSTK"},
    {29, 20, "PRX"},
    {29, 21, "REGPLOT"},
    {29, 22, "SKPCHR"},
    {29, 23, "SKPCOL"},
    {29, 24, "STKPLOT"},
    {29, 25, "FMT"},
    // module 28
    {28, 1, "CREATE"},
    {28, 2, "DIR"},
    {28, 4, "PURGE"},
    {28, 5, "READA"},
    {28, 6, "READK"},
    {28, 7, "READP"},
    {28, 8, "READR"},
    {28, 9, "READRX"},
    {28, 10, "READS"},
    {28, 11, "READSUB"},
    {28, 12, "RENAME"},
    {28, 13, "SEC"},
    {28, 14, "SEEKR"},
    {28, 15, "UNSEC"},
    {28, 16, "VERIFY"},
    {28, 17, "WRTA"},
    {28, 18, "WRTK"},
    {28, 19, "WRTP"},
    {28, 20, "WRTPV"},
    {28, 21, "WRTR"},
    {28, 22, "WRTRX"},
    {28, 23, "WRTS"},
    {28, 24, "ZERO"},
    {28, 27, "AUTOIO"},
    {28, 28, "FINDIO"},
    {28, 29, "INA"},
    {28, 30, "IND"},
    {28, 31, "INSTAT"},
    {28, 32, "LISTEN"},
    {28, 33, "LOCAL"},
    {28, 34, "MANIO"},
    {28, 35, "OUTA"},
    {28, 36, "PWRDN"},
    {28, 37, "PWRUP"},
    {28, 38, "REMOTE"},
    {28, 39, "SELECT"},
    {28, 40, "STOPIO"},
    {28, 41, "TRIGGER"},
    // module 23
    {23, 1, "COPYFL"},
    {23, 2, "DIRX"},
    {23, 3, "FLLENG"},
    {23, 4, "FLTYPE"},
    {23, 5, "MCOPY"},
    {23, 6, "MCOPYPV"},
    {23, 7, "MVERIFY"},
    {23, 9, "ALENGIO"},
    {23, 10, "ANUNDEL"},
    {23, 11, "ATOXL"},
    {23, 12, "ATOXR"},
    {23, 13, "ATOXX"},
    {23, 14, "XTOAL"},
    {23, 15, "XTOAR"},
    {23, 16, "X<>FIO"},
    {23, 17, "YTOAX"},
    {23, 19, "AID"},
    {23, 20, "CLRDEV"},
    {23, 21, "CLRLOOP"},
    {23, 22, "DEVL"},
    {23, 23, "DEVT"},
    {23, 24, "FINDAID"},
    {23, 25, "ID"},
    {23, 26, "INAC"},
    {23, 27, "INACL"},
    {23, 28, "INAE"},
    {23, 29, "INAN"},
    {23, 30, "INXB"},
    {23, 31, "INP"},
    {23, 32, "LOCK"},
    {23, 33, "NLOOP"},
    {23, 34, "NOTREM"},
    {23, 35, "OUTAC"},
    {23, 36, "OUTACL"},
    {23, 37, "OUTAE"},
    {23, 38, "OUTAN"},
    {23, 39, "OUTXB"},
    {23, 40, "OUTP"},
    {23, 41, "POLL"},
    {23, 42, "POLLD"},
    {23, 43, "POLLE"},
    {23, 44, "POLLUNC"},
    {23, 45, "RCLSEL"},
    {23, 46, "SRQ?"},
    {23, 47, "STAT"},
    {23, 48, "XFER"},
    {23, 49, "XFERC"},
    {23, 50, "XREFCL"},
    {23, 51, "XFERE"},
    {23, 52, "XFERN"},
    {23, 54, "ADROFF"},
    {23, 55, "ADRON"},
    {23, 56, "DDL"},
    {23, 57, "DDT"},
    {23, 58, "LAD"},
    {23, 59, "SEND"},
    {23, 60, "TAD"},
    {23, 61, "UNL"},
    {23, 62, "UNT"},
    // module 17
    {17, 1, "CLIPUU"},
    {17, 2, "CSIZE"},
    {17, 3, "CSIZEO"},
    {17, 4, "DGTIZE"},
    {17, 5, "DRAW"},
    {17, 6, "FRAME"},
    {17, 7, "GCLEAR"},
    {17, 8, "IDRAW"},
    {17, 9, "IMOVE"},
    {17, 10, "IPLOT"},
    {17, 11, "LABEL"},
    {17, 12, "LDIR"},
    {17, 13, "LIMIT"},
    {17, 14, "LOCATD"},
    {17, 15, "LOCATE"},
    {17, 16, "LORG"},
    {17, 17, "LTYPE"},
    {17, 18, "LTYPEO"},
    {17, 19, "LXAXIS"},
    {17, 20, "LYAXIS"},
    {17, 21, "MOVE"},
    {17, 22, "PEN"},
    {17, 23, "PENDN"},
    {17, 24, "PENUP"},
    {17, 25, "PINIT"},
    {17, 26, "PLOT"},
    {17, 27, "PLREGX"},
    {17, 28, "RATIO"},
    {17, 29, "RPLOT"},
    {17, 30, "SCALE"},
    {17, 31, "SETGU"},
    {17, 32, "SETUU"},
    {17, 33, "TICLEN"},
    {17, 34, "UNCLIP"},
    {17, 35, "WHERE"},
    {17, 36, "XAXIS"},
    {17, 37, "XAXISO"},
    {17, 38, "YAXIS"},
    {17, 39, "YAXISO"},
    // module 18
    {18, 1, "PCLBUF"},
    {18, 2, "PDIR"},
    {18, 3, "PRCL"},
    {18, 11, "BC"},
    {18, 12, "BCA"},
    {18, 13, "BCAA"},
    {18, 14, "BCCKSM"},
    {18, 15, "BCO"},
    {18, 16, "BCP"},
    {18, 17, "BCREGX"},
    {18, 18, "BCSIZE"},
    {18, 19, "BCX"},
    {18, 20, "BCXS"},
    // module 22
    {22, 1, "A-BUF"},
    {22, 2, "A=BUF?"},
    {22, 3, "A=BUFX?"},
    {22, 4, "AAD"},
    {22, 5, "AAU"},
    {22, 6, "AIPT"},
    {22, 7, "BSIZE?"},
    {22, 8, "BSIZEX"},
    {22, 9, "BUF-AX"},
    {22, 10, "BUF-RGX"},
    {22, 11, "BUF-XA"},
    {22, 12, "BUF-XB"},
    {22, 13, "CF33"},
    {22, 14, "CMD"},
    {22, 15, "DDL"},
    {22, 16, "DDT"},
    {22, 17, "FRAV?"},
    {22, 18, "FRNS?"},
    {22, 19, "GET"},
    {22, 20, "GTL"},
    {22, 21, "IDY"},
    {22, 22, "IFCR?"},
    {22, 23, "IFC"},
    {22, 24, "INBIN"},
    {22, 25, "INBUFX"},
    {22, 26, "LAD"},
    {22, 27, "LPD"},
    {22, 28, "MIPT"},
    {22, 29, "MONITOR"},
    {22, 30, "NRD"},
    {22, 31, "NRE"},
    {22, 32, "ORAV?"},
    {22, 33, "OUTBIN"},
    {22, 34, "OUTBINY"},
    {22, 35, "OUTBUFX"},
    {22, 36, "PT="},
    {22, 37, "PT?"},
    {22, 38, "PRBYTES"},
    {22, 39, "PRFRMS"},
    {22, 40, "REN"},
    {22, 41, "RFRM"},
    {22, 42, "RG-BUFX"},
    {22, 43, "RG=BUF?"},
    {22, 44, "RREG"},
    {22, 45, "SAI"},
    {22, 46, "SCOPE"},
    {22, 47, "SDA"},
    {22, 48, "SDC"},
    {22, 49, "SDI"},
    {22, 50, "SF33"},
    {22, 51, "SRQR?"},
    {22, 52, "SST"},
    {22, 53, "TAD"},
    {22, 54, "TCT"},
    {22, 55, "UNL"},
    {22, 56, "UNT"},
    {22, 57, "WFRM"},
    {22, 58, "WREG"},
    {22, 59, "X-BUF"},
    {22, 60, "X=BUF?"},
    {22, 61, "X<>FLAG"},
    // module 24
    {24, 1, "AND"},
    {24, 2, "ASIZE?"},
    {24, 3, "A-XL"},
    {24, 4, "A-XR"},
    {24, 5, "A-XX"},
    {24, 6, "BININ"},
    {24, 7, "BINVIEW"},
    {24, 8, "BIT?"},
    {24, 9, "HEXIN"},
    {24, 10, "HEXVIEW"},
    {24, 11, "NOT"},
    {24, 12, "OR"},
    {24, 13, "OCTIN"},
    {24, 14, "OCTVIEW"},
    {24, 15, "ROMCHKX"},
    {24, 16, "ROTXY"},
    {24, 17, "XOR"},
    {24, 18, "X-AL"},
    {24, 19, "X-AR"},
    {24, 20, "Y-AX"},
    // module 27
    {27, 1, "WNDDTA"},
    {27, 2, "WNDDTX"},
    {27, 3, "WNDLNK"},
    {27, 4, "WNDSUB"},
    {27, 5, "WNDSCN"},
};

// Short list, searched after the main list by name and first for a quoted XROM operand.
constexpr ModuleFunction kShortList[] = {
    {18, 4, "NEWPLOT"}, {18, 5, "REPLOT"}, {18, 6, "PLINIT"}, {18, 7, "PLTUXY"},
    {18, 8, "PLANOT"},  {18, 9, "Y?"},     {18, 10, "X?"},    {27, 6, "WNDTST"},
};

// Owns the strings that fixed_name and postfix_name hand out as views. An entry of `fixed` left
// empty means that the byte has no complete name of its own.
struct NameTables {
  std::array<std::string, 256> fixed;
  std::array<std::string, 128> postfix;
};

// Valid for 0 to 99 only, with a leading zero: 7 gives "07". For 100 the first character would be
// '0' + 10, a colon, so the table sets 100 and 101 by hand.
std::string two_digits(int n) {
  return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// The tables are built once, on the first call, and are constant from then on. As a static they
// live to the end of the program, which is what keeps the returned views valid.
const NameTables& tables() {
  static const NameTables t = [] {
    NameTables n;
    // Label numbers sit one below their byte: 0x01 is "LBL 00" and 0x0F is "LBL 14". Byte 0x00 is
    // the null class and stays unnamed.
    for (int i = 0; i <= 14; ++i) n.fixed[0x01 + i] = "LBL " + two_digits(i);
    // Here the low four bits are the register number itself, so all 16 values are used: 0x2F is
    // "RCL 15".
    for (int i = 0; i <= 15; ++i) n.fixed[0x20 + i] = "RCL " + two_digits(i);
    for (int i = 0; i <= 15; ++i) n.fixed[0x30 + i] = "STO " + two_digits(i);
    // The 80 names fill 0x40 to 0x8F in order: 0x83 is entry 67, "ENTER". A name inserted or
    // removed in the middle would rename each function after it.
    for (int i = 0; i < 80; ++i) n.fixed[0x40 + i] = kFunctions[i];
    // Shifted by one like the short labels: 0xB1 is "GTO 00" and 0xBF is "GTO 14", while 0xB0
    // belongs to the spare class.
    for (int i = 0; i <= 14; ++i) n.fixed[0xB1 + i] = "GTO " + two_digits(i);
    for (int i = 0; i < 100; ++i) n.postfix[i] = two_digits(i);
    n.postfix[100] = "100";
    n.postfix[101] = "101";
    // The 26 letters cover 102 to 127 exactly: 102 is 'A', 112 is 'T' and 123 is 'a'. Upper and
    // lower case are different postfixes.
    for (int i = 102; i < 128; ++i) n.postfix[i] = std::string(1, kPostfixLetters[i - 102]);
    return n;
  }();
  return t;
}

}  // namespace

// A ladder of upper bounds: each test relies on the earlier ones having failed, so the order
// cannot be changed. 0xA9 fails at 0xA7 and passes at 0xAD, which makes it a flag instruction.
// walk_byte takes the instruction length from this class, so a moved bound shifts how the
// following bytes are split.
InstructionClass instruction_class(uint8_t b) {
  if (b == 0x00) return CLASS_NULL;
  if (b <= 0x0F) return CLASS_LABEL_SHORT;
  if (b <= 0x1C) return CLASS_NUMBER;
  if (b <= 0x1F) return CLASS_TEXT_JUMP;
  if (b <= 0x2F) return CLASS_RECALL_SHORT;
  if (b <= 0x3F) return CLASS_STORE_SHORT;
  if (b <= 0x8F) return CLASS_FUNCTION;
  if (b <= 0x9F) return CLASS_REGISTER;
  if (b <= 0xA7) return CLASS_XROM;
  if (b <= 0xAD) return CLASS_FLAG;
  if (b == 0xAE) return CLASS_INDIRECT_JUMP;
  // Covers two bytes, 0xAF and 0xB0, because 0xAE has been taken by the line before.
  if (b <= 0xB0) return CLASS_SPARE;
  if (b <= 0xBF) return CLASS_JUMP_SHORT;
  if (b <= 0xCD) return CLASS_GLOBAL;
  if (b == 0xCE) return CLASS_EXCHANGE;
  if (b == 0xCF) return CLASS_LABEL;
  if (b <= 0xDF) return CLASS_JUMP_LONG;
  if (b <= 0xEF) return CLASS_CALL_LONG;
  return CLASS_TEXT;
}

// The view points into the static table. It is empty for bytes without a complete name: 0x00, 0x10
// to 0x1F, 0x90 to 0xB0 and 0xC0 upwards.
std::string_view fixed_name(uint8_t first) { return tables().fixed[first]; }

// Gives the text before a postfix, with its trailing space, for the register, flag, exchange and
// long label instructions. Other first bytes give an empty view, so a caller can tell them apart
// by that.
std::string_view prefix_text(uint8_t first) {
  if (first >= 0x90 && first <= 0x9F) return kRegisterPrefixes[first - 0x90];
  if (first >= 0xA8 && first <= 0xAD) return kFlagPrefixes[first - 0xA8];
  if (first == 0xCE) return "X<> ";
  if (first == 0xCF) return "LBL ";
  return {};
}

// The top bit is masked off, which also keeps the index inside the 128 entries: 0x05 and 0x85 both
// give "05". A caller to whom that bit matters must test it itself.
std::string_view postfix_name(uint8_t postfix) { return tables().postfix[postfix & 0x7F]; }

// A name can stand under two modules: "DDL" is both 23,56 and 22,15. A search by name that stops
// at the first match therefore depends on the list order and finds module 23 first.
std::span<const ModuleFunction> module_functions_main() { return kMainList; }
std::span<const ModuleFunction> module_functions_short() { return kShortList; }

// Searches both lists from front to back. No number pair occurs in both, so their order does not
// affect this lookup: 27,6 is found only in the short list, and 25,48, a gap in the numbering,
// gives nullptr.
const char* module_function_name(int module, int function) {
  for (const auto& list : {module_functions_main(), module_functions_short()})
    for (const ModuleFunction& f : list)
      if (f.module == module && f.function == function) return f.name;
  return nullptr;
}

// The module number is split over the two bytes: its upper three bits are the low bits of the
// first byte, its lower two the top bits of the second. A6 6E gives 6 * 4 + 110 / 64 = 25 and 110
// & 63 = 46, which is "X<>F".
XromCode xrom_decode(uint8_t first, uint8_t second) {
  return {(first & 7) * 4 + second / 64, second & 0x3F};
}

// The reverse of xrom_decode: 25,46 becomes A6 6E. Nothing is checked, so the caller must keep the
// module within 0 to 31 and the function within 0 to 63. Module 32 would give 0xA8, a flag
// instruction, and function 64 would run into the module bits.
void xrom_encode(int module, int function, uint8_t bytes[2]) {
  bytes[0] = static_cast<uint8_t>(0xA0 + module / 4);
  bytes[1] = static_cast<uint8_t>((module % 4) * 64 + function);
}

// Undoes key_encode. A key byte of 0 means no assignment and returns the structure as constructed.
KeyAssignment key_decode(uint8_t key) {
  KeyAssignment k;
  if (key == 0) return k;
  k.assigned = true;
  int value = key;
  // Unshifted keys have 1 to 8 in the low four bits. Shift adds 8, which gives 9 to 15, or for row
  // 8 a carry that leaves 0; so 0 counts as shifted too. 0x20 is 32, less 8 is 24, which reads as
  // row 8, column 2, shifted.
  if (value % 16 < 1 || value % 16 > 8) {
    k.shifted = true;
    value -= 8;
  }
  k.row = value % 16;
  k.column = value / 16 + 1;
  return k;
}

// Rows and columns count from 1: row 3, column 2 gives 16 + 3 = 0x13, or 0x1B with shift. The
// range is not checked here; key_allowed is the test for that.
uint8_t key_encode(int row, int column, bool shifted) {
  return static_cast<uint8_t>((column - 1) * 16 + row + (shifted ? 8 : 0));
}

// Of the 8 by 5 grid, row 3 has no key in column 1 and rows 4 to 8 have none in column 5, which
// leaves 34 positions. Shift plays no part.
bool key_allowed(int row, int column) {
  if (row < 1 || row > 8 || column < 1 || column > 5) return false;
  if (row == 3 && column == 1) return false;
  return !(row >= 4 && column == 5);
}

namespace {
// Kept in the walk between calls. They mark that the next byte decides the length of the
// instruction and is not just one to count off.
enum : uint8_t { WAIT_NONE, WAIT_TEXT_HEADER, WAIT_GLOBAL_SECOND, WAIT_GLOBAL_THIRD };
}

// Takes the code one byte per call and finds the instruction borders without looking ahead; the
// state between calls is in `w`. A walk has to start with `seen` at 0, and bytes must come in
// order without gaps. The result combines flags: BEGIN on the first byte, COMPLETE on the last,
// and 0 in between.
int walk_byte(InstructionWalk* w, uint8_t b) {
  if (w->seen == 0) {
    w->first = b;
    w->seen = 1;
    w->remaining = 0;
    w->waiting = WAIT_NONE;
    switch (instruction_class(b)) {
      // The length is in the text header that follows, so it is not known yet.
      case CLASS_TEXT_JUMP:
        w->waiting = WAIT_TEXT_HEADER;
        break;
      // The third byte tells an end from a label, so two more bytes are needed before the length
      // is known.
      case CLASS_GLOBAL:
        w->waiting = WAIT_GLOBAL_SECOND;
        break;
      case CLASS_REGISTER:
      case CLASS_XROM:
      case CLASS_FLAG:
      case CLASS_INDIRECT_JUMP:
      case CLASS_SPARE:
      case CLASS_JUMP_SHORT:
      case CLASS_EXCHANGE:
      case CLASS_LABEL:
        w->remaining = 1;
        break;
      case CLASS_JUMP_LONG:
      case CLASS_CALL_LONG:
        w->remaining = 2;
        break;
      case CLASS_TEXT:
        // The low four bits are the text length: 0xF3 is followed by three characters, while 0xF0
        // has none and is complete at once.
        w->remaining = b & 0x0F;
        break;
      // The classes not named above are one byte long and leave `remaining` at 0.
      default:
        break;
    }
    // Both conditions are needed: text jumps and globals also have `remaining` at 0 here, but they
    // are still waiting for the byte that sets their length.
    if (w->waiting == WAIT_NONE && w->remaining == 0) {
      w->seen = 0;
      return WALK_BEGIN | WALK_COMPLETE;
    }
    return WALK_BEGIN;
  }
  ++w->seen;
  switch (w->waiting) {
    case WAIT_TEXT_HEADER:
      w->waiting = WAIT_NONE;
      // A byte above 0xF0 brings its own count: 1D F3 is followed by three characters, five bytes
      // in all. With 0xF0 or less nothing follows, and the instruction completes on this byte.
      w->remaining = b > 0xF0 ? b & 0x0F : 0;
      break;
    case WAIT_GLOBAL_SECOND:
      // The second byte has no influence on the length, so it only moves the state on.
      w->waiting = WAIT_GLOBAL_THIRD;
      return 0;
    case WAIT_GLOBAL_THIRD:
      w->waiting = WAIT_NONE;
      // Below 0xF0 the three bytes are an end and finish here, with the extra END flag. From 0xF0
      // up it is a label whose low four bits count the bytes still to come: C0 00 F4 takes four
      // more, seven in all.
      if (b < 0xF0) {
        w->seen = 0;
        return WALK_COMPLETE | WALK_END;
      }
      w->remaining = b & 0x0F;
      break;
    default:
      // Cannot go below zero: with nothing to wait for, an instruction gets past its first byte
      // only when `remaining` is at least 1.
      --w->remaining;
      break;
  }
  if (w->remaining != 0) return 0;
  // Makes the next byte start a new instruction. The one-byte and end returns above reset it in
  // the same way; a return of COMPLETE without the reset would read the next first byte as an
  // operand.
  w->seen = 0;
  return WALK_COMPLETE;
}

}  // namespace tarconv
