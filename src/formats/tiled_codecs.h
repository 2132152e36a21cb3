// The encodings of Tiled layer data: base64 text and the zlib, gzip and zstd compressions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

enum class TTiledCompression : uint8_t { None, Zlib, Gzip, Zstd };

// The name Tiled gives the compression ("" for none), and the compression of a name; false
// for a name Tiled does not write.
std::string_view CompressionName(TTiledCompression compression);
bool CompressionFromName(std::string_view name, TTiledCompression& compression);

std::string EncodeBase64(std::span<const uint8_t> bytes);
// Decodes base64 text; white space anywhere is skipped, padding is optional. False when a
// character is not of the alphabet or the text ends in the middle of a byte.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out);

// Compresses `bytes` (None copies them). False only when the library fails.
bool CompressBytes(TTiledCompression compression, std::span<const uint8_t> bytes,
                   std::vector<uint8_t>& out);

// Decompresses data that must come to exactly `expected` bytes. Never holds more than
// `expected` + 1 bytes of output, whatever the input claims. False with `problem` set when
// the data is damaged, ends early, comes to another length ("holds more than N bytes",
// "holds N bytes"), or has bytes after the end of its zlib or gzip stream ("is followed by N
// bytes ...", "holds a second gzip member ...").
bool DecompressBytes(TTiledCompression compression, std::span<const uint8_t> data, size_t expected,
                     std::vector<uint8_t>& out, std::string& problem);

}  // namespace vantor
