// The data rate in the track records of an IMD image.
//
// An IMD track record starts with a mode byte that names the recording: 0..2 FM, 3..5 MFM at
// 500, 300 and 250 kbit/s. libdsk reads 250 and 300 alike, and libdsk 1.5.9 writes the MFM modes
// by the track's sector count rather than by the rate it was given: a double-density track of
// more than 10 sectors becomes mode 4 (300 kbit/s, a 5 1/4-inch disk in a 1.2 MB drive), though a
// 3 1/2-inch drive records it at 250 kbit/s. ImageDisk, writing such an image back to a disk,
// would pick the wrong rate. So the modes are read from the file beside libdsk and written into
// it after libdsk.
#pragma once

#include <string>

#include "platform/disk_medium.h"

namespace zor {

// Checks an image that starts as an IMD file does ("IMD ") before libdsk reads it: every track
// record whole, and no sector larger than a drive can have (libdsk would set aside what a
// damaged size code claims, gigabytes for code 20). True for a sound IMD image and for any other
// file; false with a message that says what is wrong.
bool imd_check_image(const std::string& path, std::string* error);

// The IMD mode of an MFM track recorded at `rate_kbps`: 500 3, 300 4, anything else 5.
int imd_mfm_mode(int rate_kbps);

// Gives every formatted track of `tracks` that the IMD file at `path` records in an MFM mode the
// rate of that mode. False with a message when the file is not an IMD image it can walk.
bool imd_get_track_rates(const std::string& path, TrackSet* tracks, std::string* error);

// Sets the mode byte of every MFM track record of the IMD file at `path` to the rate its track
// has in `tracks`; FM records and tracks not in `tracks` keep theirs. False with a message when
// the file is not an IMD image it can walk (the file is then left as it was).
bool imd_set_track_rates(const std::string& path, const TrackSet& tracks, std::string* error);

}  // namespace zor
