// Any byte sequence as an actor info file.
#include "formats/actor_info.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  fuzz::TSilentNotifier notify;
  TMemoryStream stream(data, size);
  auto info = LoadImageInfo(stream, notify);
  if (info && (info->FOffsets.size() != info->FCount || info->FImageEntries.size() != info->FCount))
    std::abort();
  return 0;
}
