// The planar decoder with fuzzed flags, sizes and start, the whole-file strip load, and the
// backdrop and tile attribute readers on the same bytes.
#include "formats/tile_attributes.h"
#include "fuzz/fuzz_util.h"
#include "graphics/backdrop.h"
#include "graphics/planar.h"
#include "graphics/sheets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  if (size < 7) return 0;
  const uint8_t flags = data[0];
  const int32_t w = static_cast<int16_t>(data[1] | (data[2] << 8));
  const int32_t h = static_cast<int16_t>(data[3] | (data[4] << 8));
  const int32_t start = static_cast<int8_t>(data[5]) < 0 ? -1 : data[5];
  TMemoryStream stream(data + 6, size - 6);
  auto pixmap = DecodePlanarPixmap(&stream, flags, w, h, start);
  if (pixmap && (pixmap->Width() != w * 8 || pixmap->Height() != h)) std::abort();

  const std::string path = fuzz::ScratchFolder() + "/TILES.MNI";
  if (!WriteWholeFile(path, std::span<const uint8_t>(data + 6, size - 6))) std::abort();
  auto strip = LoadPlanarPixmap(path, flags);
  if (strip && strip->Width() != 8) std::abort();

  // A picture of exactly the backdrop's size, or a refusal with the size read.
  TMemoryStream backdropBytes(data + 6, size - 6);
  const TLoaded<TPixmap> backdrop = ReadBackdrop(backdropBytes);
  if (backdrop.value && (backdrop.value->Width() != kBackdropWidth ||
                         backdrop.value->Height() != kBackdropHeight || !backdrop.issues.empty()))
    std::abort();
  if (!backdrop.value &&
      (backdrop.issues.size() != 1 || backdrop.issues[0].count >= kBackdropBytes))
    std::abort();
  TMemoryStream attributeBytes(data + 6, size - 6);
  const TLoaded<TTileAttributes> attributes = ReadTileAttributes(attributeBytes);
  if (!attributes.value == (size - 6 >= static_cast<size_t>(kTileAttributeBytes))) std::abort();
  return 0;
}
