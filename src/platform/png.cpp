#include "platform/png.h"

#include <png.h>
#include <zlib.h>
#ifdef VANTOR_WITH_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/file_replace.h"
#include "platform/parallel.h"
#include "platform/stream.h"

namespace vantor {

namespace {

// True when the file holds the PNG signature and a run of chunks up to IEND, each within the
// file.
bool PngChunksFit(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < sizeof kSignature || !std::equal(kSignature, kSignature + 8, bytes.data())) {
    return false;
  }
  size_t at = sizeof kSignature;
  while (at < bytes.size()) {
    if (bytes.size() - at < 12) return false;  // length, type and CRC
    const uint8_t* chunk = bytes.data() + at;
    const uint32_t length = uint32_t{chunk[0]} << 24 | uint32_t{chunk[1]} << 16 |
                            uint32_t{chunk[2]} << 8 | uint32_t{chunk[3]};
    if (length > bytes.size() - at - 12) return false;
    at += 12 + size_t{length};
    if (std::memcmp(chunk + 4, "IEND", 4) == 0) return true;
  }
  return false;
}

}  // namespace

namespace {

// The whole file at `path` when it is at most `maxBytes` long and its chunks lie within it;
// false with `why` saying what kept it.
bool ReadPngBytes(const std::string& path, int64_t maxBytes, TPngProblem& why,
                  std::vector<uint8_t>& bytes) {
  why = TPngProblem::CannotOpen;
  TStreamPtr stream = OpenRead(path);
  if (!stream) return false;
  // The file is read whole, so its size is held to the caller's budget before anything is
  // read: a file of gigabytes would otherwise be asked for in memory at once.
  const int64_t size = stream->Size();
  why = TPngProblem::TooLarge;
  if (size > maxBytes) return false;
  why = TPngProblem::NotUsable;
  if (size <= 0) return false;
  bytes.resize(static_cast<size_t>(size));
  bytes.resize(static_cast<size_t>(std::clamp<int64_t>(stream->Read(bytes.data(), size), 0, size)));
  // libpng allocates what a chunk's length says before it reads the chunk, so a file of a
  // few bytes could ask for gigabytes: only a file whose chunks lie within it is decoded.
  return PngChunksFit(bytes);
}

}  // namespace

TPixmapPtr LoadPng(const std::string& path, int64_t maxBytes, TPngProblem* problem) {
  TPngProblem ignored = TPngProblem::Loaded;
  TPngProblem& why = problem ? *problem : ignored;
  std::vector<uint8_t> bytes;
  if (!ReadPngBytes(path, maxBytes, why, bytes)) return nullptr;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return nullptr;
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
  why = TPngProblem::Loaded;
  return pixmap;
}

namespace {

// The libpng state of one picture being read from memory with the low-level interface.
struct TSampleReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const uint8_t> bytes;
  size_t at = 0;
  TPixmapPtr pixmap;
  std::vector<png_bytep> rows;
  // With `compare`, a file that is not interlaced is not decoded into `pixmap` but compared
  // with it row by row, up to the first row that differs; `same` tells the answer.
  const TPixmap* compare = nullptr;
  bool same = false;
  std::vector<uint8_t> row;

