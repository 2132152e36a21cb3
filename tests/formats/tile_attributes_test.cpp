#include "formats/tile_attributes.h"

#include <gtest/gtest.h>

#include <vector>

#include "formats/level_map.h"

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;

// Byte i of the file is i * 7 + 3, so that every byte differs from its neighbours.
Bytes Numbered(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

TLoaded<TTileAttributes> Read(Bytes bytes) {
  TMemoryStream stream(std::move(bytes));
  return ReadTileAttributes(stream, "game/TILEATTR.MNI");
}

// A cell word's byte is byte w / 8 of the file: a solid tile's its own, a masked tile's the
// first of its five; the words from 56000 up, which show no tile, have none.
TEST(TileAttributes, EachWordTakesTheByteOfItsEighth) {
  const TLoaded<TTileAttributes> read = Read(Numbered(kTileAttributeBytes));
  ASSERT_TRUE(read.value);
  EXPECT_TRUE(read.issues.empty());
  const TTileAttributes& a = *read.value;
  struct TCase {
    uint16_t word;
    size_t byte;  // of the file; 7000 for none
  };
  const TCase cases[] = {
      {0, 0},
      {SolidCellWord(1), 1},
      {SolidCellWord(9), 9},
      {SolidCellWord(1999), 1999},
      {MaskedCellWord(0), 2000},
      {MaskedCellWord(1), 2005},
      {MaskedCellWord(999), 6995},
      {kNoTileWordBase, 7000},
      {65528, 7000},
  };
  const Bytes file = Numbered(kTileAttributeBytes);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(a.OfWord(c.word), c.byte < file.size() ? file[c.byte] : 0);
  }
  // The writer's accessors name the same bytes.
  TTileAttributes written;
  written.Solid(7) = kAttrSlope;
  written.Masked(2) = kAttrCling;
  EXPECT_EQ(written.OfWord(SolidCellWord(7)), kAttrSlope);
  EXPECT_EQ(written.OfWord(MaskedCellWord(2)), kAttrCling);
  EXPECT_EQ(written.OfWord(MaskedCellWord(2) + 8), 0);  // the masked tile's second byte
}

TEST(TileAttributes, TheWriterGivesTheFileBackByteForByte) {
  const Bytes file = Numbered(kTileAttributeBytes);
  const TLoaded<TTileAttributes> read = Read(file);
  ASSERT_TRUE(read.value);
  EXPECT_EQ(WriteTileAttributes(*read.value), file);
}

// A longer file gives its first 7000 bytes; a shorter one is refused with its size.
TEST(TileAttributes, AShortFileIsRefusedWithItsSize) {
  struct TCase {
    size_t size;
    bool read;
  };
  for (const TCase& c : {TCase{0, false}, TCase{1, false}, TCase{kTileAttributeBytes - 1, false},
                         TCase{kTileAttributeBytes, true}, TCase{kTileAttributeBytes + 50, true}}) {
    SCOPED_TRACE(c.size);
    const TLoaded<TTileAttributes> read = Read(Numbered(c.size));
    EXPECT_EQ(read.value != nullptr, c.read);
    if (c.read) {
      EXPECT_TRUE(read.issues.empty());
      EXPECT_EQ(read.value->bytes[kTileAttributeBytes - 1],
                Numbered(c.size)[kTileAttributeBytes - 1]);
    } else {
      const TLoadIssues want = {{TLoadIssueKind::TileAttributesTooShort, "game/TILEATTR.MNI", 0,
                                 static_cast<int64_t>(c.size)}};
      EXPECT_EQ(read.issues, want);
    }
  }
}

}  // namespace
}  // namespace vantor
