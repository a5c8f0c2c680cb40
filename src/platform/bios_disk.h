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
