// Disk images and real drives through libdsk.
//
// Images (IMD, EDSK, LDBS and the other formats libdsk reads) are loaded into memory whole, with
// every sector ID in physical order, its data and the track's data rate, and written back at
// shutdown as a new image through a temporary file beside the old one. A real drive (/dev/fd0 and
// the like) is reached sector by sector through libdsk's host floppy driver.
#pragma once

#include <memory>
#include <string>

#include "platform/disk_medium.h"

namespace zor {

// Loads the image at `path`. Sets *type to libdsk's driver name. Returns false with a message,
// or with an empty message when libdsk serves the file only as a raw (flat) file.
bool load_libdsk_image(const std::string& path, TrackSet* tracks, std::string* type,
                       bool* writable_type, std::string* error);

// Writes `tracks` as a new image of libdsk type `type` ("imd", "edsk", "ldbs", ...) that replaces
// `path`.
bool save_libdsk_image(const std::string& path, const std::string& type, const TrackSet& tracks,
                       std::string* error);

// The store of a loaded image: changes are written by save_libdsk_image at shutdown.
std::unique_ptr<MediumStore> make_libdsk_store(const std::string& path, const std::string& type);

// The libdsk type a new image named `path` gets by its ending: .imd imd, .dsk edsk, .ldbs ldbs;
// "" for another ending.
std::string libdsk_type_for_name(const std::string& path);

// A real drive through libdsk's "floppy" driver. Null with a message when it cannot be opened.
std::unique_ptr<DiskMedium> open_libdsk_drive(const std::string& device, bool readonly,
                                              std::string* error);

}  // namespace zor
