/*
 * Checks the readers that turn a binary picture index into structures, and the text listing made
 * from the result. An index is usually assembled by TIndexBuilder, whose chained calls append in
 * order, so the order of calls is the file layout. The bytes then go to ReadPicsStructure through
 * a TMemoryStream, or once through a real file. Stream positions are checked too, because image
 * entries are read straight after the 48-byte header and sprite entries straight after the images.
 */
#include "codec/pics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds an index byte by byte, little-endian.
struct TIndexBuilder {
  // Grows only at its end, so bytes.size() is also the offset of whatever is appended next.
  Bytes bytes;
  TIndexBuilder& U16(uint16_t v) {
    // The casts keep eight bits each, so 0xBEEF becomes EF BE whatever the byte order of the host.
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  TIndexBuilder& U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    return U16(static_cast<uint16_t>(v >> 16));
  }
  TIndexBuilder& U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    return U32(static_cast<uint32_t>(v >> 32));
  }
  TIndexBuilder& Text(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // The 48-byte header: nine 32-bit positions, the 16-bit intensity position, four counts.
  TIndexBuilder& Header(const uint32_t (&positions)[9], uint16_t intensity,
                        const uint16_t (&counts)[4]) {
    // The reader does not turn an index away for a different first word: the half header of 0x01
    // bytes further down is expected to load as well.
    U16(0xBEEF);
    for (uint32_t p : positions) U32(p);
    U16(intensity);
    for (uint16_t c : counts) U16(c);
    return *this;
  }
};

TEST(PicsStructure, HeaderFieldsInOrderAndMultipliedBy16) {
  TIndexBuilder b;
  // Positions are stored in units of 16 bytes, so a stored 6 is expected back as 96, while the
  // counts come back unscaled. Both entry counts are 0, so nothing is read beyond the header.
  b.Header({1, 2, 3, 4, 3, 6, 7, 8, 9}, 256, {10, 11, 0, 0});
  ASSERT_EQ(b.bytes.size(), 48u);
  TMemoryStream in(b.bytes);
  auto pics = ReadPicsStructure(&in);
  ASSERT_NE(pics, nullptr);
  EXPECT_EQ(pics->FontStart, 16);
  EXPECT_EQ(pics->TileStart, 32);
  EXPECT_EQ(pics->ImageStart, 48);
  EXPECT_EQ(pics->SpriteStart, 64);
  EXPECT_EQ(pics->ImageEntriesStart, 48);
  EXPECT_EQ(pics->SpriteEntriesStart, 96);
  EXPECT_EQ(pics->BluePlaneStart, 112);
  EXPECT_EQ(pics->GreenPlaneStart, 128);
  EXPECT_EQ(pics->RedPlaneStart, 144);
  // The intensity position is a 16-bit field, so the font count sits at offset 40.
  EXPECT_EQ(pics->IntensityPlaneStart, 4096);
  EXPECT_EQ(pics->FontCount, 10);
  EXPECT_EQ(pics->TileCount, 11);
  EXPECT_EQ(pics->ImageCount, 0);
  EXPECT_EQ(pics->SpriteCount, 0);
  EXPECT_TRUE(pics->Images.empty());
  EXPECT_TRUE(pics->Sprites.empty());
  EXPECT_EQ(in.Pos(), 48);  // the entry tables are not sought
}

// The product keeps its low 32 bits and is read as signed: 0x08000000 * 16 is 0x80000000, the
// lowest int32_t, 0x10000000 * 16 drops out to 0, and 0xFFFFFFFF * 16 leaves 0xFFFFFFF0, which is
// -16. The 16-bit intensity position cannot wrap, as its largest product is 1048560.
TEST(PicsStructure, PositionsWrapIn32Bits) {
  TIndexBuilder b;
  b.Header({0x08000000, 0x10000000, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0}, 0xFFFF, {0, 0, 0, 0});
  TMemoryStream in(b.bytes);
  auto pics = ReadPicsStructure(&in);
  ASSERT_NE(pics, nullptr);
  EXPECT_EQ(pics->FontStart, INT32_MIN);
  EXPECT_EQ(pics->TileStart, 0);
  EXPECT_EQ(pics->ImageStart, -16);
  EXPECT_EQ(pics->IntensityPlaneStart, 0xFFFF * 16);
}