  ~TSampleReader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

void ReadFromMemory(png_structp png, png_bytep out, size_t length) {
  auto* reader = static_cast<TSampleReader*>(png_get_io_ptr(png));
  if (length > reader->bytes.size() - reader->at) png_error(png, "the file ends early");
  std::memcpy(out, reader->bytes.data() + reader->at, length);
  reader->at += length;
}

// libpng's own handlers print to standard error; a damaged file is the caller's to report.
[[noreturn]] void ReadError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

// No local of the function below changes after setjmp, so a jump back finds them intact;
// everything with a destructor lives in the reader, made before.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wclobbered"
#endif

namespace {

bool DecodeSamples(TSampleReader& r) {
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ReadError, IgnoreWarning);
  if (!r.png) return false;
  r.info = png_create_info_struct(r.png);
  if (!r.info || setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &r, ReadFromMemory);
  png_read_info(r.png, r.info);
  const png_uint_32 width = png_get_image_width(r.png, r.info);
  const png_uint_32 height = png_get_image_height(r.png, r.info);
  if (width == 0 || height == 0 || !PixmapSizeAllowed(width, height)) return false;
  const int type = png_get_color_type(r.png, r.info);
  const bool hasTrns = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
  png_set_strip_16(r.png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
  if (type == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(r.png);
  if (hasTrns) png_set_tRNS_to_alpha(r.png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(r.png);
  if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !hasTrns) {
    png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != size_t{width} * 4) return false;
  if (r.compare && png_get_interlace_type(r.png, r.info) == PNG_INTERLACE_NONE) {
    const TPixmap& picture = *r.compare;
    r.same = false;
    if (width != static_cast<png_uint_32>(picture.Width()) ||
        height != static_cast<png_uint_32>(picture.Height())) {
      return true;
    }
    r.row.resize(size_t{width} * 4);
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(r.png, r.row.data(), nullptr);
      if (std::memcmp(r.row.data(), picture.Row(static_cast<int>(y)), r.row.size()) != 0) {
        return true;
      }
    }
    // The rest of the file is read as a whole decode reads it: a damaged end is no match.
    png_read_end(r.png, nullptr);
    r.same = true;
    return true;
  }
  r.pixmap = CreatePixmap(static_cast<int>(width), static_cast<int>(height));
  if (!r.pixmap) return false;
  r.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) r.rows[y] = r.pixmap->Row(static_cast<int>(y));
  png_read_image(r.png, r.rows.data());
  png_read_end(r.png, nullptr);
  return true;
}

enum class TRowMatch : uint8_t { Same, Differs, Undecided };

// A palette file of up to 8 bits an index, not interlaced, compared with `picture` row by row
// by its indices, each looked up in a table of the colour the whole decode gives it (the
// palette entry with its tRNS alpha, else opaque): no palette expansion per pixel. Undecided
// for a file of another kind, one that cannot be read, or an index past the palette; the
// whole decode judges those.
TRowMatch ComparePaletteRows(TSampleReader& r, const TPixmap& picture) {
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ReadError, IgnoreWarning);
  if (!r.png) return TRowMatch::Undecided;
  r.info = png_create_info_struct(r.png);
  if (!r.info || setjmp(png_jmpbuf(r.png))) return TRowMatch::Undecided;
  png_set_read_fn(r.png, &r, ReadFromMemory);
  png_read_info(r.png, r.info);
  const png_uint_32 width = png_get_image_width(r.png, r.info);
  const png_uint_32 height = png_get_image_height(r.png, r.info);
  if (png_get_color_type(r.png, r.info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_bit_depth(r.png, r.info) > 8 ||
      png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE || width == 0 || height == 0) {
    return TRowMatch::Undecided;
  }
  png_colorp palette = nullptr;
  int colours = 0;
  if (png_get_PLTE(r.png, r.info, &palette, &colours) == 0 || colours <= 0 || colours > 256) {
    return TRowMatch::Undecided;
  }
  png_bytep alpha = nullptr;
  int alphas = 0;
  if (png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0 &&
      (png_get_tRNS(r.png, r.info, &alpha, &alphas, nullptr) == 0 || alphas > colours)) {
    return TRowMatch::Undecided;
  }
  if (width != static_cast<png_uint_32>(picture.Width()) ||
      height != static_cast<png_uint_32>(picture.Height())) {
    return TRowMatch::Differs;
  }
  std::array<uint32_t, 256> rgba{};
  for (int i = 0; i < colours; ++i) {
    const uint8_t bytes[4] = {palette[i].red, palette[i].green, palette[i].blue,
                              i < alphas ? alpha[i] : uint8_t{0xFF}};
    std::memcpy(&rgba[static_cast<size_t>(i)], bytes, 4);
  }
  png_set_packing(r.png);
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != width) return TRowMatch::Undecided;
  r.row.resize(width);
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(r.png, r.row.data(), nullptr);
    const uint8_t* want = picture.Row(static_cast<int>(y));
    for (png_uint_32 x = 0; x < width; ++x) {
      const uint8_t index = r.row[x];
      if (index >= colours) return TRowMatch::Undecided;
      if (std::memcmp(&rgba[index], want + size_t{x} * 4, 4) != 0) return TRowMatch::Differs;
    }
  }
  // The rest of the file is read as a whole decode reads it: a damaged end is no match.
  png_read_end(r.png, nullptr);
  return TRowMatch::Same;
}

}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TPixmapPtr LoadPngSamples(const std::string& path, int64_t maxBytes, TPngProblem* problem) {
  TPngProblem ignored = TPngProblem::Loaded;
  TPngProblem& why = problem ? *problem : ignored;
  std::vector<uint8_t> bytes;
  if (!ReadPngBytes(path, maxBytes, why, bytes)) return nullptr;
  TPixmapPtr pixmap = DecodePngSamples(bytes);
  if (pixmap) why = TPngProblem::Loaded;
  return pixmap;
}

