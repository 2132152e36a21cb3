// The sprite export on a fuzzed actor info and frame data file: every file it writes lies
// in the output folder and is one it reports.
#include <filesystem>
#include <set>

#include "fuzz/fuzz_util.h"
#include "graphics/sprites.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  namespace fs = std::filesystem;
  auto parts = fuzz::SplitInput(data, size, 2);
  const std::string folder = fuzz::ScratchFolder();
  const std::string infoPath = folder + "/ACTRINFO.MNI";
  const std::string outDir = folder + "/out";
  if (!WriteWholeFile(infoPath, parts[0])) std::abort();
  fs::create_directory(outDir);
  TMemoryStream graphics(std::move(parts[1]));
  const TSpriteExportResult result = ExportSprites(graphics, infoPath, outDir);

  const std::set<std::string> reported(result.written.begin(), result.written.end());
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(outDir)) {
    if (!entry.is_regular_file() || reported.count(entry.path().string()) == 0) std::abort();
    ++files;
  }
  if (files != reported.size()) std::abort();
  return 0;
}
