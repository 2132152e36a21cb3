// Every reader that takes a path, on the input written to a file: the file stream's
// buffering and seeking under the same readers the memory-stream targets drive.
#include "codec/converters.h"
#include "codec/pics.h"
#include "codec/rle.h"
#include "formats/actor_info.h"
#include "formats/level_map.h"
#include "fuzz/fuzz_util.h"
#include "graphics/sheets.h"

namespace {

// Reads at most `limit` decoded bytes.
void Drain(vantor::TStream& stream, int64_t limit) {
  uint8_t buffer[4096];
  for (int64_t total = 0; total < limit && !stream.Eof();) {
    const int64_t n = stream.Read(buffer, sizeof buffer);
    if (n <= 0) break;
    total += n;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  if (size < 4) return 0;
  // Two small picture sizes for the converters that take them, then the file.
  const int32_t w = data[0] % 64;
  const int32_t h = data[1];
  const uint16_t flag = static_cast<uint16_t>(data[2] | (data[3] << 8));
  const std::string folder = fuzz::ScratchFolder();
  const std::string path = folder + "/INPUT.MNI";
  if (!WriteWholeFile(path, std::span<const uint8_t>(data + 4, size - 4))) std::abort();

  if (auto map = LoadMap(path).value) {
    if (int64_t{map->MapWidth} * map->MapHeight > static_cast<int64_t>(map->TileMap.size()))
      std::abort();
  }
  if (auto info = LoadImageInfo(path).value) {
    if (info->FImageEntries.size() != info->FCount) std::abort();
  }
  (void)LoadPlanarPixmap(path, data[2]);
  if (auto pics = ReadPicsStructure(path)) {
    if (pics->Images.size() != static_cast<size_t>(pics->ImageCount)) std::abort();
  }
  // The "PIC" readers take their size from the file: pictures of up to 64 KiB per plane, and
  // those the size limit refuses; the ones in between only cost time.
  const auto picWanted = [&](size_t at) {
    if (size < at + 4) return true;
    const int64_t pw = data[at] | (data[at + 1] << 8);
    const int64_t ph = data[at + 2] | (data[at + 3] << 8);
    return pw * ph <= 65536 || !PixmapSizeAllowed(pw * 8, ph);
  };
  if (picWanted(8)) {
    if (auto pixmap = LoadPicPixmap(path)) {
      if (pixmap->Width() % 8 != 0) std::abort();
    }
  }
  if (picWanted(4)) (void)ReadPicPixmap(path);
  (void)LoadPagedPlanarPixmap(path, w, h);
  (void)LoadRLEPagedPlanarPixmap(path, w, h);
  (void)LoadInterlacedFourColourPixmap(path, w, h);
  constexpr int64_t kLimit = 1 << 16;
  if (auto s = ReadRLEStream(path)) Drain(*s, kLimit);
  if (auto s = ReadRLEBStream(path, data[2])) Drain(*s, kLimit);
  if (auto s = ReadRLEWStream(path, flag)) Drain(*s, kLimit);
  // The word-file decoder writes a real file; keep the stated length small so a run of
  // inputs does not fill the disk.
  const auto stated = size >= 8 ? static_cast<int32_t>(data[4] | (data[5] << 8) | (data[6] << 16) |
                                                       (static_cast<uint32_t>(data[7]) << 24))
                                : 0;
  if (stated <= (1 << 16)) {
    (void)DecodeRLEWFile(path, folder + "/DECODED.BIN", flag);
  }
  return 0;
}
