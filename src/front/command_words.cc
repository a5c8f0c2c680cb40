// The option keyword tables and the parser that walks them.
#include "front/command_words.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/error_codes.h"
#include "core/numbers.h"
#include "core/run_options.h"
#include "volume/zor_format.h"

namespace zor {

namespace {

// --- Options ---------------------------------------------------------------------------------

// The arguments being parsed and the one after the current keyword, which some keywords take.
struct OptionCursor {
  // The whole argument list stays in view, so an effect can look at the next argument before
  // deciding whether to consume it.
  Args args;
  std::size_t next;       // index of the argument after the keyword
  std::string_view word;  // the keyword as typed, without its leading "-" or "/"

  // Must be true before take(), which reads args[next] without a bounds check.
  bool has_next() const { return next < args.size(); }
  // Moving `next` on is what keeps parse_options from reading a consumed value as another option
  // word.
  std::string_view take() { return args[next++]; }
};

using OptionEffect = int (*)(OptionCursor&);

// The parser and spells_keyword read `match` differently. The parser compares only that many
// characters and ignores the rest, so IMAGXYZ sets IMAGE; spells_keyword also wants the rest of
// the word to agree with the keyword.
struct OptionKeyword {
  const char* word;
  std::size_t match;  // 0: the whole word
  OptionEffect effect;
};

int set_format_on(OptionCursor&) {
  g_run.format_on = 1;
  return 0;
}
int set_format_off(OptionCursor&) {
  g_run.format_on = 0;
  return 0;
}

// Both keywords set bdat_format, which records that one of them was given, while bdat_format_on
// holds the choice. Either one also makes the destination type BDAT.
int set_bdat_format(int on) {
  g_run.bdat_format_on = on;
  g_run.bdat_format = 1;
  g_run.dest_type = TYPE_BDAT;
  return 0;
}
int set_bformat_on(OptionCursor&) { return set_bdat_format(1); }
int set_bformat_off(OptionCursor&) { return set_bdat_format(0); }

// A text_count of 1 or less is dropped to 0 without complaint; a higher count is a conflict.
// add_text refuses the opposite order, so TEXT cannot follow DFS or IMAGE.
int set_dfs(OptionCursor&) {
  if (g_run.image || g_run.text_count > 1) return ERR_CONFLICT;
  g_run.dfs = 1;
  g_run.text_count = 0;
  return 0;
}

// IMAGE and DFS exclude each other whichever comes first, since each tests the other's flag.
int set_image(OptionCursor&) {
  if (g_run.text_count > 1 || g_run.dfs) return ERR_CONFLICT;
  g_run.image = 1;
  g_run.text_count = 0;
  g_run.ascii_records = 0;
  return 0;
}

int add_unique(OptionCursor&) {
  ++g_run.unique;
  return 0;
}

// A unique count of 1 or less gives way to SKIP and is cleared; a higher one is a conflict.
// set_overwrite treats the count the same way, and the two refuse each other.
int set_skip(OptionCursor&) {
  if (g_run.unique > 1 || g_run.overwrite) return ERR_CONFLICT;
  g_run.skip = 1;
  g_run.unique = 0;
  return 0;
}

int set_overwrite(OptionCursor&) {
  if (g_run.unique > 1 || g_run.skip) return ERR_CONFLICT;
  g_run.overwrite = 1;
  g_run.unique = 0;
  return 0;
}

int set_truncate(OptionCursor&) {
  if (g_run.extension > 1) return ERR_CONFLICT;
  g_run.truncate = 1;
  g_run.extension = 0;
  return 0;
}

int add_extension(OptionCursor&) {
  ++g_run.extension;
  return 0;
}
int add_pause(OptionCursor&) {
  ++g_run.pause;
  return 0;
}
int set_pause(OptionCursor&) {
  g_run.pause = 1;
  return 0;
}
int set_nopause(OptionCursor&) {
  g_run.pause = 0;
  return 0;
}
int set_wstn(OptionCursor&) {
  g_run.wstn = 1;
  return 0;
}
int set_t90(OptionCursor&) {
  g_run.t90 = 1;
  return 0;
}
int set_null(OptionCursor&) {
  g_run.show_deleted = 1;
  return 0;
}

// The next argument's first character, unless it is a letter or digit (then none, and the
// argument stays for the parser).
int set_escape(OptionCursor& at) {
  // With no argument left, escape_char keeps the value it had.
  if (!at.has_next()) return 0;
  std::string_view next = at.args[at.next];
  // An empty argument counts as character 0, which is not alphanumeric: it is consumed and
  // escape_char becomes 0.
  unsigned char first = next.empty() ? 0 : static_cast<unsigned char>(next[0]);
  if (std::isalnum(first)) {
    g_run.escape_char = 0;
    return 0;
  }
  // Only the first character is kept, but the whole argument is consumed.
  g_run.escape_char = first;
  ++at.next;
  return 0;
}

int add_text(OptionCursor&) {
  if (g_run.image || g_run.dfs) return ERR_CONFLICT;
  ++g_run.text_count;
  return 0;
}

int set_ascii(OptionCursor&) {
  g_run.ascii_records = 1;
  g_run.text_count = 0;
  g_run.dest_type = TYPE_ASCII;
  return 0;
}

int set_norx(OptionCursor&) {
  g_run.ascii_records = 0;
  g_run.dest_type = TYPE_NORIX;
  return 0;
}

// Makes no conflict check and leaves text_count alone; parse_options clears text_count at its end
// when `image` is set.
int set_image_type(uint16_t type) {
  g_run.image = 1;
  g_run.dest_type = type;
  return 0;
}
int set_prog(OptionCursor&) { return set_image_type(TYPE_PROG); }
int set_bin(OptionCursor&) { return set_image_type(TYPE_BIN); }

// BDAT [n]: the record length, even and at least 2; 256 when no positive number follows.
int set_bdat(OptionCursor& at) {
  constexpr int32_t kLargestRecord = 0xFFFF;  // the length is kept in 16 bits
  set_image_type(TYPE_BDAT);
  int32_t bytes = 0;
  // A following argument that is not a positive number is not consumed, so the parser reads it as
  // the next option: "BDAT CRLF" gives 256-byte records and then CRLF.
  if (at.has_next() && read_decimal(at.args[at.next], &bytes) && bytes > 0) {
    ++at.next;
  } else {
    bytes = 256;
  }
  // The upper limit comes first, then the low bit is cleared, then the minimum is applied: 131
  // gives 130, 70000 gives 65535 and then 65534, and 1 gives 0 and then 2.
  bytes = std::min(bytes, kLargestRecord) & ~1;
  g_run.bdat_record_bytes = std::max(bytes, 2);
  return 0;
}

// The hexadecimal argument a keyword requires; false when it is missing or not a number.
bool take_hex(OptionCursor& at, uint32_t* value) {
  // The argument is consumed even when it does not parse; the callers then return an error, which
  // ends the parsing.
  return at.has_next() && read_hex(at.take(), value);
}

int set_systm(OptionCursor& at) {
  uint32_t value = 0;
  // Zero is refused just like a missing value. Nothing is stored in g_run until the value has
  // passed.
  if (!take_hex(at, &value) || value == 0) return ERR_MISSING_PARAM;
  g_run.systm_value = value;
  return set_image_type(TYPE_SYSTM);
}

int set_ftype(OptionCursor& at) {
  uint32_t value = 0;
  // The test looks at the low 16 bits, the part that is stored, so a longer number whose low half
  // equals TYPE_END is refused too. Hexadecimal 12345 is stored as 2345.
  if (!take_hex(at, &value) || (value & 0xFFFF) == TYPE_END) return ERR_MISSING_PARAM;
  return set_image_type(static_cast<uint16_t>(value & 0xFFFF));
}

int set_implementation(OptionCursor& at) {
  uint32_t value = 0;
  // All ones is refused; any other 32-bit value, zero included, is accepted. implementation_given
  // is what tells a given zero from no option at all.
  if (!take_hex(at, &value) || value == 0xFFFFFFFFu) return ERR_MISSING_PARAM;
  g_run.implementation = value;
  g_run.implementation_given = 1;
  return 0;
}

int add_append(OptionCursor&) {
  ++g_run.append;
  return 0;
}
int add_use_holes(OptionCursor&) {
  ++g_run.use_holes;
  return 0;
}

int set_zero(OptionCursor&) {
  if (g_run.append > 1) return ERR_CONFLICT;
  g_run.zero_disk = 1;
  return 0;
}

// A crlf count of 0 stands for LF. Once it is set, add_crlf refuses a later CRLF, and a count
// above 1 refuses a later LF.
int set_lf(OptionCursor&) {
  if (g_run.crlf > 1) return ERR_CONFLICT;
  g_run.crlf = 0;
  return 0;
}

int add_crlf(OptionCursor&) {
  if (g_run.crlf == 0) return ERR_CONFLICT;
  ++g_run.crlf;
  return 0;
}

// TAB<n>: 0 to 80 columns; anything else (no number included) keeps the usual 8.
int set_tab(OptionCursor& at) {
  // The table matches TAB on three characters, so the word is at least that long and substr(3)
  // stays in range. TAB4 gives 4, TAB0 gives 0 and TAB81 gives 8.
  int32_t width = -1;
  if (!read_decimal(at.word.substr(3), &width) || width > 80) width = 8;
  g_run.tab_width = width;
  return 0;
}

int set_tab0(OptionCursor&) {
  g_run.tab_width = 0;
  return 0;
}

// Both copy directions.
constexpr std::array<OptionKeyword, 15> kCopyOptions{{
    {"FORMATON", 0, set_format_on},
    {"FORMATOFF", 0, set_format_off},
    {"BFORMATON", 0, set_bformat_on},
    {"BFORMATOFF", 0, set_bformat_off},
    {"DFS", 0, set_dfs},
    {"IMAGE", 4, set_image},
    {"UNIQUE", 3, add_unique},
    {"SKIP", 0, set_skip},
    {"OVERWRITE", 4, set_overwrite},
    {"TRUNCATE", 4, set_truncate},
    {"EXTENSION", 3, add_extension},
    {"PAUSE", 4, add_pause},
    {"NOPAUSE", 6, set_nopause},
    {"WSTN", 0, set_wstn},
    {"ESCAPE", 0, set_escape},
}};

constexpr std::array<OptionKeyword, 2> kZor2dosOptions{{
    {"TEXT", 0, add_text},
    {"T90", 0, set_t90},
}};

constexpr std::array<OptionKeyword, 14> kDos2zorOptions{{
    {"ASCII", 0, set_ascii},
    {"NORX", 0, set_norx},
    {"PROG", 0, set_prog},
    {"BDAT", 0, set_bdat},
    {"BIN", 0, set_bin},
    {"SYSTM", 0, set_systm},
    {"APPEND", 3, add_append},
    {"USEHOLE", 0, add_use_holes},
    {"ZERO", 0, set_zero},
    {"LF", 0, set_lf},
    {"CRLF", 0, add_crlf},
    {"TAB", 3, set_tab},
    {"FTYPE", 0, set_ftype},
    {"IMPLEMENTATION", 3, set_implementation},
}};

// Every other command.
constexpr std::array<OptionKeyword, 5> kGeneralOptions{{
    {"PAUSE", 4, set_pause},
    {"NOPAUSE", 6, set_nopause},
    {"WSTN", 0, set_wstn},
    {"T90", 0, set_t90},
    {"NULL", 0, set_null},
}};

constexpr std::array<OptionKeyword, 2> kMenuOptions{{
    {"ESCAPE", 0, set_escape},
    {"TAB0", 0, set_tab0},
}};

// The tables a command's options are looked up in, in order.
struct OptionTables {
  std::span<const OptionKeyword> first;
  std::span<const OptionKeyword> second;
};

// An empty second table simply finds nothing in find_keyword. ZERODISK takes the default tables
// too, after its own D and L words have been tried.
OptionTables tables_for(int command) {
  switch (command) {
    case CMD_ZOR2DOS:
      return {kCopyOptions, kZor2dosOptions};
    case CMD_DOS2ZOR:
      return {kCopyOptions, kDos2zorOptions};
    case CMD_MENU:
      return {kMenuOptions, {}};
    default:
      return {kGeneralOptions, {}};
  }
}

// The first matching entry wins, so table order matters if two keywords ever share their matched
// characters.
const OptionKeyword* find_keyword(std::span<const OptionKeyword> table, std::string_view word) {
  for (const auto& keyword : table)
    if (keyword_matches(word, keyword.word, keyword.match)) return &keyword;
  return nullptr;
}

// ZERODISK's own options: D<n> directory blocks (at most 256), L<text> a label of up to six.
bool zerodisk_option(std::string_view word) {
  constexpr int32_t kMostDirBlocks = 256;
  if (word.empty()) return false;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  if (letter == 'D') {
    int32_t blocks = 0;
    read_decimal(word.substr(1), &blocks);
    // D40 gives 40 and D300 gives 256.
    g_run.new_dir_blocks = std::min(blocks, kMostDirBlocks);
    return true;
  }
  if (letter == 'L') {
    // LABCDEFGH gives the label ABCDEF, and a lone L gives an empty one. The case is kept as
    // typed.
    g_run.new_label = std::string(word.substr(1, 6));
    return true;
  }
  return false;
}

// One option word: 0 or an error code. Unknown words are ignored in the menu.
int apply_option(OptionCursor& at, int command) {
  if (command == CMD_ZERODISK && zerodisk_option(at.word)) return 0;
  OptionTables tables = tables_for(command);
  const OptionKeyword* keyword = find_keyword(tables.first, at.word);
  if (!keyword) keyword = find_keyword(tables.second, at.word);
  if (keyword) return keyword->effect(at);
  return command == CMD_MENU ? 0 : ERR_UNKNOWN_OPTION;
}

// Takes off one character at most, so "--SKIP" becomes "-SKIP" and matches no keyword. A word
// without a switch is accepted as it stands.
std::string_view without_switch(std::string_view arg) {
  if (!arg.empty() && (arg[0] == '-' || arg[0] == '/')) arg.remove_prefix(1);
  return arg;
}

// `word` is the keyword or an abbreviation of it no shorter than its match length.
bool spells_keyword(std::string_view word, const OptionKeyword& keyword) {
  std::string_view full = keyword.word;
  std::size_t shortest = keyword.match ? keyword.match : full.size();
  return word.size() >= shortest && word.size() <= full.size() &&
         keyword_matches(word, full.substr(0, word.size()), 0);
}

bool spells_keyword_in(std::span<const OptionKeyword> table, std::string_view word) {
  for (const auto& keyword : table)
    if (spells_keyword(word, keyword)) return true;
  return false;
}

// Serves the spelling test only. parse_options handles TOS itself before any table lookup, so the
// null effect is not called.
constexpr OptionKeyword kToshiba{"TOSHIBA", 3, nullptr};

}  // namespace

bool is_option_keyword(std::string_view word, int command) {
  OptionTables tables = tables_for(command);
  return spells_keyword(word, kToshiba) || spells_keyword_in(tables.first, word) ||
         spells_keyword_in(tables.second, word);
}

// With a nonzero `match`, characters past that length are not compared in either string.
bool keyword_matches(std::string_view word, std::string_view keyword, std::size_t match) {
  if (match == 0) {
    if (word.size() != keyword.size()) return false;
    match = keyword.size();
  }
  // Guards the indexing below; a word shorter than the match length is no match.
  if (word.size() < match || keyword.size() < match) return false;
  for (std::size_t i = 0; i < match; ++i)
    if (std::toupper(static_cast<unsigned char>(word[i])) !=
        std::toupper(static_cast<unsigned char>(keyword[i])))
      return false;
  return true;
}

// Options take effect one by one, so those before a failing word have already changed g_run when
// the error is returned.
int parse_options(Args args, int command, bool toshiba_continues) {
  OptionCursor at{args, 0, {}};
  while (at.next < args.size()) {
    // `next` moves past the keyword before its effect runs, so the effect finds its value at
    // `next`.
    at.word = without_switch(args[at.next++]);
    if (keyword_matches(at.word, "TOS", 3)) {
      g_run.toshiba = 1;
      if (toshiba_continues) continue;
      break;
    }
    int result = apply_option(at, command);
    if (result != 0) return result;
  }
  // PROG, BIN, BDAT, SYSTM and FTYPE set `image` without touching text_count, so the two are
  // reconciled here, once the last option is known.
  if (g_run.image) g_run.text_count = 0;
  return 0;
}

}  // namespace zor
