// Any byte sequence as an archive: the directory read and the extraction into a scratch
// folder, which must be the only place written to.
#include <algorithm>
#include <filesystem>

#include "formats/archive.h"
#include "fuzz/fuzz_util.h"
#include "platform/path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  namespace fs = std::filesystem;
  const std::string& folder = fuzz::ScratchFolder();
  TMemoryStream stream(data, size);
  const auto entries = ReadArchiveDirectory(stream);
  if (entries.size() > size / 20 + 1) std::abort();  // no slot beyond the archive's end
  const TExtractResult result = ExtractEntries(stream, entries, folder);
  const std::vector<TEntryAction> plan = PlanExtraction(entries, static_cast<int64_t>(size));
  // Every file is a plain name of an entry extraction means to write, holding that entry's
  // Size bytes (the last entry of a name wins).
  int files = 0;
  for (const auto& file : fs::directory_iterator(folder)) {
    if (!file.is_regular_file() || file.path().parent_path() != fs::path(folder)) std::abort();
    const std::string name = file.path().filename().string();
    if (!IsPlainFileName(name)) std::abort();
    size_t last = entries.size();
    for (size_t k = 0; k < entries.size(); ++k) {
      if (entries[k].Name == name && plan[k] == TEntryAction::Write) last = k;
    }
    if (last == entries.size()) std::abort();
    if (fs::file_size(file.path()) != static_cast<uintmax_t>(std::max(entries[last].Size, 0)))
      std::abort();
    ++files;
  }
  if (files > result.written) std::abort();
  return 0;
}
