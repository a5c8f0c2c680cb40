// The BIOS diskette service of the virtual PC: interrupt 13h, the equipment word (interrupt 11h)
// and the disk parameter table vector (1Eh).
//
// This first version knows the drives only: A: and B: are always present (drive class 2, with
// change line) and hold no disk. The full service, with media from disk images, replaces it.
#pragma once

#include <cstdint>

// BIOS interrupt 11h: bit 0 set when diskette drives exist, bits 6-7 = drive count - 1.
uint16_t equipment_list();

// BIOS function 15h: the drive type in the low byte (0 none, 1 no change line, 2 change line);
// on failure the status with bit 7 set in the high byte.
int disk_get_type(int drive);

// BIOS function 17h: set the media type (1..4) for the following transfers and formats.
int disk_set_media_type(int drive, int value);

#include <string>

// Starts the service: reads the drive mapping (which medium each drive holds). Returns 0, or -1
// with a message for the user in *error (a malformed configuration, say).
int disk_service_start(std::string* error);

// Saves every changed medium and releases the drives. Called on every exit path.
void disk_service_shutdown();
