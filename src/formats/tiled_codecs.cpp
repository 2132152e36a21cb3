/*
 * Turns layer bytes into base64 text and back, and compresses or decompresses them through zlib
 * and zstd. CompressBytes and DecompressBytes check sizes first, then pick the codec; zlib and
 * gzip share one routine each way and differ only in windowBits. Decompression is told the exact
 * length to expect and gives its output one spare byte, so a longer stream shows itself without
 * being unpacked whole. Failures there come back as a phrase in `problem`, worded to follow a
 * subject the caller supplies.
 */
#include "formats/tiled_codecs.h"

#include <zlib.h>
#include <zstd.h>

#include <array>
#include <limits>
#include <memory>

#include "formats/tiled_internal.h"

namespace vantor {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts kAlphabet at compile time. Characters outside it stay -1, '=' and white space among
// them, so DecodeBase64 must deal with those before its lookup. The uint8_t cast keeps a negative
// char from becoming a negative index.
constexpr std::array<int8_t, 256> DecodeTable() {
  std::array<int8_t, 256> table{};
  table.fill(-1);
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr std::array<int8_t, 256> kDecode = DecodeTable();

// An excess is worded without its size because the decompressors stop at `expected` + 1 bytes and
// never learn the full length.
std::string LengthProblem(size_t got, size_t expected) {
  if (got > expected) return "holds more than " + std::to_string(expected) + " bytes";
  return "holds " + std::to_string(got) + " bytes, not " + std::to_string(expected);
}

// zlib (windowBits 15) or gzip (15 + 16) through one z_stream.
bool Deflate(std::span<const uint8_t> bytes, int windowBits, std::vector<uint8_t>& out) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    return false;
  }
  // The output is sized for the worst case up front because deflate is called once with Z_FINISH;
  // any result but Z_STREAM_END then counts as failure.
  out.resize(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32);
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END;
}

// Succeeds only if the stream ends, gives `expected` bytes and uses up all its input. Every
// failure after setup clears `out`, so no partial layer is left behind.
bool Inflate(std::span<const uint8_t> data, int windowBits, size_t expected,
             std::vector<uint8_t>& out, std::string& problem) {
  z_stream z{};
  if (inflateInit2(&z, windowBits) != Z_OK) {
    problem = "cannot be decompressed";
    return false;
  }
  // One byte more than expected tells a longer stream from a fitting one.
  out.resize(expected + 1);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // Ends on the stream's end, an error or a full buffer. Input that runs out gives Z_BUF_ERROR, so
  // a cut stream can't loop forever. A fitting stream still has its spare byte free, which lets
  // inflate go on to the trailer and report Z_STREAM_END.
  int rc = Z_OK;
  while (rc == Z_OK && z.avail_out > 0) rc = inflate(&z, Z_NO_FLUSH);
  const size_t produced = z.total_out;
  const size_t after = z.avail_in;  // bytes past the end of the stream
  const Bytef* rest = z.next_in;
  inflateEnd(&z);
  if (rc == Z_STREAM_END && produced == expected && after == 0) {
    out.resize(expected);
    return true;
  }
  out.clear();
  if (rc == Z_STREAM_END && produced == expected) {
    // Another gzip member would add its bytes to the layer's; anything else after the
    // stream is no part of it. Either way the data is not what the layer was written as.
    const bool member = windowBits > 15 && after >= 2 && rest[0] == 0x1F && rest[1] == 0x8B;
    problem = member ? "holds a second gzip member after the layer's bytes"
                     : "is followed by " + std::to_string(after) +
                           (after == 1 ? " byte that is" : " bytes that are") + " not part of it";
    return false;
  }
  // The length is tested before the error code: a stream that overfills the buffer stops with
  // Z_OK, and one that finishes short is whole but of the wrong size.
  if (produced > expected || rc == Z_STREAM_END) {
    problem = LengthProblem(produced, expected);
  } else if (rc == Z_BUF_ERROR || rc == Z_OK) {
    problem = "ends early: " + LengthProblem(produced, expected);
  } else {
    problem = "is damaged compressed data";
  }
  return false;
}

struct TZstdDStreamFree {
  void operator()(ZSTD_DStream* s) const { ZSTD_freeDStream(s); }
};

// Like Inflate, but frames that follow one another are decoded into the same output, and their
// total must be `expected`.
bool ZstdDecompress(std::span<const uint8_t> data, size_t expected, std::vector<uint8_t>& out,
                    std::string& problem) {
  std::unique_ptr<ZSTD_DStream, TZstdDStreamFree> stream(ZSTD_createDStream());
  if (!stream) {
    problem = "cannot be decompressed";
    return false;
  }
  // Frames that ask for huge windows would take that much memory; 8 MiB covers any layer
  // this program reads.
  ZSTD_DCtx_setParameter(stream.get(), ZSTD_d_windowLogMax, 23);
  out.resize(expected + 1);
  ZSTD_inBuffer in{data.data(), data.size(), 0};
  ZSTD_outBuffer o{out.data(), out.size(), 0};
  // ZSTD_decompressStream returns 0 only once a frame is fully decoded and flushed; starting at 1
  // means no frame has been completed yet.
  size_t rc = 1;
  while (o.pos < o.size) {
    rc = ZSTD_decompressStream(stream.get(), &o, &in);
    if (ZSTD_isError(rc)) {
      problem = "is damaged compressed data";
      out.clear();
      return false;
    }
    if (rc == 0 && in.pos == in.size) break;  // the last frame is complete
    // All input is taken and the output still has room, so nothing more can come: the frame was
    // cut off, and rc stays nonzero.
    if (in.pos == in.size && o.pos < o.size) break;
  }
  if (o.pos == expected && rc == 0) {
    out.resize(expected);
    return true;
  }
  problem = (o.pos <= expected && rc != 0 ? "ends early: " : "") + LengthProblem(o.pos, expected);
  out.clear();
  return false;
}

}  // namespace

