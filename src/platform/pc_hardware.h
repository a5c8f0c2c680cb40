// The PC's memory space, system timer and clocks, as the KORBUS library reaches them.
//
// On the virtual PC the memory space above 0xC000:0000 holds the emulated KORBUS cards (see
// korbus_emulation.h); memory where no card sits reads 0xFF. The clocks run from the host's
// monotonic clock, and an emulation clock moves them on at once while the bus is idle and
// nothing can change before a wait runs out (see korbus_emulation.h), so time-outs happen at
// their modelled moment without real waiting.
#pragma once

#include <cstdint>

// A byte of the PC's memory at segment:offset.
uint8_t pc_memory_read(uint16_t segment, uint16_t offset);
void pc_memory_write(uint16_t segment, uint16_t offset, uint8_t value);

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