TPixmapPtr DecodePngSamples(std::span<const uint8_t> bytes) {
  if (!PngChunksFit(bytes)) return nullptr;
  TSampleReader reader;
  reader.bytes = bytes;
  if (!DecodeSamples(reader)) return nullptr;
  return std::move(reader.pixmap);
}

TPngPalette::TPngPalette() {
  index_.fill(-1);
}

size_t TPngPalette::Probe(uint32_t rgba) const {
  size_t slot = Slot(rgba);
  while (index_[slot] >= 0 && keys_[slot] != rgba) slot = (slot + 1) & (kSlots - 1);
  return slot;
}

int TPngPalette::IndexOf(uint32_t rgba) const {
  return index_[Probe(rgba)];
}

int TPngPalette::Insert(uint32_t v) {
  const size_t slot = Probe(v);
  if (index_[slot] >= 0) return index_[slot];
  if (overflowed_ || colours_.size() == kMaxColours) {
    overflowed_ = true;
    return -1;
  }
  keys_[slot] = v;
  index_[slot] = static_cast<int16_t>(colours_.size());
  colours_.push_back(v);
  return index_[slot];
}

bool TPngPalette::Add(const uint8_t* rgba, size_t count) {
  if (overflowed_) return false;
  for (size_t i = 0; i < count; ++i, rgba += 4) {
    uint32_t v;
    std::memcpy(&v, rgba, 4);
    // Pictures come in runs of one colour.
    if (!colours_.empty() && v == last_) continue;
    last_ = v;
    if (Insert(v) < 0) return false;
  }
  return true;
}

// ---- writing ------------------------------------------------------------------------

namespace {

// Packs `width` palette indices of `depth` bits each into the row `out` of
// (width * depth + 7) / 8 bytes, the leftmost pixel in the most significant bits.
void PackIndices(const uint8_t* indices, int width, int depth, uint8_t* out) {
  if (depth == 8) {
    std::memcpy(out, indices, static_cast<size_t>(width));
    return;
  }
  std::memset(out, 0, (static_cast<size_t>(width) * depth + 7) / 8);
  for (int x = 0; x < width; ++x) {
    const size_t bit = static_cast<size_t>(x) * depth;
    out[bit / 8] |= static_cast<uint8_t>(indices[x] << (8 - depth - bit % 8));
  }
}

}  // namespace

// The libpng state of one picture being written, and where its bytes go.
struct TPngRowWriter::TState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::unique_ptr<TFileReplacement> file;  // the file written, or
  std::vector<uint8_t>* memory = nullptr;  // the bytes in memory
  const TPngPalette* palette = nullptr;
  int width = 0;
  int height = 0;
  int depth = 8;
  int rows = 0;
  bool failed = false;
  std::vector<png_color> colours;
  std::vector<png_byte> alphas;
  std::vector<uint8_t> indices;  // the palette index of each pixel of the row
  std::vector<png_byte> row;

  // A file not finished is removed with its replacement; the old file stays.
  ~TState() {
    if (png) png_destroy_write_struct(&png, &info);
  }
};

