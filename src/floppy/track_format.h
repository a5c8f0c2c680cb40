// Track formatting and verification: turns a disk in a PC drive into an empty ZOR volume.
//
// The disk is formatted track by track with the system's own sector numbering, interleave, skew,
// sector size and gaps, every track is verified, 3 1/2-inch double-sided and high-density disks
// get the format-information track on cylinder 79 (sectors numbered from 97), and the label block
// and the empty directory are written last (volume/new_volume.h). The tables below are pure; the
// run itself goes through the BIOS diskette service with the format parameter table installed,
// and puts the vector saved at start-up back on every way out.
#pragma once

#include <cstdint>

#include "volume/format_request.h"

namespace zor {

inline constexpr int kMaxTrackSectors = 32;
inline constexpr int kInfoCylinder = 79;
inline constexpr int kInfoFirstSector = 97;  // the information track's sectors: 97, 98, ...
inline constexpr int kInfoSector = 98;       // the one that describes the format

// What kind and sector size code make of the disk. All cylinders from 0 to data + extra - 1 are
// formatted; only the data cylinders carry the volume, and only their failures count.
struct FormatGeometry {
  int data_cylinders;
  int extra_cylinders;
  int heads;
  int first_sector;  // 0 for the native layout (kinds 1, 2), 1 for the PC numbering (3, 4)
  int sectors_per_track;
};
// Kind 1..4, size code 1..3 (kinds 1 and 2 have 16 sectors whatever the code).
FormatGeometry format_geometry(int kind, int size_code);

// The value for disk_set_media_type: by the drive's BIOS drive type (1 without change line,
// 2 with) and the kind.
int format_media_type(int bios_drive_type, int kind);

// The format parameter table of a run (the 11-byte layout the BIOS reads through vector 1Eh):
// fill byte 0, the size code and sectors per track, the gaps of the kind and size.
void build_format_table(int kind, int size_code, uint8_t table[11]);
// The pre-format table: 512-byte sectors in the PC's own layout, 9 per track (18 for kind 4).
void build_preformat_table(int kind, uint8_t table[11]);

// Entry p of the table is the sector number placed in physical slot p of a track; entries past
// `sectors` hold 0xFF. Sectors are spaced `interleave` slots apart, moving on to the next free slot
// where one is taken.
void build_interleave_table(int sectors, int interleave, int first_sector,
                            uint8_t table[kMaxTrackSectors]);

// The skew of track (cylinder, head): the interleave pattern turns back two slots per track, so
// that after a step to the next track the head finds the next sector about to pass.
int track_skew(int cylinder, int head, int heads, int sectors);
// The ID list of a track, in physical order: 4 bytes per sector (cylinder, head, sector number,
// size code), the interleave table turned by the skew.
void build_id_list(int cylinder, int head, int heads, int sectors, int size_code,
                   const uint8_t table[kMaxTrackSectors], uint8_t ids[4 * kMaxTrackSectors]);

// The first 16 bytes of sector 97 + i of the information track (the rest of every sector is
// 0xFF): sector 97 starts E6 00 00; sector 98 holds the signature, sectors per track, size code,
// interleave, the marker and the format gap; the others hold only 0xFF.
void info_sector_header(int i, int sectors, int size_code, int interleave, uint8_t format_gap,
                        uint8_t out[16]);

// The column of the progress dot for cylinder c: one per cylinder, or one per two cylinders when
// there are more than 40 data cylinders (40 columns at most).
int progress_offset(int cylinder, int data_cylinders);

// Vector 1Eh into (out of) this part's own save slot; format_dpt_save runs once at start-up.
void format_dpt_save();
void format_dpt_restore();

// After a run: the cylinder whose verify failed (result 1), the cylinder of the directory sector
// whose write failed (result 2), 0 when the run ended earlier, or after a complete run the number
// of cylinders formatted.
extern int g_format_failing_track;

// Formats the disk in PC drive request.unit. Returns a FormatResult: 0, 1, 2, 3, 4 or 6.
int floppy_format(const FormatRequest& request, const FormatDialogue& dialogue);

}  // namespace zor
