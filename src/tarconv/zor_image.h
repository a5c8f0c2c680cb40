// The ZOR image: a ZOR volume in one file holding programs. Its label block checks, the program
// search, the directory listing, the P41 header display (a one-entry listing) and the blocks and
// directory entries the image writer lays down.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tarconv {

inline constexpr int BLOCK_BYTES = 256;
inline constexpr int ENTRY_BYTES = 32;
inline constexpr int ENTRIES_PER_BLOCK = BLOCK_BYTES / ENTRY_BYTES;
inline constexpr int MAX_IMAGE_PROGRAMS = 448;

// Checks the label block of the image `f` (at position 0, `length` bytes long) and reads block 1,
// leaving the file at the first directory block. Sets *directory_blocks. Prints the message of
// the first failing check and returns false.
bool check_zor_label(std::FILE* f, const std::string& path, long length, long* directory_blocks);

// True when `name` names the directory entry `entry` (bytes 0-9): the same characters, case
// counting, none of them blank, and then a blank or the end of the 10 bytes.
bool entry_name_matches(const uint8_t* entry, const std::string& name);

struct ZorProgram {
  long start_block = 0;
  long size = 0;
};

// Searches the directory (the file at its first block) for the program `name`. Prints the
// message and returns false when none is usable.
bool find_zor_program(std::FILE* f, const std::string& path, long length, long directory_blocks,
                      const std::string& name, ZorProgram* found);

// Lists the directory of the image at `path`, optionally only the entries named `filter`.
void list_zor_directory(std::FILE* f, const std::string& path, long length,
                        const std::string* filter);

// Shows the 32-byte entry at the start of a P41 file as a one-entry listing.
void show_p41_header(std::FILE* f, const std::string& path);

// The 32-byte program entry of a program of `size` bytes starting at `start_block`.
void make_program_entry(const std::string& name, long start_block, long size, uint8_t entry[32]);

// The label block of an image with `directory_blocks` directory blocks.
void make_image_label(long directory_blocks, uint8_t block[256]);

}  // namespace tarconv
