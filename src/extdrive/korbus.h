// The KORBUS interface library: an IEEE 488 card with a TMS9914A-type chip in the PC's memory
// space, driven as system controller at bus address 30 by polling its registers.
//
// Every operation takes an address (a select code 1..16, a device s*100+p, or a device with
// secondary s*10000+p*100+q) and returns 0 or one of the BusError numbers. A select code is
// initialised by the first operation that names it.
#pragma once

#include <cstdint>

namespace zor {

enum BusError : int {
  BUS_OK = 0,
  BUS_NO_DMA = 1,
  BUS_BAD_ADDRESS = 2,  // bad address, no card, failed checks, device where a card is meant
  BUS_BAD_ARGUMENT = 3,
  BUS_TIMEOUT = 4,
  BUS_NOT_CONTROLLER = 5,
  BUS_TAKE_CONTROL = 6,   // the command byte 0x09 is refused
  BUS_NOT_ADDRESSED = 8,  // sending while not talker, receiving while not listener
};

// Termination reasons of the last receive.
enum : int { BUS_END_COUNT = 1, BUS_END_MATCH = 2, BUS_END_EOI = 4 };

int bus_reset(int32_t select_code);
int bus_timeout(int32_t select_code, double seconds);
int bus_send_commands(int32_t select_code, const uint8_t* bytes, int count);
int bus_output(int32_t address, const uint8_t* bytes, int count, int width);
// *count: in, the most bytes to receive; out, the bytes stored.
int bus_enter(int32_t address, uint8_t* buffer, int* count, int width);
int bus_set_eol(int32_t select_code, const uint8_t* bytes, int count);
int bus_match(int32_t select_code, int character, bool on);
int bus_ppoll(int32_t select_code, uint8_t* response);
int bus_ppoll_configure(int32_t address, int value);

// What an address names. 0, or BUS_BAD_ADDRESS.
struct BusAddress {
  int select_code = 0;
  int primary = -1;    // -1: the card itself
  int secondary = -1;  // -1: none
};
int decode_bus_address(int32_t value, BusAddress* out);

// The card's memory window segment for a select code 1..16.
uint16_t bus_window_segment(int select_code);
// For inspection: the stored time-out in sixteenths and the last termination reasons.
int bus_timeout_sixteenths(int select_code);
int bus_last_termination(int select_code);

}  // namespace zor
