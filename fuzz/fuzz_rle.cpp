// The three run-length readers and the word-file decoder on any coded bytes.
#include <algorithm>

#include "codec/rle.h"
#include "fuzz/fuzz_util.h"

namespace {

// Reads at most `limit` decoded bytes, in chunks and through the typed readers.
void Drain(vantor::TStream& stream, int64_t limit) {
  uint8_t buffer[4096];
  int64_t total = 0;
  while (!stream.Eof() && total < limit) {
    const int64_t n = stream.Read(buffer, sizeof buffer);
    if (n <= 0) break;
    total += n;
    (void)stream.ReadShort();
    (void)stream.ReadInt();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  if (size < 2) return 0;
  const uint8_t flagByte = data[0];
  const uint16_t flagWord = static_cast<uint16_t>(data[0] | (data[1] << 8));
  constexpr int64_t kLimit = 1 << 20;
  {
    TMemoryStream source(data + 2, size - 2);
    if (auto s = ReadRLEStream(&source)) Drain(*s, kLimit);
  }
  {
    TMemoryStream source(data + 2, size - 2);
    if (auto s = ReadRLEBStream(&source, flagByte)) Drain(*s, kLimit);
  }
  {
    TMemoryStream source(data + 2, size - 2);
    if (auto s = ReadRLEWStream(&source, flagWord)) Drain(*s, kLimit);
  }
  {
    TMemoryStream source(data + 2, size - 2);
    // The decoded length may be up to 2 GiB; the words go to a counter, not to memory.
    fuzz::TSinkStream destination;
    DecodeRLEWFile(&source, &destination, flagWord);
    // The stated length is tested between tokens, so at most one run (65535 words) more.
    int32_t stated = 0;
    if (size >= 6)
      stated = static_cast<int32_t>(data[2] | (data[3] << 8) | (data[4] << 16) |
                                    (static_cast<uint32_t>(data[5]) << 24));
    if (destination.written > std::max<int64_t>(stated, 0) + 2 * 65535) std::abort();
  }
  return 0;
}
