// The list picker: a pop-up over a form that lists the ZOR files of the selected drive, or the
// entries of the DOS directory field for the DOS-to-ZOR copy, and returns the one picked. The
// list lives in the spare block (512 entries of 16 characters) and is read again only when it
// is stale, belongs to another drive, or is empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zor {

inline constexpr int kListMax = 512;
inline constexpr int kListEntryBytes = 16;
inline constexpr int kListRows = 13;     // entries per column
inline constexpr int kListColumns = 4;   // columns per page
inline constexpr int kListNoDrive = -1;  // a DOS list belongs to no drive

struct ListState {
  int count = 0;
  int drive = kListNoDrive;
  bool stale = true;
  int selected = 0;
  int first = 0;  // the first index on show (a multiple of 13)
};
extern ListState g_list;

// Set at menu start, by NEW DISK, after a DOS command and by the commands that change a disk.
void mark_list_stale();

// What to list.
struct ListRequest {
  bool dos = false;           // the DOS-to-ZOR form: the DOS directory's entries
  int drive = 0;              // else the ZOR files of this drive
  std::string dos_directory;  // the DOS directory field, without blanks
};

// The entry at `index` (16 characters).
std::string_view list_entry(int index);
// A DOS entry is a directory when shown between brackets; its name without them.
bool list_entry_is_directory(int index);
std::string list_entry_name(int index);

// Fills the list: the ZOR files of the drive, or the DOS directory's files and folders ("."
// left out, ".." kept, folders as "[NAME]"), in name order, at most 512. 0, or the error of
// the read (for a DOS directory that cannot be read, -1).
int read_list(const ListRequest& request);

// The DOS entries of a host directory as the picker shows them (at most `max`).
bool list_dos_directory(const std::string& dos_directory, int max, std::vector<std::string>* rows);

// The picker: the question (SAME DISK / NEW DISK), the read, the pages. Returns the picked index,
// or -1 when the user left or the list could not be read. The pop-up covers rows 7 to 24; the
// caller restores what was under it (save_rect before, restore_rect after) and redraws its keys.
int list_picker(const ListRequest& request);

// What a pick puts into the DOS directory field (`field`, `length` characters, blank padded):
// the field's text, a "\" unless it ends with ":" or "\", and the directory's name. False (and
// the field unchanged) when that does not fit.
bool append_dos_directory(char* field, int length, std::string_view name);

}  // namespace zor
