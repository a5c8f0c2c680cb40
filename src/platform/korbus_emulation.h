// The emulated KORBUS cards, their IEEE 488 buses and the TD70/TS70 drives on them.
//
// A card sits at every select code where at least one drive is mapped (drive_mapping.h). Its
// 16 KB window in the PC's memory space (segment 0xC000 + 0x400 x select code) holds the card
// control register at 0x37F8 and the registers of a TMS9914A-style chip at 0x3FF8..0x3FFF; the
// chip moves bytes between the card and the drives addressed on the bus, with the handshake
// modelled as whole byte transfers. The drives speak the TD70 command set: command, execution
// and reporting messages on secondaries 5, 14 and 16, transparent messages on 18, identify and
// parallel poll. Each drive reports a power failure once, at its first reporting phase after
// the program starts, as a real drive does after power-on.
//
// Images are flat files of the drive's blocks. A size that is one of the PC flat sizes without
// the extra format cylinders is a removable medium of that geometry; any other size is a fixed
// disk; a missing file is a removable medium that is not initialised until it is initialised,
// which creates the file. Writes go into the file in place.
//
// The emulation clock: while nothing on a bus can change (a wait for a device that does not
// answer, an idle bus) and no drive is busy, every clock read moves time on by one step, so a
// wait reaches its time-out at once in wall time. A drive's busy period is real time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/drive_mapping.h"

namespace zor {

// Builds the cards and drives of `mappings` (replacing any earlier ones). False with a message
// naming the file when an image cannot be used (a size that is not a multiple of the block
// size, a file that cannot be opened).
bool korbus_emulation_start(const std::vector<ExternalMapping>& mappings, std::string* error);
// Closes the images and removes the cards.
void korbus_emulation_stop();

// For the clocks: true while no drive is in a busy period and the last look at the bus found
// nothing that can change without time passing.
bool korbus_bus_idle();
// True while some drive is in a busy period (an initialise).
bool korbus_drive_busy();

// The bus trace (ZOR_BUS_TRACE): one line per bus operation, "7: ATN 5E 20 65". Consecutive
// identical PPOLL lines are written once with " xN". The trace is written by the bus library.
bool bus_trace_to_file(const std::string& path);
void bus_trace_close();
extern bool g_bus_trace_on;
void bus_trace_line(int select_code, std::string_view text);

}  // namespace zor
