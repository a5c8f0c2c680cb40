// The DFS header: its layout byte for byte, and which headers a DOS file is recognised by.
#include "transfer/dfs_header.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zor {

namespace {

DirEntry bdat_entry() {
  DirEntry e;
  set_entry_name(&e, "RESULTS");
  e.type = TYPE_BDAT;
  e.start = 140;
  e.length = 5;
  e.date = {0x93, 0x12, 0x01, 0x12, 0x30, 0x58};
  e.implementation = 0x20200040;
  return e;
}

TEST(DfsHeader, LayoutWrapsTheEntryAsBlock2OfATwoBlockVolume) {
  uint8_t h[kDfsHeaderBytes];
  encode_dfs_header(bdat_entry(), h);
  std::vector<uint8_t> expected(kDfsHeaderBytes, 0);
  auto set = [&](std::size_t pos, std::initializer_list<int> values) {
    for (int v : values) expected[pos++] = static_cast<uint8_t>(v);
  };
  set(0, {0x80, 0x00, 'H', 'F', 'S', 'Z', 'O', 'R', 0, 0, 0, 1, 0x10, 0});
  set(16, {0, 0, 0, 1});
  set(24, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 7, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11});
  set(248, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11});
  set(256,
      {'W', 'S', '_', 'F', 'I',  'L',  'E',  ' ',  ' ',  ' ',  0xE9, 0x61, 0,    0,    0,    2,
       0,   0,   0,   5,   0x93, 0x12, 0x01, 0x12, 0x30, 0x58, 0x80, 0x01, 0x20, 0x20, 0x00, 0x40});
  set(298, {0xFF, 0xFF});
  EXPECT_EQ(std::vector<uint8_t>(h, h + kDfsHeaderBytes), expected);
  EXPECT_TRUE(is_valid_dfs_header(h));
  DirEntry back = dfs_header_entry(h);
  EXPECT_EQ(back.type, TYPE_BDAT);
  EXPECT_EQ(back.length, 5u);
  EXPECT_EQ(back.implementation, 0x20200040u);
}

TEST(DfsHeader, EachCheckedFieldRefusesTheHeader) {
  const std::vector<std::function<void(uint8_t*)>> breaks = {
      [](uint8_t* h) { h[1] = 1; },                      // identifier
      [](uint8_t* h) { h[7] = 'X'; },                    // label
      [](uint8_t* h) { put_be32(h, 8, 2); },             // directory start
      [](uint8_t* h) { h[13] = 1; },                     // 0x1000
      [](uint8_t* h) { h[15] = 1; },                     // zero word
      [](uint8_t* h) { put_be32(h, 16, 2); },            // directory length
      [](uint8_t* h) { h[23] = 1; },                     // zero word
      [](uint8_t* h) { put_be16(h, 266, TYPE_END); },    // no file
      [](uint8_t* h) { put_be16(h, 266, TYPE_NULL); },   // a purged entry is no file either
      [](uint8_t* h) { put_be16(h, 298, TYPE_NORIX); },  // a second file
  };
  for (std::size_t i = 0; i < breaks.size(); ++i) {
    uint8_t h[kDfsHeaderBytes];
    encode_dfs_header(bdat_entry(), h);
    breaks[i](h);
    EXPECT_FALSE(is_valid_dfs_header(h)) << i;
  }
  // Bytes the test does not look at may hold anything.
  uint8_t h[kDfsHeaderBytes];
  encode_dfs_header(bdat_entry(), h);
  h[20] = h[21] = 0x55;
  h[100] = 0x55;
  EXPECT_TRUE(is_valid_dfs_header(h));
}

}  // namespace

}  // namespace zor
