// Random valid programs in the forms the compiler writes: every instruction class, texts of
// every length holding any byte, numbers of every shape the calculator's number entry makes,
// global labels with and without keys, XROM codes, and the END chained to the last label.
//
// What a listing cannot carry is generated as the compiler writes it: jump distances and label
// chain bytes of zero, the one-byte forms of RCL/STO 00-15, LBL 00-14 and GTO 00-14, and a
// quoted A-J or a-e after LBL, GTO and XEQ only where it means a global name (with a key).
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "tarconv/compiler.h"
#include "tarconv/instruction_table.h"

namespace tarconv_test {

class ProgramGenerator {
 public:
  explicit ProgramGenerator(uint32_t seed) : random_(seed) {}

  // A program of up to `instructions` instructions, END included.
  std::string program(int instructions) {
    std::string p;
    std::size_t last_label = std::string::npos;
    bool after_number = false;
    int n = 1 + pick(instructions);
    for (int i = 0; i < n; ++i) {
      int kind = pick(12);
      if (kind == 0) {
        if (after_number) p += '\0';  // the compiler keeps two numbers apart with a null
        p += number();
        after_number = true;
        continue;
      }
      after_number = false;
      if (kind == 1) {
        last_label = p.size();
        p += global_label();
      } else {
        p += instruction(kind);
      }
    }
    uint8_t end[3];
    tarconv::end_bytes(
        last_label == std::string::npos ? 0 : static_cast<long>(p.size() - last_label), end);
    return p + std::string(reinterpret_cast<const char*>(end), 3);
  }

 private:
  std::mt19937 random_;

  int pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
  int between(int low, int high) { return low + pick(high - low + 1); }
  static std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
  }

  // Any byte, often a printable one (a quote, a backslash and > among them).
  char any_char() {
    if (pick(3) == 0) return static_cast<char>(pick(256));
    static const std::string kTricky = "\"\\>|-' ;#,.Eabcxyz019AZ";
    if (pick(2) == 0)
      return kTricky[static_cast<std::size_t>(pick(static_cast<int>(kTricky.size())))];
    return static_cast<char>(between(0x20, 0x7E));
  }
  std::string chars(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += any_char();
    return s;
  }
  static bool local_letter(const std::string& name) {
    if (name.size() != 1) return false;
    char c = name[0];
    return (c >= 'A' && c <= 'J') || (c >= 'a' && c <= 'e');
  }

  // [-] digits with an optional point (at most 8 digits before it, 10 in all), then an optional
  // exponent with an optional minus and up to 2 digits; a mantissa may be missing only before
  // an exponent, and then carries no sign.
  std::string number() {
    std::string n;
    int digits = between(0, 10);
    int point = pick(3) == 0 ? -1 : between(0, digits < 8 ? digits : 8);
    bool exponent = pick(3) == 0 || (digits == 0 && point < 0);
    bool mantissa = digits > 0 || point >= 0;
    if (mantissa && pick(3) == 0) n += '\x1C';
    for (int i = 0; i <= digits; ++i) {
      if (i == point) n += '\x1A';
      if (i < digits) n += static_cast<char>(0x10 + pick(10));
    }
    if (exponent) {
      n += '\x1B';
      if (pick(2) == 0) n += '\x1C';
      for (int i = between(0, 2); i > 0; --i) n += static_cast<char>(0x10 + pick(10));
    }
    return n;
  }

  int postfix() { return pick(256); }

  std::string global_label() {
    int key = 0;
    if (pick(2) == 0) {
      int row = 0, column = 0;
      do {
        row = between(1, 8);
        column = between(1, 5);
      } while (!tarconv::key_allowed(row, column));
      key = tarconv::key_encode(row, column, pick(2) == 0);
    }
    std::string name;
    do name = chars(between(0, 14));
    while (key == 0 && local_letter(name));
    return bytes({0xC0, 0x00, static_cast<int>(0xF1 + name.size()), key}) + name;
  }

  std::string instruction(int kind) {
    switch (kind) {
      case 2: {  // one byte: LBL 00-14, RCL/STO 00-15, the functions
        int b = pick(3) == 0 ? between(0x01, 0x0F) : between(0x20, 0x8F);
        return bytes({b});
      }
      case 3: {  // register prefixes, RCL and STO only where no one-byte form exists
        int first = between(0x90, 0x9F), p = 0;
        do p = postfix();
        while ((first == 0x90 || first == 0x91) && p < 16);
        return bytes({first, p});
      }
      case 4:
        return bytes({between(0xA8, 0xAD), postfix()});
      case 5: {  // X<>, LBL (beyond LBL 14), GTO IND / XEQ IND
        int first = pick(3) == 0 ? 0xCE : pick(2) == 0 ? 0xCF : 0xAE, p = 0;
        do p = postfix();
        while (first == 0xCF && p < 15);
        return bytes({first, p});
      }
      case 6:
        return bytes({between(0xA0, 0xA7), pick(256)});  // XROM
      case 7:
        return bytes({between(0xB1, 0xBF), 0x00});  // GTO 00-14
      case 8:
        return bytes({0xD0, 0x00, between(15, 127)});
      case 9:
        return bytes({0xE0, 0x00, pick(128)});
      case 10: {  // a text, perhaps appended
        int n = between(0, 15);
        std::string t = chars(n);
        if (n > 0 && pick(4) == 0) t[0] = '\x7F';
        return static_cast<char>(0xF0 + n) + t;
      }
      default: {  // GTO, XEQ, W with a text
        int lead = between(0x1D, 0x1F);
        std::string t;
        do t = chars(between(0, 15));
        while (lead != 0x1F && local_letter(t));
        return bytes({lead, static_cast<int>(0xF0 + t.size())}) + t;
      }
    }
  }
};

}  // namespace tarconv_test
