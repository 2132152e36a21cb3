/*
 * Checks the conversion of a picture to four one-bit colour planes and the file written from them.
 * Colours are first matched to numbers 0 to 15, each bit of the number then goes to its own plane,
 * and WritePlanesFile stores the result under a fixed name in the given folder. Its return value
 * tells a written file from each kind of refusal.
 */
#include "codec/planes_encoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/planar.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(PlanesEncoder, EveryPaletteColourMapsBackToItsNumber) {
  const TPalette& pal = DefaultPalette();
  for (int i = 0; i < 16; ++i) {
    // The palette entry holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
    const uint32_t c = pal[static_cast<size_t>(i)];
    EXPECT_EQ(PlanesColourNumber(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                 static_cast<uint8_t>(c)),
              i)
        << "colour " << i;
  }
  // Colours off the palette go by the thresholds.
  EXPECT_EQ(PlanesColourNumber(169, 169, 169), 8);
  EXPECT_EQ(PlanesColourNumber(84, 84, 84), 0);
  EXPECT_EQ(PlanesColourNumber(255, 0, 0), 4);
}

TEST(PlanesEncoder, PlanesOneAfterAnotherLeftmostPixelInBit7) {
  // 16 x 2: row 0 is colour 1 then fifteen pixels of colour 0 except pixel 9 (colour 14);
  // row 1 is all colour 15.
  const TPalette& pal = DefaultPalette();
  TPixmapPtr p = CreatePixmap(16, 2);
  FillPixmap(*p, pal[0]);
  p->WritePixel(0, 0, pal[1]);
  p->WritePixel(9, 0, pal[14] & 0x00FFFFFF);  // alpha does not matter
  for (int x = 0; x < 16; ++x) p->WritePixel(x, 1, pal[15]);
  // Each row takes two bytes per plane. Pixel 9 is bit 6 of the second byte, 0x40, and colour 14
  // is binary 1110, so it shows in planes 1 to 3 but not in plane 0.
  const Bytes planes = EncodeSixteenColourPlanes(*p);
  EXPECT_EQ(planes, (Bytes{0x80, 0x00, 0xFF, 0xFF,     // plane 0
                           0x00, 0x40, 0xFF, 0xFF,     // plane 1
                           0x00, 0x40, 0xFF, 0xFF,     // plane 2
                           0x00, 0x40, 0xFF, 0xFF}));  // plane 3
  // Eight pixels share a byte, so a width of 12 is refused with an empty result.
  TPixmapPtr odd = CreatePixmap(12, 1);
  EXPECT_TRUE(EncodeSixteenColourPlanes(*odd).empty());
}

TEST(PlanesEncoder, WritesTheFileOrSaysWhyNot) {
  const fixtures::TTempFolder temp;
  const std::string& folder = temp.Path();
  const std::string path = temp.File("SHADOW_END.RAW");

  TPixmapPtr good = CreatePixmap(8, 1);
  // Colour 9 is binary 1001, so planes 0 and 3 are all ones and the two between are zero.
  FillPixmap(*good, DefaultPalette()[9]);
  EXPECT_EQ(WritePlanesFile(good.get(), folder), TPlanesWrite::Written);
  Bytes bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, (Bytes{0xFF, 0x00, 0x00, 0xFF}));
  // The file must go before the refusals are tried, or the later checks that none exists would
  // find this one.
  std::remove(path.c_str());

  TPixmapPtr narrow = CreatePixmap(12, 1);
  EXPECT_EQ(WritePlanesFile(narrow.get(), folder), TPlanesWrite::WidthNotMultiple);
  EXPECT_EQ(FileType(path), TFileType::None);

  EXPECT_EQ(WritePlanesFile(good.get(), folder + "/no-such-folder"), TPlanesWrite::NotWritten);

  // Without a picture the encoder does nothing at all.
  EXPECT_EQ(WritePlanesFile(nullptr, folder), TPlanesWrite::NoPicture);
  EXPECT_EQ(FileType(path), TFileType::None);
}

}  // namespace
}  // namespace vantor
