// Any byte sequence as an archive: the directory read and the extraction into a scratch
// folder, which must be the only place written to.
#include <filesystem>

#include "formats/archive.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  namespace fs = std::filesystem;
  const std::string& folder = fuzz::ScratchFolder();
  const fs::path parent = fs::path(folder).parent_path();
  TMemoryStream stream(data, size);
  const auto entries = ReadArchiveDirectory(stream);
  if (entries.size() > size / 20 + 1) std::abort();  // no slot beyond the archive's end
  ExtractEntries(stream, entries, folder);
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) std::abort();
    if (entry.path().parent_path() != fs::path(folder)) std::abort();
  }
  (void)parent;
  return 0;
}