std::string_view CompressionName(TTiledCompression compression) {
  switch (compression) {
    case TTiledCompression::Zlib:
      return "zlib";
    case TTiledCompression::Gzip:
      return "gzip";
    case TTiledCompression::Zstd:
      return "zstd";
    case TTiledCompression::None:
      break;
  }
  return "";
}

// Searches through CompressionName so the two directions can't disagree. `compression` is left as
// it was when no name matches.
bool CompressionFromName(std::string_view name, TTiledCompression& compression) {
  for (TTiledCompression c : {TTiledCompression::None, TTiledCompression::Zlib,
                              TTiledCompression::Gzip, TTiledCompression::Zstd}) {
    if (CompressionName(c) == name) {
      compression = c;
      return true;
    }
  }
  return false;
}

std::string EncodeBase64(std::span<const uint8_t> bytes) {
  std::string text;
  // Each group of 3 bytes, the last one perhaps partial, takes 4 characters: 4 bytes give (4 + 2)
  // / 3 * 4 = 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += kAlphabet[(v >> 6) & 63];
    text += kAlphabet[v & 63];
  }
  // One or two bytes remain and are padded with zero bits. The single byte 77 gives the indices 19
  // and 16, so the text is "TQ==".
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += two ? kAlphabet[(v >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

// Gathers 6 bits a character and writes 3 bytes after every fourth. `out` may hold a partial
// result when this returns false.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3 + 3);
  uint32_t bits = 0;
  int count = 0;
  size_t padding = 0;
  for (char c : text) {
    if (tiled::IsTextSpace(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int8_t value = kDecode[static_cast<uint8_t>(c)];
    // Only white space or more '=' may follow padding, so two padded texts joined together are
    // refused.
    if (value < 0 || padding > 0) return false;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    if (++count == 4) {
      out.push_back(static_cast<uint8_t>(bits >> 16));
      out.push_back(static_cast<uint8_t>(bits >> 8));
      out.push_back(static_cast<uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  if (padding > 2) return false;
  // A lone character carries 6 bits, too few for a byte.
  if (count == 1) return false;
  // Two characters hold 12 bits, of which the low 4 are dropped: "TQ" gives 19 * 64 + 16 = 1232,
  // and 1232 >> 4 = 77. Three hold 18 bits, of which the low 2 are dropped.
  if (count == 2) out.push_back(static_cast<uint8_t>(bits >> 4));
  if (count == 3) {
    out.push_back(static_cast<uint8_t>(bits >> 10));
    out.push_back(static_cast<uint8_t>(bits >> 2));
  }
  return true;
}

bool CompressBytes(TTiledCompression compression, std::span<const uint8_t> bytes,
                   std::vector<uint8_t>& out) {
  // zlib counts in uInt. Half its range leaves room for the compressed bound to exceed the input
  // without the casts in Deflate wrapping.
  if (bytes.size() > std::numeric_limits<uInt>::max() / 2) return false;
  switch (compression) {
    case TTiledCompression::None:
      out.assign(bytes.begin(), bytes.end());
      return true;
    case TTiledCompression::Zlib:
      return Deflate(bytes, 15, out);
    case TTiledCompression::Gzip:
      return Deflate(bytes, 15 + 16, out);
    case TTiledCompression::Zstd: {
      out.resize(ZSTD_compressBound(bytes.size()));
      const size_t n = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3);
      if (ZSTD_isError(n)) return false;
      out.resize(n);
      return true;
    }
  }
  return false;
}

bool DecompressBytes(TTiledCompression compression, std::span<const uint8_t> data, size_t expected,
                     std::vector<uint8_t>& out, std::string& problem) {
  // Both sizes are limited, since Inflate narrows the input size and `expected` + 1 to uInt.
  if (data.size() > std::numeric_limits<uInt>::max() / 2 ||
      expected > std::numeric_limits<uInt>::max() / 2) {
    problem = "is too large";
    return false;
  }
  switch (compression) {
    case TTiledCompression::None:
      if (data.size() != expected) {
        problem = LengthProblem(data.size(), expected);
        return false;
      }
      out.assign(data.begin(), data.end());
      return true;
    case TTiledCompression::Zlib:
      return Inflate(data, 15, expected, out, problem);
    case TTiledCompression::Gzip:
      return Inflate(data, 15 + 16, expected, out, problem);
    case TTiledCompression::Zstd:
      return ZstdDecompress(data, expected, out, problem);
  }
  problem = "cannot be decompressed";
  return false;
}

}  // namespace vantor
