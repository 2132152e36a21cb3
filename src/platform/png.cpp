#include "platform/png.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/stream.h"

namespace vantor {

TPixmapPtr LoadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return nullptr;
  image.format = PNG_FORMAT_RGBA;
  auto pixmap = CreatePixmap(static_cast<int>(std::min<png_uint_32>(image.width, 1u << 30)),
                             static_cast<int>(std::min<png_uint_32>(image.height, 1u << 30)));
  if (!pixmap || pixmap->Width() == 0 || pixmap->Height() == 0) {
    png_image_free(&image);
    return nullptr;
  }
  if (!png_image_finish_read(&image, nullptr, pixmap->Data(), pixmap->Pitch(), nullptr)) {
    png_image_free(&image);
    return nullptr;
  }
  return pixmap;
}

namespace {

// Palette indices by RGBA word: open addressing over 1024 slots, which a palette of at most
// 256 entries never fills beyond a quarter, so probe runs stay short.
class TPaletteLookup {
 public:
  TPaletteLookup() { index_.fill(-1); }

  // The index of `v`, appended to `palette` when it is new; -1 when the palette is full.
  int Find(uint32_t v, std::vector<uint32_t>& palette) {
    size_t slot = (v * 2654435761u) >> (32 - kBits);
    while (index_[slot] >= 0) {
      if (keys_[slot] == v) return index_[slot];
      slot = (slot + 1) & (kSlots - 1);
    }
    if (palette.size() == 256) return -1;
    keys_[slot] = v;
    index_[slot] = static_cast<int16_t>(palette.size());
    palette.push_back(v);
    return index_[slot];
  }

 private:
  static constexpr int kBits = 10;
  static constexpr size_t kSlots = size_t{1} << kBits;
  std::array<uint32_t, kSlots> keys_{};
  std::array<int16_t, kSlots> index_{};
};

// Builds a palette of at most 256 RGBA entries and the index of every pixel; false when the
// picture has more colours.
bool BuildPalette(const TPixmap& pixmap, std::vector<uint32_t>& palette,
                  std::vector<uint8_t, TZeroedAllocator<uint8_t>>& indices) {
  TPaletteLookup lookup;
  const size_t count = static_cast<size_t>(pixmap.Width()) * pixmap.Height();
  indices.resize(count);
  const uint8_t* p = pixmap.Data();
  uint32_t last = 0;
  int lastIndex = -1;
  for (size_t i = 0; i < count; ++i, p += 4) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    if (lastIndex < 0 || v != last) {
      lastIndex = lookup.Find(v, palette);
      if (lastIndex < 0) return false;
      last = v;
    }
    indices[i] = static_cast<uint8_t>(lastIndex);
  }
  return true;
}

// None of the locals of WritePng changes after setjmp, so a jump back finds them intact.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wclobbered"
#endif
// Writes the PNG; every object with a destructor is made before setjmp, so a libpng error
// that jumps back skips none of them.
void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

bool WritePng(std::vector<uint8_t>& out, const TPixmap& pixmap, const TPngOptions& options,
              const std::vector<uint32_t>& palette,
              const std::vector<uint8_t, TZeroedAllocator<uint8_t>>& indices, bool usePalette) {
  const int depth = !usePalette            ? 8
                    : palette.size() <= 2  ? 1
                    : palette.size() <= 4  ? 2
                    : palette.size() <= 16 ? 4
                                           : 8;
  const auto w = static_cast<png_uint_32>(pixmap.Width());
  const auto h = static_cast<png_uint_32>(pixmap.Height());
  std::vector<png_color> colours(palette.size());
  std::vector<png_byte> alphas(palette.size());
  bool anyAlpha = false;
  for (size_t i = 0; i < palette.size(); ++i) {
    const auto* c = reinterpret_cast<const uint8_t*>(&palette[i]);
    colours[i] = {c[0], c[1], c[2]};
    alphas[i] = c[3];
    anyAlpha = anyAlpha || c[3] != 255;
  }
  std::vector<png_byte> row(usePalette ? (w * static_cast<png_uint_32>(depth) + 7) / 8 : 0);

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_compression_level(png, options.compressionLevel);
  if (options.fast) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_strategy(png, 3 /* Z_RLE */);
  }
  png_set_IHDR(png, info, w, h, depth, usePalette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (usePalette) {
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    if (anyAlpha) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  }
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < h; ++y) {
    if (usePalette && depth == 8) {
      // One index a byte: the row of indices is the row of the picture.
      png_write_row(png, const_cast<png_bytep>(indices.data() + static_cast<size_t>(y) * w));
    } else if (usePalette) {
      std::fill(row.begin(), row.end(), 0);
      const uint8_t* in = indices.data() + static_cast<size_t>(y) * w;
      for (png_uint_32 x = 0; x < w; ++x) {
        const size_t bit = static_cast<size_t>(x) * depth;
        row[bit / 8] |= static_cast<png_byte>(in[x] << (8 - depth - bit % 8));
      }
      png_write_row(png, row.data());
    } else {
      png_write_row(png, const_cast<png_bytep>(pixmap.Row(static_cast<int>(y))));
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

bool EncodePng(const TPixmap& pixmap, std::vector<uint8_t>& out, const TPngOptions& options) {
  out.clear();
  if (pixmap.Width() <= 0 || pixmap.Height() <= 0) return false;
  std::vector<uint32_t> palette;
  std::vector<uint8_t, TZeroedAllocator<uint8_t>> indices;
  const bool usePalette = options.allowPalette && BuildPalette(pixmap, palette, indices);
  return WritePng(out, pixmap, options, palette, indices, usePalette);
}

bool SavePng(const TPixmap& pixmap, const std::string& path, const TPngOptions& options) {
  std::vector<uint8_t> bytes;
  return EncodePng(pixmap, bytes, options) && WriteWholeFile(path, bytes);
}

}  // namespace vantor
