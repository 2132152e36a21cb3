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
  int budget = 8;
  for (const auto& entry : pics->Images) {
    if (budget-- == 0) break;
    (void)DecodePicsImagePixmap(&stream, entry, pics->ImageStart, entry.Width * entry.Height);
    (void)DecodePicsFourColourPixmap(&stream, entry, pics->ImageStart);
  }
  return 0;
}
