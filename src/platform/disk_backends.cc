// The back ends, in the order they are asked: a path that does not exist is a blank disk; a
// device is a real drive; a file with a flat image's ending is a flat image; libdsk takes the
// image formats it knows; a file of a flat image's size with another ending is a flat image too.
#include "platform/disk_backends.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/file_replace.h"
#include "platform/flat_image.h"
#include "platform/libdsk_image.h"

namespace zor {

namespace {

// The store of a blank disk: nothing to save until it is formatted, then a new image whose format
// follows the path's ending.
class BlankStore : public MediumStore {
 public:
  explicit BlankStore(std::string path) : path_(std::move(path)) {}
  bool save(TrackSet& tracks, bool changed, std::string* error) override {
    if (!changed || tracks.empty()) return true;
    if (is_flat_image_name(path_)) {
      const FlatLayout* layout = flat_layout_of_tracks(tracks);
      if (!layout) {
        *error = path_ + ": the disk's layout cannot be kept in a flat image; use an .imd image";
        return false;
      }
      return write_flat_file(path_, *layout, tracks, error);
    }
    std::string type = libdsk_type_for_name(path_);
    return save_libdsk_image(path_, type.empty() ? "imd" : type, tracks, error);
  }

 private:
  std::string path_;
};

OpenResult open_blank(const MediumSource& s, std::unique_ptr<DiskMedium>* medium,
                      std::string* message) {
  if (s.exists) return OpenResult::kNotMine;
  const std::string& path = s.mapping->path;
  std::string folder = folder_of(path);
  struct stat st {};
  if (path.rfind("/dev/", 0) == 0) {
    *message = path + ": no such device";
    return OpenResult::kFailed;
  }
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *message = path + ": the folder " + folder + " does not exist";
    return OpenResult::kFailed;
  }
  *medium = std::make_unique<TrackMedium>(TrackSet(), std::make_unique<BlankStore>(path),
                                          s.mapping->readonly);
  *message = path + " does not exist: the drive holds a blank, unformatted disk";
  return OpenResult::kOpened;
}

OpenResult open_host_drive(const MediumSource& s, std::unique_ptr<DiskMedium>* medium,
                           std::string* message) {
  if (!s.device) return OpenResult::kNotMine;
  std::string error;
  *medium = open_libdsk_drive(s.mapping->path, s.mapping->readonly, &error);
  if (*medium) return OpenResult::kOpened;
  *message = s.mapping->path + ": " + error;
  return OpenResult::kFailed;
}

// Opens a flat image of an accepted size; with `by_name`, a file with a flat image's ending whose
// size is not accepted is refused, else it is not ours.
OpenResult open_flat(const MediumSource& s, bool by_name, std::unique_ptr<DiskMedium>* medium,
                     std::string* message) {
  const std::string& path = s.mapping->path;
  if (by_name != is_flat_image_name(path)) return OpenResult::kNotMine;
  const FlatLayout* layout = flat_layout_for_size(s.bytes, s.mapping->heads);
  if (!layout) {
    if (!by_name) return OpenResult::kNotMine;
    *message = path + " is " + std::to_string(s.bytes) + " bytes long; a " +
               (s.mapping->heads == 1 ? "single-sided " : "") + "flat image must be " +
               flat_sizes_text(s.mapping->heads);
    return OpenResult::kFailed;
  }
  bool protect = s.mapping->readonly;
  int fd = protect ? -1 : open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && (protect || errno == EACCES || errno == EROFS || errno == EPERM)) {
    protect = true;
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) {
    *message = "cannot read " + path + ": " + std::strerror(errno);
    return OpenResult::kFailed;
  }
  // The tracks are read as the drive reaches them.
  *medium = std::make_unique<TrackMedium>(TrackSet(), make_flat_store(path, fd, *layout), protect);
  return OpenResult::kOpened;
}

OpenResult open_flat_by_name(const MediumSource& s, std::unique_ptr<DiskMedium>* m,
                             std::string* msg) {
  return open_flat(s, true, m, msg);
}

OpenResult open_flat_by_size(const MediumSource& s, std::unique_ptr<DiskMedium>* m,
                             std::string* msg) {
  return open_flat(s, false, m, msg);
}

OpenResult open_libdsk(const MediumSource& s, std::unique_ptr<DiskMedium>* medium,
                       std::string* message) {
  const std::string& path = s.mapping->path;
  TrackSet tracks;
  std::string type;
  bool writable_type = false;
  std::string error;
  if (!load_libdsk_image(path, &tracks, &type, &writable_type, &error)) {
    if (error.empty()) return OpenResult::kNotMine;  // a raw file: the flat adapter's, if any
    *message = path + ": " + error;
    return OpenResult::kFailed;
  }
  // The image is replaced through a file beside it: a folder that cannot take one protects it.
  bool protect = s.mapping->readonly || !writable_type || access(path.c_str(), W_OK) != 0 ||
                 access(folder_of(real_path_of(path)).c_str(), W_OK) != 0;
  *medium =
      std::make_unique<TrackMedium>(std::move(tracks), make_libdsk_store(path, type), protect);
  return OpenResult::kOpened;
}

OpenResult not_an_image(const MediumSource& s, std::unique_ptr<DiskMedium>*, std::string* message) {
  *message = s.mapping->path + " is neither a disk image libdsk reads nor a flat image (" +
             flat_sizes_text(s.mapping->heads) + ")";
  return OpenResult::kFailed;
}

const MediumBackend kBackends[] = {
    {"blank disk", open_blank},        {"real drive", open_host_drive},
    {"flat image", open_flat_by_name}, {"libdsk image", open_libdsk},
    {"flat image", open_flat_by_size}, {"none", not_an_image},
};

}  // namespace

std::unique_ptr<DiskMedium> open_medium(const DriveMapping& mapping, std::string* message) {
  message->clear();
  MediumSource source{&mapping, false, false, false, 0};
  struct stat st {};
  if (stat(mapping.path.c_str(), &st) == 0) {
    source.exists = true;
    source.directory = S_ISDIR(st.st_mode);
    source.device = S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode);
    source.bytes = static_cast<uint64_t>(st.st_size);
  } else if (errno != ENOENT) {
    *message = "cannot open " + mapping.path + ": " + std::strerror(errno);
    return nullptr;
  }
  if (source.directory) {
    *message = mapping.path + " is a folder, not a disk image";
    return nullptr;
  }
  if (source.exists && !source.device && access(mapping.path.c_str(), R_OK) != 0) {
    *message = "cannot open " + mapping.path + ": " + std::strerror(errno);
    return nullptr;
  }
  for (const MediumBackend& backend : kBackends) {
    std::unique_ptr<DiskMedium> medium;
    OpenResult r = backend.open(source, &medium, message);
    if (r == OpenResult::kOpened) return medium;
    if (r == OpenResult::kFailed) return nullptr;
  }
  return nullptr;
}

}  // namespace zor
