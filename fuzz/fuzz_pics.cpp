// Any bytes as a picture container index, then its images through the container converters.
#include "codec/converters.h"
#include "codec/pics.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  TMemoryStream stream(data, size);
  auto pics = ReadPicsStructure(&stream);
  if (!pics) return 0;
  if (pics->Images.size() != static_cast<size_t>(pics->ImageCount) ||
      pics->Sprites.size() != static_cast<size_t>(pics->SpriteCount))
    std::abort();
  (void)FormatPicsIndex(*pics);
  // The first entry whatever its size (the size limits), then up to seven small ones.
  int budget = 8;
  for (const auto& entry : pics->Images) {
    if (budget == 0) break;
    if (budget-- < 8 && uint32_t{entry.Width} * entry.Height > 65536) continue;
    // The plane size as a caller that takes it from the entry would pass it (wrapping).
    const auto planeSize = static_cast<int32_t>(uint32_t{entry.Width} * entry.Height);
    (void)DecodePicsImagePixmap(&stream, entry, pics->ImageStart, planeSize);
    (void)DecodePicsFourColourPixmap(&stream, entry, pics->ImageStart);
  }
  return 0;
}
