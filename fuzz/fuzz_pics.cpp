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
  // The text form is the same line for every entry; tens of thousands of them only cost time.
  if (pics->Images.size() + pics->Sprites.size() <= 4096) (void)FormatPicsIndex(*pics);
  // Pictures of up to 64 KiB per plane, and those the size limit refuses (before reading
  // anything); the ones in between only cost time.
  int budget = 8;
  for (const auto& entry : pics->Images) {
    if (budget-- == 0) break;
    const int64_t w = entry.Width;
    const int64_t h = entry.Height;
    const bool small = w * h <= 65536;
    // The plane size as a caller that takes it from the entry would pass it (wrapping).
    const auto planeSize = static_cast<int32_t>(uint32_t{entry.Width} * entry.Height);
    if (small || !PixmapSizeAllowed(w * 8, h)) {
      auto pixmap = DecodePicsImagePixmap(&stream, entry, pics->ImageStart, planeSize);
      if (pixmap && (pixmap->Width() != w * 8 || pixmap->Height() != h)) std::abort();
    }
    if (small || !PixmapSizeAllowed(w * 4, h)) {
      auto pixmap = DecodePicsFourColourPixmap(&stream, entry, pics->ImageStart);
      if (pixmap && (pixmap->Width() != w * 4 || pixmap->Height() != h)) std::abort();
    }
  }
  return 0;
}
