// The PC's memory space, system timer and clocks, as the KORBUS library reaches them.
//
// On the virtual PC the memory space above 0xC000:0000 holds the emulated KORBUS cards (see
// korbus_emulation.h); memory where no card sits reads 0xFF. The clocks run from the host's
// monotonic clock, and an emulation clock moves them on at once while the bus is idle and
// nothing can change before a wait runs out (see korbus_emulation.h), so time-outs happen at
// their modelled moment without real waiting.
#pragma once

#include <cstdint>

namespace zor {

// The registers of a KORBUS card, as offsets in its memory window: the card's control register
// and those of its bus chip.
enum KorbusRegister : uint16_t {
  KORBUS_CONTROL = 0x37F8,
  KORBUS_INT0 = 0x3FF8,  // read: interrupt status 0; write: mask 0
  KORBUS_INT1 = 0x3FF9,  // read: interrupt status 1; write: mask 1
  KORBUS_ADDRESS_STATUS = 0x3FFA,
  KORBUS_BUS_STATUS = 0x3FFB,  // write: auxiliary command
  KORBUS_AUX = 0x3FFB,
  KORBUS_OWN_ADDRESS = 0x3FFC,
  KORBUS_PPOLL = 0x3FFE,  // read: command pass-through
  KORBUS_DATA = 0x3FFF,   // read: data in; write: data out
};
// Bits of interrupt status 0, of the address status and of the bus status.
enum : uint8_t { KORBUS_INT0_BI = 0x20, KORBUS_INT0_BO = 0x10, KORBUS_INT0_END = 0x08 };
enum : uint8_t { KORBUS_AS_ATN = 0x20, KORBUS_AS_LISTEN = 0x04, KORBUS_AS_TALK = 0x02 };
enum : uint8_t { KORBUS_BS_DAV = 0x40, KORBUS_BS_NRFD = 0x10 };

// A byte of the PC's memory at segment:offset.
inline uint8_t pc_memory_read(uint16_t segment, uint16_t offset);
inline void pc_memory_write(uint16_t segment, uint16_t offset, uint8_t value);

// The bytes a device has ready to send: the next one at `cur`, the last one before `end`.
struct ByteStream {
  const uint8_t* cur = nullptr;
  const uint8_t* end = nullptr;
};

// The data-in side of an emulated KORBUS chip while the addressed talker streams the bytes of a
// data phase to it with no hold-off due. Each byte without EOI is then in the data-in register
// as soon as the one before it has been read (the handshake is instantaneous), so interrupt
// status 0 shows byte in and data in gives the byte at `cur`: the inline read below answers
// both without a call, as the chip model would. The talker's last byte (it carries EOI), every
// other register and every write go through the model, which opens and ends the stream
// (korbus_card.cc).
struct DataInStream {
  uint16_t segment = 0;           // the card's window; 0 while no stream is open
  const uint8_t* cur = nullptr;   // the byte in the data-in register
  const uint8_t* stop = nullptr;  // the talker's last byte, left to the model
  ByteStream* source = nullptr;   // the talker's own cursor, brought up to date at the end
};
extern DataInStream g_data_in_stream;

// The other way: while the chip talks to one listener that takes the bytes of a data phase,
// each byte written to data out without EOI goes straight into the listener's buffer at `cur`,
// and interrupt status 0 shows byte out. The listener's last byte of the phase, a byte with EOI
// and everything else go through the model.
struct DataOutStream {
  uint16_t segment = 0;     // the card's window; 0 while no stream is open
  uint8_t* cur = nullptr;   // where the listener keeps the next byte
  uint8_t* stop = nullptr;  // the listener's last byte of the phase, left to the model
};
extern DataOutStream g_data_out_stream;

uint8_t pc_memory_read_model(uint16_t segment, uint16_t offset);
void pc_memory_write_model(uint16_t segment, uint16_t offset, uint8_t value);

inline uint8_t pc_memory_read(uint16_t segment, uint16_t offset) {
  DataInStream& d = g_data_in_stream;
  if (d.segment == segment && d.cur != d.stop) {
    if (offset == KORBUS_INT0) return KORBUS_INT0_BI;
    if (offset == KORBUS_DATA) return *d.cur++;
  }
  DataOutStream& o = g_data_out_stream;
  if (o.segment == segment && o.cur != o.stop && offset == KORBUS_INT0) return KORBUS_INT0_BO;
  return pc_memory_read_model(segment, offset);
}

inline void pc_memory_write(uint16_t segment, uint16_t offset, uint8_t value) {
  DataOutStream& o = g_data_out_stream;
  if (o.segment == segment && o.cur != o.stop && offset == KORBUS_DATA) {
    *o.cur++ = value;
    return;
  }
  pc_memory_write_model(segment, offset, value);
}

// Channel 0 of the system timer (port 0x43 latch, then port 0x40 low and high byte): a 16-bit
// count that falls by 1,193,182 a second and wraps.
uint16_t pit_channel0_count();

// The BIOS tick count since midnight (about 18.2 ticks a second).
uint32_t bios_tick_count();

// DOS function 2Ch: the time of day. dos_check_break is function 0Bh, which lets DOS act on
// Ctrl-Break before a clock read.
struct DosTimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};
DosTimeOfDay dos_get_time();
void dos_check_break();

}  // namespace zor
