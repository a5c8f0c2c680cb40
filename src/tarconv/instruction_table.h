// The Tarsel instruction set: classes by first byte, every name table, the key assignment byte,
// and the instruction walk that finds where each instruction begins and ends.
//
// One table for every reader of program code: the de-compiler, the end scan of the containers,
// the compiler (which looks names up in the same tables, the module functions in the fixed order
// of its two lists) and the barcode row cutter (which walks instructions with `walk_byte`).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tarconv {

// The number-entry bytes: digit d is NUMBER_DIGIT_0 + d.
inline constexpr uint8_t NUMBER_DIGIT_0 = 0x10;
inline constexpr uint8_t NUMBER_POINT = 0x1A;
inline constexpr uint8_t NUMBER_EXPONENT = 0x1B;
inline constexpr uint8_t NUMBER_MINUS = 0x1C;

// The append mark (0x7F as a text's first byte appends the text), and the bytes of the PC's code
// page that listings show it and Σ as.
inline constexpr uint8_t APPEND_MARK = 0x7F;
inline constexpr uint8_t LISTING_APPEND_MARK = 0xC3;
inline constexpr uint8_t LISTING_SIGMA = 0xE4;

// What an instruction is, by its first byte.
enum InstructionClass : uint8_t {
  CLASS_NULL,           // 0x00: shows nothing, separates two numbers
  CLASS_LABEL_SHORT,    // 0x01-0x0F: LBL 00..LBL 14
  CLASS_NUMBER,         // 0x10-0x1C: one character of number entry
  CLASS_TEXT_JUMP,      // 0x1D-0x1F: GTO, XEQ, W with a text header 0xF0+n and n characters
  CLASS_RECALL_SHORT,   // 0x20-0x2F: RCL 00..RCL 15
  CLASS_STORE_SHORT,    // 0x30-0x3F: STO 00..STO 15
  CLASS_FUNCTION,       // 0x40-0x8F: one-byte functions
  CLASS_REGISTER,       // 0x90-0x9F: register prefix + postfix
  CLASS_XROM,           // 0xA0-0xA7: module function, two bytes
  CLASS_FLAG,           // 0xA8-0xAD: flag prefix + postfix
  CLASS_INDIRECT_JUMP,  // 0xAE: GTO IND / XEQ IND (postfix bit 7)
  CLASS_SPARE,          // 0xAF, 0xB0: spare two-byte codes
  CLASS_JUMP_SHORT,     // 0xB1-0xBF: GTO 00..GTO 14 + distance byte
  CLASS_GLOBAL,         // 0xC0-0xCD: END (3 bytes) or global label (3 + n bytes)
  CLASS_EXCHANGE,       // 0xCE: X<> + postfix
  CLASS_LABEL,          // 0xCF: LBL + postfix
  CLASS_JUMP_LONG,      // 0xD0-0xDF: GTO, label postfix in the third byte
  CLASS_CALL_LONG,      // 0xE0-0xEF: XEQ, laid out as GTO
  CLASS_TEXT,           // 0xF0-0xFF: text of (byte AND 0x0F) characters
};

InstructionClass instruction_class(uint8_t first);

// The fixed name of a one-byte instruction without operand: "LBL 00".."LBL 14" (0x01-0x0F),
// "RCL 00".."STO 15" (0x20-0x3F), the one-byte functions (0x40-0x8F, "+" .. "ADV") and the short
// jumps "GTO 00".."GTO 14" (0xB1-0xBF, whose distance byte is not part of the name). Empty for
// every other byte.
std::string_view fixed_name(uint8_t first);

// The prefix text, with its trailing blank, of the postfix classes: 0x90-0x9F "RCL ".."TONE ",
// 0xA8-0xAD "SF ".."FC? ", 0xCE "X<> ", 0xCF "LBL ". Empty for every other byte.
std::string_view prefix_text(uint8_t first);

// The name of a postfix (its low seven bits): "00".."99", "100", "101", A..J, T Z Y X L M N O P
// Q R, a..e.
std::string_view postfix_name(uint8_t postfix);
inline constexpr uint8_t POSTFIX_INDIRECT = 0x80;

// One named function of a plug-in module: XROM module,function.
struct ModuleFunction {
  uint8_t module;
  uint8_t function;
  const char* name;
};

// The compiler's two lists, in their fixed search order: the main list (353 names, by module 25,
// 26, 29, 28, 23, 17, 18, 22, 24, 27 and within a module by function number) and the short list
// (8 names: 18,4 to 18,10 and 27,6). Together they hold every named module function once.
std::span<const ModuleFunction> module_functions_main();
std::span<const ModuleFunction> module_functions_short();

// The name of module function `module`,`function`, or nullptr when it has none. Where a name
// occurs in two modules each keeps its own entry; this looks up by number.
const char* module_function_name(int module, int function);

// The two bytes of XROM mm,ff, and back.
struct XromCode {
  int module;    // 0..31
  int function;  // 0..63
};
XromCode xrom_decode(uint8_t first, uint8_t second);
void xrom_encode(int module, int function, uint8_t bytes[2]);

// The key assignment byte of a global label: 0 for none, else (column - 1) * 16 + row, plus 8
// for the shifted key.
struct KeyAssignment {
  bool assigned = false;
  bool shifted = false;
  int row = 0;
  int column = 0;
};
KeyAssignment key_decode(uint8_t key);
uint8_t key_encode(int row, int column, bool shifted);
// The keys a listing may assign: rows 1-8, columns 1-5, except row 3 column 1 (the shift key)
// and column 5 of rows 4 to 8.
bool key_allowed(int row, int column);

// The instruction walk: fed one program byte at a time, it tells where instructions begin and
// end. Its state survives between chunks, so a caller may cut the bytes anywhere.
struct InstructionWalk {
  uint8_t first = 0;      // first byte of the instruction in progress
  uint8_t seen = 0;       // its bytes seen so far; 0 between instructions
  uint8_t remaining = 0;  // bytes still to come once the length is known
  uint8_t waiting = 0;    // WAIT_* while the length is not known yet
};

enum WalkEvent : int {
  WALK_BEGIN = 1,     // this byte is the first of an instruction
  WALK_COMPLETE = 2,  // this byte is the last of an instruction
  WALK_END = 4,       // ... and that instruction is an END
};

// Takes the next program byte; returns the WALK_* events it makes. A number byte or a null byte
// is an instruction of its own (numbers are runs of such instructions).
int walk_byte(InstructionWalk* walk, uint8_t byte);

// True while the walk is inside an instruction (more bytes are needed to finish it).
inline bool walk_in_instruction(const InstructionWalk& walk) { return walk.seen != 0; }

// The longest instruction: a global label with a 15-byte text header (3 + 15 bytes).
inline constexpr int MAX_INSTRUCTION_BYTES = 18;

}  // namespace tarconv
