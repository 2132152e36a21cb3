// Any byte sequence as an actor info file.
#include "formats/actor_info.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  TMemoryStream stream(data, size);
  const TLoaded<TImageInfo> loaded = LoadImageInfo(stream);
  const TImageInfo* info = loaded.value.get();
  if (info && (info->FOffsets.size() != info->FCount || info->FImageEntries.size() != info->FCount))
    std::abort();
  // The rows named, and at most one refusal.
  if (loaded.issues.size() > kMaxOverlongRowIssues + 1) std::abort();
  return 0;
}
