// Any byte sequence as a PNG file: the placeholder sheet's loader and the picture the planes
// command encodes.
#include "codec/planes_encoder.h"
#include "fuzz/fuzz_util.h"
#include "platform/image.h"
#include "platform/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  // Both loaders take a path, so the input goes to disk once; ScratchFolder empties the folder
  // first, so no file of an earlier input remains.
  const std::string path = fuzz::ScratchFolder() + "/objects.png";
  if (!WriteWholeFile(path, std::span<const uint8_t>(data, size))) std::abort();
  if (TPixmapPtr picture = LoadPng(path)) {
    if (picture->Width() <= 0 || picture->Height() <= 0) std::abort();
    if (!PixmapSizeAllowed(picture->Width(), picture->Height())) std::abort();
    const std::vector<uint8_t> planes = EncodeSixteenColourPlanes(*picture);
    // Checked only where rows fill whole bytes: a 16 x 8 picture has 2 bytes per row and plane, so
    // 2 * 8 * 4 = 64 bytes.
    if (picture->Width() % 8 == 0 &&
        planes.size() != static_cast<size_t>(picture->Width()) / 8 * picture->Height() * 4)
      std::abort();
  }
  if (TImagePtr sheet = LoadImageFramesPng(path, 8, 8, 0, 304)) {
    if (sheet->FrameCount() != 304 || sheet->Width() != 8 || sheet->Height() != 8) std::abort();
  }
  return 0;
}
