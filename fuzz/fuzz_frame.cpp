// Frame lookups through a fuzzed actor info into a fuzzed graphics file.
#include "formats/actor_info.h"
#include "fuzz/fuzz_util.h"
#include "graphics/frame_image.h"
#include "graphics/sheets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  auto parts = fuzz::SplitInput(data, size, 2);
  TMemoryStream infoStream(std::move(parts[0]));
  TMemoryStream graphics(std::move(parts[1]));
  auto info = LoadImageInfo(infoStream).value;
  if (!info) return 0;
  int budget = 64;  // frames looked at per input
  for (int row = -1; row <= static_cast<int>(info->FImageEntries.size()) && budget > 0; ++row) {
    const int frames = info->Valid(row, 0) ? static_cast<int>(info->FImageEntries[row].size()) : 1;
    for (int f = -1; f <= frames && budget > 0; ++f, --budget) {
      // Frames of up to 256 x 256 pixels, and those the size limit refuses before reading;
      // the large ones in between only cost time.
      if (info->Valid(row, f)) {
        const TVantorImageEntry& e =
            info->FImageEntries[static_cast<size_t>(row)][static_cast<size_t>(f)];
        const int64_t w = int64_t{e.FWidth} * 8;
        const int64_t h = int64_t{e.FHeight} * 8;
        if (w * h > 256 * 256 && PixmapSizeAllowed(w, h)) continue;
      }
      // Each result is dropped before the next is made: the target holds one frame at a time.
      if (GetFramePixmap(info.get(), &graphics, row, f) && !info->Valid(row, f)) std::abort();
      if (GetFrameImage(info.get(), &graphics, row, f, static_cast<uint8_t>(f & 15),
                        static_cast<uint8_t>(row & 3)) &&
          !info->Valid(row, f))
        std::abort();
    }
  }
  return 0;
}