TEST(PicsStructure, ImageAndSpriteEntries) {
  TIndexBuilder b;
  b.Header({0, 0, 0, 0, 3, 4, 0, 0, 0}, 0, {0, 0, 1, 1});
  // An image entry takes 2 + 2 + 4 + 8 = 16 bytes. The explicit length keeps the zero padding,
  // which a plain C string would lose at its first zero.
  b.U16(40).U16(200).U32(0x12345).Text(std::string("TITLE\0\0\0", 8));
  ASSERT_EQ(b.bytes.size(), 64u);  // the sprite entry starts at offset 64
  // A sprite entry takes 2 + 2 + 4 + 4 + 8 + 12 = 32 bytes and so ends at 96. Its offset has the
  // top bit set to show that offsets are signed, and its name holds inner zeros and a byte above
  // 0x7F to show that names are kept raw.
  b.U16(3)
      .U16(24)
      .U32(0xFFFFFFF0)
      .U32(777)
      .U64(0x8877665544332211)
      .Text(std::string("HERO\0WALK\0\xFF\x01", 12));
  ASSERT_EQ(b.bytes.size(), 96u);
  b.Text("trailing bytes are not entries");

  TMemoryStream in(b.bytes);
  auto pics = ReadPicsStructure(&in);
  ASSERT_NE(pics, nullptr);
  ASSERT_EQ(pics->Images.size(), 1u);
  ASSERT_EQ(pics->Sprites.size(), 1u);
  const TImageEntry& image = pics->Images[0];
  EXPECT_EQ(image.Width, 40);
  EXPECT_EQ(image.Height, 200);
  EXPECT_EQ(image.Offset, 0x12345);
  EXPECT_EQ(image.Name, std::string("TITLE\0\0\0", 8));
  const TSpriteEntry& sprite = pics->Sprites[0];
  EXPECT_EQ(sprite.Width, 3);
  EXPECT_EQ(sprite.Height, 24);
  EXPECT_EQ(sprite.Offset, -16);
  EXPECT_EQ(sprite.MaskOffset, 777);
  EXPECT_EQ(sprite.HitBox, 0x8877665544332211u);
  EXPECT_EQ(sprite.Name, std::string("HERO\0WALK\0\xFF\x01", 12));
  EXPECT_EQ(in.Pos(), 96);

  // Names are listed as hex with their padding, so unprintable bytes survive. The hit box must be
  // printed as unsigned, because 0x8877665544332211 does not fit a signed 64-bit number.
  EXPECT_EQ(FormatPicsIndex(*pics),
            "FontStart=0\nTileStart=0\nImageStart=0\nSpriteStart=0\nImageEntriesStart=48\n"
            "SpriteEntriesStart=64\nBluePlaneStart=0\nGreenPlaneStart=0\nRedPlaneStart=0\n"
            "IntensityPlaneStart=0\nFontCount=0\nTileCount=0\nImageCount=1\nSpriteCount=1\n"
            "image 0 40 200 74565 5449544C45000000\n"
            "sprite 0 3 24 -16 777 9833440827789222417 4845524F0057414C4B00FF01\n");
}

TEST(PicsStructure, FileEndingEarlyReadsAsZeros) {
  struct TCase {
    const char* what;
    Bytes bytes;
    size_t images;
    size_t sprites;
  };
  TIndexBuilder cut;
  // The counts promise far more entries than the data holds; 65535 also shows that a count is not
  // taken as a negative 16-bit number.
  cut.Header({5, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {0, 0, 2, 65535});
  cut.U16(8).U16(9);  // the first image entry stops after its height
  const TCase cases[] = {
      {"empty file", {}, 0, 0},
      {"half a header", Bytes(20, 0x01), 0, 0},
      {"entries missing", cut.bytes, 2, 65535},
  };
  // Missing data is no failure: the entry lists still get the full stated size. In the half header
  // the counts lie past byte 20, so they read as 0.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream in(c.bytes);
    auto pics = ReadPicsStructure(&in);
    ASSERT_NE(pics, nullptr);
    EXPECT_EQ(pics->Images.size(), c.images);
    EXPECT_EQ(pics->Sprites.size(), c.sprites);
    EXPECT_EQ(pics->ImageCount, static_cast<int32_t>(c.images));
    EXPECT_EQ(pics->SpriteCount, static_cast<int32_t>(c.sprites));
  }
  TMemoryStream in(cut.bytes);
  auto pics = ReadPicsStructure(&in);
  ASSERT_NE(pics, nullptr);
  EXPECT_EQ(pics->FontStart, 80);
  EXPECT_EQ(pics->Images[0].Width, 8);
  EXPECT_EQ(pics->Images[0].Height, 9);
  EXPECT_EQ(pics->Images[0].Offset, 0);
  EXPECT_EQ(pics->Images[0].Name, std::string(8, '\0'));
  EXPECT_EQ(pics->Sprites[65534].Name, std::string(12, '\0'));
  EXPECT_EQ(pics->Sprites[65534].HitBox, 0u);
}

TEST(PicsStructure, SourcesAndEntryReaders) {
  TIndexBuilder b;
  b.Text("xyz");  // the index is read from where the stream stands
  b.Header({0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {7, 0, 0, 0});
  TMemoryStream in(b.bytes);
  in.Seek(3);
  auto fromStream = ReadPicsStructure(&in);
  ASSERT_NE(fromStream, nullptr);
  EXPECT_EQ(fromStream->FontCount, 7);

  const fixtures::TTempFolder temp;
  TIndexBuilder file;
  file.Header({0, 1, 0, 0, 0, 0, 0, 0, 0}, 0, {0, 0, 0, 0});
  auto fromPath = ReadPicsStructure(temp.Write("index.pcs", file.bytes));
  ASSERT_NE(fromPath, nullptr);
  EXPECT_EQ(fromPath->TileStart, 16);

  EXPECT_EQ(ReadPicsStructure(temp.File("missing.pcs")), nullptr);
  EXPECT_EQ(ReadPicsStructure(static_cast<TStream*>(nullptr)), nullptr);
  EXPECT_EQ(ReadPicsImageEntry(nullptr), nullptr);
  EXPECT_EQ(ReadPicsSpriteEntry(nullptr), nullptr);

  TIndexBuilder entry;
  entry.U16(1).U16(2).U32(3).U32(4).U64(5).Text("ABCDEFGHIJKL");
  // The same 32 bytes serve both readers. After the rewind the image reader takes only 16, so its
  // eight name bytes are the sprite's mask offset 4 and the low half of its hit box 5.
  TMemoryStream entryStream(entry.bytes);
  auto sprite = ReadPicsSpriteEntry(&entryStream);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->HitBox, 5u);
  EXPECT_EQ(sprite->Name, "ABCDEFGHIJKL");
  EXPECT_EQ(entryStream.Pos(), 32);
  entryStream.Seek(0);
  auto image = ReadPicsImageEntry(&entryStream);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Offset, 3);
  EXPECT_EQ(image->Name, std::string("\x04\0\0\0\x05\0\0\0", 8));
  EXPECT_EQ(entryStream.Pos(), 16);
}

}  // namespace
}  // namespace vantor
