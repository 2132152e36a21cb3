/*
 * Converts an RGBA picture to four one-bit planes and writes them to a file. WritePlanesFile
 * checks the picture, has EncodeSixteenColourPlanes build the bytes in memory, and replaces the
 * file in one call. The encoder asks PlanesColourNumber for each pixel's number and spreads its
 * four bits over the planes.
 */
#include "codec/planes_encoder.h"

#include "platform/file_replace.h"
#include "platform/stream.h"

namespace vantor {

// Takes 170 off each channel that sets its plane bit; if at least 85 is left in all three, the
// intensity bit is set. (255, 255, 85) leaves 85 in each and gives 2 + 4 + 8 = 14.
uint8_t PlanesColourNumber(uint8_t red, uint8_t green, uint8_t blue) {
  int r = red;
  int g = green;
  int b = blue;
  uint8_t colour = 0;
  if (b >= 170) {
    colour |= 1;
    b -= 170;
  }
  // Brown (170, 85, 0) is the one colour whose green plane is set below 170.
  if (g >= 170 || (r == 170 && g == 85 && b == 0)) {
    colour |= 2;
    g -= 170;
  }
  if (r >= 170) {
    colour |= 4;
    r -= 170;
  }
  if (r >= 85 && g >= 85 && b >= 85) colour |= 8;
  return colour;
}

std::vector<uint8_t> EncodeSixteenColourPlanes(const TPixmap& picture) {
  if (picture.Width() % 8 != 0) return {};
  const size_t groups = static_cast<size_t>(picture.Width() / 8);
  const size_t planeBytes = groups * static_cast<size_t>(picture.Height());
  // Zero-filled, since the loop just sets bits. At 320 x 200 a plane takes 40 * 200 = 8000 bytes.
  std::vector<uint8_t> planes(planeBytes * 4);
  size_t i = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    const uint8_t* row = picture.Row(y);
    for (size_t g = 0; g < groups; ++g, ++i) {
      for (int k = 0; k < 8; ++k) {
        const uint8_t* p = row + (g * 8 + static_cast<size_t>(k)) * 4;
        const uint8_t colour = PlanesColourNumber(p[0], p[1], p[2]);
        for (int plane = 0; plane < 4; ++plane) {
          // Pixel 10 of a row has g = 1 and k = 2, so it is mask 0x20 in the row's second byte.
          if ((colour >> plane) & 1) planes[plane * planeBytes + i] |= uint8_t(0x80 >> k);
        }
      }
    }
  }
  return planes;
}

TPlanesWrite WritePlanesFile(const TPixmap* picture, const std::string& folder) {
  if (picture == nullptr) return TPlanesWrite::NoPicture;
  // Without this test the encoder's empty result would go on to ReplaceFile.
  if (picture->Width() % 8 != 0) return TPlanesWrite::WidthNotMultiple;
  const std::vector<uint8_t> planes = EncodeSixteenColourPlanes(*picture);
  const std::string path =
      folder.empty() ? std::string(kPlanesFileName) : folder + "/" + kPlanesFileName;
  return ReplaceFile(path, planes) ? TPlanesWrite::Written : TPlanesWrite::NotWritten;
}

}  // namespace vantor
