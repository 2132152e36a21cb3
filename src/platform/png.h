// PNG reading and writing through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixmap.h"

namespace vantor {

// Any PNG, converted to RGBA; null when the file cannot be read or the picture is too large.
TPixmapPtr LoadPng(const std::string& path);

struct TPngOptions {
  int compressionLevel = 6;  // zlib level 0..9
  // Write a palette PNG when the picture has at most 256 distinct colours (RGBA otherwise).
  bool allowPalette = false;
  // Fast settings for large pictures: no filtering and a run-length-friendly zlib strategy.
  bool fast = false;
};

// The PNG file of `pixmap` in memory; false on any failure (an empty pixmap too).
bool EncodePng(const TPixmap& pixmap, std::vector<uint8_t>& out, const TPngOptions& options = {});

// Writes `pixmap` as a PNG; false on any failure (nothing is left half-written under `path`
// on success; on failure the file may be incomplete).
bool SavePng(const TPixmap& pixmap, const std::string& path, const TPngOptions& options = {});

}  // namespace vantor
