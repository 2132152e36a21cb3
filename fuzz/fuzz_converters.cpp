// The planar picture converters with fuzzed flags, sizes and positions.
#include "codec/converters.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  if (size < 10) return 0;
  const uint8_t which = data[0] % 8;
  const uint8_t flags = data[1];
  // Bit 7 of the selector allows the whole 16-bit range of sizes (up to the pixmap limit,
  // slow to decode); otherwise the sizes are small, so most inputs run fast.
  const bool large = (data[0] & 0x80) != 0;
  const int32_t w =
      large ? static_cast<int16_t>(data[2] | (data[3] << 8)) : static_cast<int8_t>(data[2]);
  const int32_t h =
      large ? static_cast<int16_t>(data[4] | (data[5] << 8)) : static_cast<int8_t>(data[4]);
  const int32_t s = static_cast<int8_t>(data[6]);
  const int32_t d = static_cast<int16_t>(data[7] | (data[8] << 8));
  TMemoryStream stream(data + 9, size - 9);
  TPixmapPtr pixmap;
  switch (which) {
    case 0:
      pixmap = LoadPicPixmap(&stream);
      break;
    case 1:
      pixmap = ReadPicPixmap(&stream);
      break;
    case 2:
      pixmap = DecodeSequentialPlanarPixmap(&stream, flags, w, h, s, d);
      break;
    case 3:
      pixmap = DecodeAdjacentPlanarPixmap(&stream, flags, w, h, s);
      break;
    case 4:
      pixmap = LoadPagedPlanarPixmap(&stream, w, h);
      break;
    case 5:
      pixmap = LoadRLEPagedPlanarPixmap(&stream, w, h);
      break;
    case 6:
      pixmap = DecodeFourColourPixmap(&stream, flags, w, h, s);
      break;
    default:
      pixmap = LoadInterlacedFourColourPixmap(&stream, w, h);
      break;
  }
  if (pixmap && (pixmap->Width() < 0 || pixmap->Height() < 0)) std::abort();
  return 0;
}
