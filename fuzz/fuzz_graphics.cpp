// Any bytes as the files of a graphics export and import: graphics.json, an actor info file
// with its graphics file, a masked tile file and a picture. The manifest reader reads what its
// writer writes back to the same records; export and then import of the unchanged pictures
// changes no byte of any file; a picture read from any bytes is usable or refused.
#include <map>

#include "codec/graphics_pictures.h"
#include "fuzz/fuzz_util.h"
#include "platform/png.h"

namespace {

using namespace vantor;

class TPictures final : public TPictureSource {
 public:
  std::map<std::string, std::vector<uint8_t>> files;
  TPixmapPtr Load(const std::string& name, std::string& problem) override {
    const auto it = files.find(name);
    TPixmapPtr pixels = it == files.end() ? nullptr : DecodePngSamples(it->second);
    if (!pixels) problem = "not usable";
    return pixels;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = fuzz::SplitInput(data, size, 5);
  const std::string text(parts[0].begin(), parts[0].end());
  TGraphicsManifest manifest;
  std::string problem;
  if (ReadGraphicsManifest(text, manifest, problem)) {
    TGraphicsManifest again;
    if (!ReadGraphicsManifest(WriteGraphicsManifest(manifest), again, problem)) std::abort();
    if (!(again == manifest)) std::abort();
  } else if (problem.empty()) {
    std::abort();
  }

  TGraphicsSource source;
  source.actorSets.push_back({{"ACTRINFO.MNI", parts[1]}, {"ACTORS.MNI", parts[2]}, "actors"});
  if (const auto sheet = SheetOfFile("MASKTILE.MNI", static_cast<int64_t>(parts[3].size()))) {
    source.sheets.emplace_back(*sheet, TGameFile{"MASKTILE.MNI", parts[3]});
  }
  const TGraphicsExport exported = ExportGraphics(source, 1);
  TPictures pictures;
  for (const TGameFile& file : exported.files) pictures.files[file.name] = file.bytes;
  const std::vector<TGameFile> game = {
      {"ACTRINFO.MNI", parts[1]}, {"ACTORS.MNI", parts[2]}, {"MASKTILE.MNI", parts[3]}};
  TGraphicsImport result;
  TImportRefusal refusal;
  if (!exported.manifest.actorSets.empty() || !exported.manifest.sheets.empty()) {
    if (!ImportGraphics(exported.manifest, game, pictures, result, refusal, 1)) std::abort();
    if (!result.changed.empty() || result.relaidOut) std::abort();
  }

  if (TPixmapPtr picture = DecodePngSamples(parts[4])) {
    TIndexedPicture indexed;
    TPixelRefusal pixel;
    if (!PictureFromPixels(*picture, true, indexed, pixel) && pixel.Text().empty()) std::abort();
  }
  return 0;
}