namespace {

void WriteBytes(png_structp png, png_bytep data, size_t length) {
  auto* state = static_cast<TPngRowWriter::TState*>(png_get_io_ptr(png));
  if (state->memory) {
    state->memory->insert(state->memory->end(), data, data + length);
  } else if (state->file->Write(data, static_cast<int64_t>(length)) !=
             static_cast<int64_t>(length)) {
    png_error(png, "write failed");
  }
}

void NoFlush(png_structp) {}

// A state for a picture of that size, or null for an empty size or an overflowed palette.
std::unique_ptr<TPngRowWriter::TState> NewState(int width, int height, const TPngPalette* palette) {
  if (width <= 0 || height <= 0 || (palette && palette->Overflowed())) return nullptr;
  auto state = std::make_unique<TPngRowWriter::TState>();
  state->width = width;
  state->height = height;
  state->palette = palette;
  return state;
}

// Puts the state's file, if any, in place when `ok`, else removes it; `ok` and whether that
// worked.
bool CloseFile(TPngRowWriter::TState& st, bool ok) {
  if (!st.file) return ok;
  ok = ok && st.file->Commit();
  st.file.reset();
  return ok;
}

}  // namespace

// No local of the functions below changes after setjmp, so a jump back finds them intact;
// everything with a destructor lives in the state, made before.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wclobbered"
#endif

