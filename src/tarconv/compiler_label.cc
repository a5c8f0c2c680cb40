// Global labels with their key assignments, the END chain distance and the END instruction.
#include "tarconv/compiler.h"
#include "tarconv/compiler_parts.h"

namespace tarconv {
namespace {

constexpr uint8_t GLOBAL = 0xC0;
constexpr uint8_t TEXT_HEADER = 0xF0;
constexpr uint8_t END_THIRD_BYTE = 0x0D;
// The chain counts whole registers of 7 bytes and the bytes left over; 9 bits of registers fit.
constexpr long REGISTER_BYTES = 7;
constexpr long HIGH_REGISTERS = 256 * REGISTER_BYTES;  // 1792: the ninth bit of the register count
constexpr long CHAIN_LIMIT = 512 * REGISTER_BYTES;     // 3584: too far to chain

}  // namespace

bool key_word_complete(const KeyEntry& k) { return k.letters == 0 || k.letters == 3; }

void global_label(const uint8_t* name, int n, uint8_t key, Instruction* out) {
  *out = Instruction{};
  out->global_label = true;
  out->bytes[out->n++] = GLOBAL;
  out->bytes[out->n++] = 0x00;
  out->bytes[out->n++] = static_cast<uint8_t>(TEXT_HEADER + n + 1);
  out->bytes[out->n++] = key;
  for (int i = 0; i < n; ++i) out->bytes[out->n++] = name[i];
}

long chain_after(long distance, const Instruction& put) {
  if (put.global_label) return put.n;
  return distance == 0 ? 0 : distance + put.n;
}

void end_bytes(long distance, uint8_t out[3]) {
  out[0] = GLOBAL;
  out[1] = 0x00;
  out[2] = END_THIRD_BYTE;
  if (distance >= CHAIN_LIMIT) return;
  int high = 0;
  if (distance >= HIGH_REGISTERS) {
    high = 1;
    distance -= HIGH_REGISTERS;
  }
  out[0] = static_cast<uint8_t>(GLOBAL + 2 * (distance % REGISTER_BYTES) + high);
  out[1] = static_cast<uint8_t>(distance / REGISTER_BYTES);
}

}  // namespace tarconv
