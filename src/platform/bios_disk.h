// The BIOS diskette service of the virtual PC: interrupt 13h, the equipment word (interrupt 11h)
// and the disk parameter table vector (1Eh).
//
// A model of a PC floppy controller with four drives, A:, B:, EXP1: and EXP2: (BIOS units 0..3).
// Each drive has a class (1 without change line, 2 with), a medium or none, and a write-protect
// tab. A medium is a set of tracks, each with its sector IDs in physical order, its recorded data
// rate and its data (see disk_medium.h); which medium a drive holds is the drive mapping (see
// drive_mapping.h). The service answers as the BIOS does:
// - a transfer finds each sector by cylinder, head, sector number and the size code of the
//   parameter table in force (byte 3); a multi-sector transfer stops after the sector numbered
//   as the table's byte 4; formatting takes the data length, gap and fill byte from bytes 3, 7, 8;
// - status 0x80 from a drive without a medium, 4 for a missing ID, 2 for an unformatted track or
//   one recorded at another data rate, 3 for a write to a protected medium;
// - disk_set_media_type sets the data rate of what follows: 1 and 4 250 kbit/s, 2 300 kbit/s
//   (which reads what was recorded at 250), 3 500 kbit/s. Until a media type is set, a drive of
//   class 2 starts at 500 kbit/s and, as an AT BIOS does while it does not know the medium, moves
//   on to 300 and 250 after a transfer that finds no address mark; a class-1 drive uses 250.
//
// DMA addresses: the host address of a buffer stands in for its physical address, so a DMA page
// is a 64 KiB-aligned block of the host's address space (bios_physical_address). The host moves
// the data without a DMA controller, so the service itself takes any buffer: the floppy driver
// keeps the page rule (and its bounce buffer) on its own, and nothing else fails at random on
// where the host happened to place a buffer.
//
// Every call passes through disk_hooks.h (trace and fault injection). Media are opened at their
// drive's first transfer; a note about the medium (a missing file, a file refused) is written to
// standard error then, once. Changes are saved by disk_service_shutdown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/bios_disk_status.h"
#include "platform/drive_mapping.h"

namespace zor {

class DiskMedium;

// BIOS interrupt 11h: bit 0 set when diskette drives exist, bits 6-7 = drive count - 1. It counts
// A: and B:; the expander's drives answer function 15h.
uint16_t equipment_list();

// BIOS function 15h: the drive type in the low byte (0 none, 1 no change line, 2 change line);
// on failure the status with bit 7 set in the high byte.
int disk_get_type(int drive);

// BIOS function 17h: set the media type (1..4) for the following transfers and formats. Returns
// the status.
int disk_set_media_type(int drive, int value);

// BIOS function 00h: reset the controller. Returns the status.
int bios_disk_reset(int drive);
// BIOS functions 02h (read), 03h (write) and 04h (verify) of `count` sectors numbered from
// `sector` on one track. Drive, cylinder, head and sector are register bytes. Result: AX, the
// status in the high byte and the sectors transferred in the low byte.
int bios_disk_read(int drive, int cylinder, int head, int sector, int count, void* buffer);
int bios_disk_write(int drive, int cylinder, int head, int sector, int count, const void* buffer);
int bios_disk_verify(int drive, int cylinder, int head, int sector, int count);
// BIOS function 05h: format a track with `count` sector IDs of 4 bytes each (cylinder, head,
// sector number, size code) in physical order. Result: AX as above.
int bios_disk_format(int drive, int cylinder, int head, int count, const uint8_t* id_list);

// Around the one-sector transfers of one block request of the floppy driver: the medium of the
// drive may move a run of consecutive sectors to its host file in one write at the end. Neither
// is a BIOS call: the calls in between, their answers and the trace are the same without them.
// The end returns DISK_OK, or the status of a write the host refused (the data written in the
// request may then be lost).
void bios_disk_request_begin(int drive);
uint8_t bios_disk_request_end(int drive);

// The physical address a buffer has for the DMA controller.
uint32_t bios_physical_address(const void* buffer);

// Vector 1Eh, read and set as through DOS functions 35h and 25h: the 11-byte disk parameter
// table the BIOS uses. At start it points at the BIOS's own table.
const uint8_t* dos_get_disk_table_vector();
void dos_set_disk_table_vector(const uint8_t* table);
const uint8_t* bios_own_disk_table();

// DOS function 0Dh: flush the disk buffers. What the program has written to host files through
// buffered streams is handed to the host.
void dos_flush_disk_buffers();

// Starts the service: reads the drive mapping (which medium each drive holds) and the test
// settings ZOR_DISK_TRACE (a file the calls are written to) and ZOR_DISK_FAULT (fault rules, see
// disk_hooks.h). Returns 0, or -1 with a message for the user in *error (a malformed
// configuration, say).
int disk_service_start(std::string* error);
// The same with a given mapping.
int disk_service_start_with(const DriveMap& map, std::string* error);

// Every drive's file or device is locked (flock) when it is first opened, or earlier through
// disk_service_lock, and stays locked until disk_service_shutdown has saved it: shared when
// `exclusive` is false (commands that only read), else exclusive (the default). A conflicting
// lock held by another program is waited for up to ZOR_LOCK_WAIT_MS milliseconds (3000 when
// unset); after that the drive holds no disk, with a note on standard error naming the image.
void disk_service_set_lock_mode(bool exclusive);
// Locks a drive's file or device now, for a command that is about to use it. 0, or -1 after a
// message on standard error naming the drive and the image when another program kept it for the
// whole wait.
int disk_service_lock(int drive);

// The same for the image of the external drive at `address` (select code * 100 + bus address),
// `unit` and `volume`, shown to the user as `name`; held until disk_service_shutdown. 0 (also
// when no image is mapped there), or -1 after the message.
int disk_service_lock_external(int32_t address, int unit, int volume, const std::string& name);

// Puts `medium` into `drive` (0..3) as if the drive's mapping had opened it: for the harnesses and
// tests that serve an image from memory. The drive exists from then on.
void disk_service_insert_medium(int drive, std::unique_ptr<DiskMedium> medium);

// Saves every changed medium and releases the drives. Called on every exit path; safe to call
// more than once. A medium whose changes cannot be saved is reported on standard error, and its
// image is left as it was.
void disk_service_shutdown();
// True when a medium's changes could not be saved since the service started (each failure is
// reported on standard error as it happens): what the program wrote did not reach that image.
bool disk_service_save_failed();

}  // namespace zor