namespace {

// Everything before the image data: the header, and the palette with its transparency for
// an indexed picture. False on any failure.
bool BeginPng(TPngRowWriter::TState& st, const TPngOptions& options) {
  const size_t n = st.palette ? st.palette->Colours().size() : 0;
  st.depth = !st.palette ? 8 : options.byteIndices ? 8 : PngIndexDepth(n);
  st.colours.resize(n);
  st.alphas.resize(n);
  bool anyAlpha = false;
  for (size_t i = 0; i < n; ++i) {
    const auto* c = reinterpret_cast<const uint8_t*>(&st.palette->Colours()[i]);
    st.colours[i] = {c[0], c[1], c[2]};
    st.alphas[i] = c[3];
    anyAlpha = anyAlpha || c[3] != 255;
  }
  st.indices.resize(st.palette ? static_cast<size_t>(st.width) : 0);
  st.row.resize(st.palette ? (static_cast<size_t>(st.width) * st.depth + 7) / 8 : 0);
  st.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!st.png) return false;
  st.info = png_create_info_struct(st.png);
  if (!st.info || setjmp(png_jmpbuf(st.png))) return false;
  png_set_write_fn(st.png, &st, WriteBytes, NoFlush);
  if (options.fast) {
    png_set_compression_level(st.png, kFastPngLevel);
    png_set_filter(st.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_strategy(st.png, Z_DEFAULT_STRATEGY);
  } else {
    png_set_compression_level(st.png, options.compressionLevel);
  }
  png_set_IHDR(st.png, st.info, static_cast<png_uint_32>(st.width),
               static_cast<png_uint_32>(st.height), st.depth,
               st.palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (st.palette) {
    png_set_PLTE(st.png, st.info, st.colours.data(), static_cast<int>(n));
    if (anyAlpha) png_set_tRNS(st.png, st.info, st.alphas.data(), static_cast<int>(n), nullptr);
  }
  png_write_info(st.png, st.info);
  return true;
}

}  // namespace

std::unique_ptr<TPngRowWriter> TPngRowWriter::Start(std::unique_ptr<TState> s,
                                                    const TPngOptions& options) {
  if (!s || !BeginPng(*s, options)) return nullptr;
  return std::unique_ptr<TPngRowWriter>(new TPngRowWriter(std::move(s)));
}

bool TPngRowWriter::WriteRow(const uint8_t* rgba) {
  TState& st = *state_;
  if (st.failed || st.rows >= st.height) {
    st.failed = true;
    return false;
  }
  if (st.palette) {
    uint32_t last = 0;
    int lastIndex = -1;
    for (int x = 0; x < st.width; ++x) {
      uint32_t v;
      std::memcpy(&v, rgba + 4 * static_cast<size_t>(x), 4);
      if (lastIndex < 0 || v != last) {
        lastIndex = st.palette->IndexOf(v);
        last = v;
        if (lastIndex < 0) {  // a colour the palette lacks
          st.failed = true;
          return false;
        }
      }
      st.indices[static_cast<size_t>(x)] = static_cast<uint8_t>(lastIndex);
    }
    PackIndices(st.indices.data(), st.width, st.depth, st.row.data());
  }
  if (setjmp(png_jmpbuf(st.png))) {
    st.failed = true;
    return false;
  }
  png_write_row(st.png, st.palette ? st.row.data() : const_cast<png_bytep>(rgba));
  ++st.rows;
  return true;
}

bool TPngRowWriter::WriteIndexRow(const uint8_t* indices) {
  TState& st = *state_;
  if (st.failed || st.rows >= st.height || !st.palette) {
    st.failed = true;
    return false;
  }
  const size_t colours = st.palette->Colours().size();
  for (int x = 0; x < st.width; ++x) {
    if (indices[x] >= colours) {
      st.failed = true;
      return false;
    }
  }
  PackIndices(indices, st.width, st.depth, st.row.data());
  if (setjmp(png_jmpbuf(st.png))) {
    st.failed = true;
    return false;
  }
  png_write_row(st.png, st.row.data());
  ++st.rows;
  return true;
}

bool TPngRowWriter::Finish() {
  TState& st = *state_;
  bool ok = !st.failed && st.rows == st.height;
  if (ok) {
    if (setjmp(png_jmpbuf(st.png))) {
      ok = false;
    } else {
      png_write_end(st.png, nullptr);
    }
  }
  ok = CloseFile(st, ok);
  st.failed = !ok;
  return ok;
}

bool SaveIndexedPng(const std::string& path, int width, int height, const TPngPalette& palette,
                    const std::vector<TPngPiece>& pieces, const TWriteCalls& calls) {
  if (palette.Colours().empty() || pieces.empty()) return false;
  // The zlib stream: its header (deflate, 32 KiB window, no dictionary), the pieces, and the
  // Adler-32 of all scanlines, most significant byte first.
  std::vector<uint8_t> data = {0x78, 0x01};
  uLong adler = adler32(0, nullptr, 0);
  for (const TPngPiece& piece : pieces) {
    data.insert(data.end(), piece.deflated.begin(), piece.deflated.end());
    adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.length));
  }
  for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<uint8_t>(adler >> shift));

  const auto state = NewState(width, height, &palette);
  if (!state) return false;
  TPngRowWriter::TState& st = *state;
  st.file = TFileReplacement::Open(path, calls);
  if (!st.file) return false;
  if (!BeginPng(st, {})) return false;
  if (setjmp(png_jmpbuf(st.png))) return false;
  // The image data in chunks of at most 1 MiB, then the end.
  constexpr size_t kChunk = size_t{1} << 20;
  for (size_t at = 0; at < data.size(); at += kChunk) {
    png_write_chunk(st.png, reinterpret_cast<png_const_bytep>("IDAT"), data.data() + at,
                    std::min(kChunk, data.size() - at));
  }
  png_write_chunk(st.png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
  return CloseFile(st, true);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TPngRowWriter::TPngRowWriter(std::unique_ptr<TState> state) : state_(std::move(state)) {}
TPngRowWriter::~TPngRowWriter() = default;

std::unique_ptr<TPngRowWriter> TPngRowWriter::Create(const std::string& path, int width, int height,
                                                     const TPngPalette* palette,
                                                     const TPngOptions& options,
                                                     const TWriteCalls& calls) {
  auto state = NewState(width, height, palette);
  if (!state) return nullptr;
  state->file = TFileReplacement::Open(path, calls);
  if (!state->file) return nullptr;
  return Start(std::move(state), options);
}

std::unique_ptr<TPngRowWriter> TPngRowWriter::CreateInMemory(std::vector<uint8_t>& out, int width,
                                                             int height, const TPngPalette* palette,
                                                             const TPngOptions& options) {
  auto state = NewState(width, height, palette);
  if (state) state->memory = &out;
  return Start(std::move(state), options);
}

int PngIndexDepth(size_t colours) {
  return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

void AppendPngScanline(const uint8_t* indices, int width, int depth, std::vector<uint8_t>& out) {
  out.push_back(0);  // filter: none
  const size_t start = out.size();
  out.resize(start + (static_cast<size_t>(width) * depth + 7) / 8);
  PackIndices(indices, width, depth, out.data() + start);
}

bool DeflatePngPiece(const std::vector<uint8_t>& scanlines, bool last, TPngPiece& piece) {
  piece.length = scanlines.size();
  piece.adler = static_cast<uint32_t>(
      adler32(adler32(0, nullptr, 0), scanlines.data(), static_cast<uInt>(scanlines.size())));
  z_stream z{};
  // Raw deflate: the stream's header and check value are written around the joined pieces.
  if (deflateInit2(&z, kFastPngLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return false;
  }
  piece.deflated.resize(deflateBound(&z, static_cast<uLong>(scanlines.size())) + 16);
  z.next_in = const_cast<Bytef*>(scanlines.data());
  z.avail_in = static_cast<uInt>(scanlines.size());
  z.next_out = piece.deflated.data();
  z.avail_out = static_cast<uInt>(piece.deflated.size());
  const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool ok = last ? rc == Z_STREAM_END : rc == Z_OK && z.avail_in == 0;
  piece.deflated.resize(z.total_out);
  deflateEnd(&z);
  return ok;
}

bool DeflateWholePngPiece(const std::vector<uint8_t>& scanlines, TPngPiece& piece) {
#ifdef VANTOR_WITH_LIBDEFLATE
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
  if (!compressor) return false;
  piece.length = scanlines.size();
  piece.adler = libdeflate_adler32(1, scanlines.data(), scanlines.size());
  piece.deflated.resize(libdeflate_deflate_compress_bound(compressor, scanlines.size()));
  const size_t size = libdeflate_deflate_compress(compressor, scanlines.data(), scanlines.size(),
                                                  piece.deflated.data(), piece.deflated.size());
  libdeflate_free_compressor(compressor);
  piece.deflated.resize(size);
  return size > 0;
#else
  return DeflatePngPiece(scanlines, true, piece);
#endif
}

namespace {

// The palette of `pixmap` when one is asked for and its colours allow.
std::optional<TPngPalette> PaletteFor(const TPixmap& pixmap, const TPngOptions& options) {
  if (!options.allowPalette) return std::nullopt;
  TPngPalette palette;
  if (!palette.Add(pixmap.Data(), static_cast<size_t>(pixmap.Width()) * pixmap.Height())) {
    return std::nullopt;
  }
  return palette;
}

bool WriteAllRows(TPngRowWriter* writer, const TPixmap& pixmap) {
  if (!writer) return false;
  for (int y = 0; y < pixmap.Height(); ++y) {
    if (!writer->WriteRow(pixmap.Row(y))) return false;
  }
  return writer->Finish();
}

}  // namespace

bool SaveIndexedPixels(const std::string& path, int width, int height,
                       std::span<const uint8_t> indices, const TPngPalette& palette,
                       unsigned threads, const TWriteCalls& calls) {
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  const size_t h = height > 0 ? static_cast<size_t>(height) : 0;
  if (w == 0 || h == 0 || indices.size() < w * h) return false;
  // The colours the pixels use, in the palette's order.
  const std::vector<uint32_t>& colours = palette.Colours();
  std::array<uint8_t, TPngPalette::kMaxColours> used{};
  for (size_t i = 0; i < w * h; ++i) used[indices[i]] = 1;
  TPngPalette written;
  std::array<uint8_t, TPngPalette::kMaxColours> remap{};
  bool same = true;  // every colour used: the indices are the file's
  for (size_t c = 0; c < used.size(); ++c) {
    if (!used[c]) {
      same = same && c >= colours.size();
      continue;
    }
    if (c >= colours.size()) return false;
    remap[c] = static_cast<uint8_t>(written.Insert(colours[c]));
  }
  const int depth = PngIndexDepth(written.Colours().size());

  // The scanlines of rows first to last - 1.
  const auto scanlinesOf = [&](size_t first, size_t last) {
    std::vector<uint8_t> row(w);
    std::vector<uint8_t> scanlines;
    scanlines.reserve((last - first) * (w + 1));
    for (size_t y = first; y < last; ++y) {
      const uint8_t* in = indices.data() + y * w;
      if (!same) {
        for (size_t x = 0; x < w; ++x) row[x] = remap[in[x]];
        in = row.data();
      }
      AppendPngScanline(in, width, depth, scanlines);
    }
    return scanlines;
  };
  const size_t rowBytes = 1 + (w * static_cast<size_t>(depth) + 7) / 8;
  if (h * rowBytes <= kOnePiecePngBytes) {
    std::vector<TPngPiece> piece(1);
    if (!DeflateWholePngPiece(scanlinesOf(0, h), piece[0])) return false;
    return SaveIndexedPng(path, width, height, written, piece, calls);
  }

  // Pieces of at least 128 rows (and 64 KiB): the compressor's start-up and the flush that
  // ends each piece stay small beside its work.
  const size_t rowsPerPiece = std::max<size_t>(128, (size_t{1} << 16) / w + 1);
  std::vector<TPngPiece> pieces((h + rowsPerPiece - 1) / rowsPerPiece);
  std::vector<char> compressed(pieces.size(), 0);
  ForEachItem(pieces.size(), static_cast<unsigned>(std::min<size_t>(threads, pieces.size())),
              [&](unsigned, size_t p) {
                const size_t first = p * rowsPerPiece;
                compressed[p] =
                    DeflatePngPiece(scanlinesOf(first, std::min(h, first + rowsPerPiece)),
                                    p + 1 == pieces.size(), pieces[p]);
              });
  if (std::find(compressed.begin(), compressed.end(), 0) != compressed.end()) return false;
  return SaveIndexedPng(path, width, height, written, pieces, calls);
}

bool PngFileShows(const std::string& path, const TPixmap& picture) {
  // A file of this picture holds at most 8 bytes a pixel (16-bit RGBA) and a filter byte a
  // row, stored; anything larger is not read.
  const int64_t w = picture.Width();
  const int64_t h = picture.Height();
  const int64_t most = 2 * (w * h * 8 + h) + (int64_t{1} << 16);
  TPngProblem why = TPngProblem::Loaded;
  std::vector<uint8_t> bytes;
  if (!ReadPngBytes(path, std::min(most, kMaxPngFileBytes), why, bytes)) return false;
  {
    TSampleReader indexed;
    indexed.bytes = bytes;
    const TRowMatch match = ComparePaletteRows(indexed, picture);
    if (match != TRowMatch::Undecided) return match == TRowMatch::Same;
  }
  TSampleReader reader;
  reader.bytes = bytes;
  reader.compare = &picture;
  if (!DecodeSamples(reader)) return false;
  return reader.pixmap ? *reader.pixmap == picture : reader.same;
}

bool EncodePng(const TPixmap& pixmap, std::vector<uint8_t>& out, const TPngOptions& options) {
  out.clear();
  const std::optional<TPngPalette> palette = PaletteFor(pixmap, options);
  const auto writer = TPngRowWriter::CreateInMemory(out, pixmap.Width(), pixmap.Height(),
                                                    palette ? &*palette : nullptr, options);
  return WriteAllRows(writer.get(), pixmap);
}

bool EncodeIndexedPng(int width, int height, std::span<const uint8_t> indices,
                      const TPngPalette& palette, std::vector<uint8_t>& out,
                      const TPngOptions& options) {
  out.clear();
  if (width <= 0 || height <= 0 ||
      indices.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return false;
  }
  const auto writer = TPngRowWriter::CreateInMemory(out, width, height, &palette, options);
  if (!writer) return false;
  for (int y = 0; y < height; ++y) {
    if (!writer->WriteIndexRow(indices.data() + static_cast<size_t>(y) * width)) return false;
  }
  return writer->Finish();
}

bool SavePng(const TPixmap& pixmap, const std::string& path, const TPngOptions& options,
             const TWriteCalls& calls) {
  const std::optional<TPngPalette> palette = PaletteFor(pixmap, options);
  const auto writer = TPngRowWriter::Create(path, pixmap.Width(), pixmap.Height(),
                                            palette ? &*palette : nullptr, options, calls);
  return WriteAllRows(writer.get(), pixmap);
}

}  // namespace vantor
