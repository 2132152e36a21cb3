// Packing then unpacking any bytes gives them back.
#include <cstring>

#include "codec/rle.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  TMemoryStream packed;
  {
    auto writer = WriteRLEStream(&packed);
    if (!writer) std::abort();
    if (writer->Write(data, static_cast<int64_t>(size)) != static_cast<int64_t>(size)) std::abort();
    writer->Close();
  }
  packed.Seek(0);
  auto reader = ReadRLEStream(&packed);
  // Empty input is no exception: it must still pack to something a reader opens, with size 0.
  if (!reader || reader->Size() != static_cast<int64_t>(size)) std::abort();
  std::vector<uint8_t> out(size);
  if (reader->Read(out.data(), static_cast<int64_t>(size)) != static_cast<int64_t>(size))
    std::abort();
  // For empty input both pointers may be null, which memcmp must not be given even with a length
  // of 0.
  if (size && std::memcmp(out.data(), data, size) != 0) std::abort();
  return 0;
}
