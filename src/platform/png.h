// PNG reading and writing through libpng.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/pixmap.h"

namespace vantor {

// The largest PNG file read when the caller knows no smaller bound: twice the bytes of the
// largest pixmap (a picture of 16 bits a channel, stored without compression), with as much
// again for its chunks.
inline constexpr int64_t kMaxPngFileBytes = 3 * kMaxPixmapBytes;

// Why LoadPng gave no picture.
enum class TPngProblem {
  Loaded,      // no problem: the picture was read
  CannotOpen,  // no such file, or no right to read it
  TooLarge,    // the file is larger than the budget it was read with
  NotUsable,   // not a PNG, damaged, or a picture larger than a pixmap may be
};

// Any PNG of at most `maxBytes` bytes, converted to RGBA. Null when the file cannot be read,
// when it is larger than `maxBytes` (told by its size, before a byte is read), or when it is
// no usable picture; `problem`, when given, says which.
TPixmapPtr LoadPng(const std::string& path, int64_t maxBytes = kMaxPngFileBytes,
                   TPngProblem* problem = nullptr);

// Any PNG of at most `maxBytes` bytes as RGBA with the samples the file stores: no gamma or
// colour space conversion (a file's gAMA, cHRM, sRGB and iCCP chunks are ignored), 16-bit
// samples cut to their high byte, grey repeated in red, green and blue, alpha 255 where the
// file has none, and every transparent pixel keeping the colour the file gives it. For
// pictures whose exact colours are data, as the game's colour numbers are. Null as LoadPng.
TPixmapPtr LoadPngSamples(const std::string& path, int64_t maxBytes = kMaxPngFileBytes,
                          TPngProblem* problem = nullptr);
// The same for a PNG file in memory; null when it is no usable picture.
TPixmapPtr DecodePngSamples(std::span<const uint8_t> bytes);

struct TPngOptions {
  int compressionLevel = 6;  // zlib level 0..9
  // Write a palette PNG when the picture has at most 256 distinct colours (RGBA otherwise).
  bool allowPalette = false;
  // The fast setting, kFastPngLevel without filtering, instead of compressionLevel with the
  // adaptive filters: what render and the Tiled tilesets write.
  bool fast = false;
  // A palette PNG keeps 8 bits an index whatever the palette's size (fewer otherwise).
  bool byteIndices = false;
};

// The zlib level of the fast setting, with the default strategy and no filtering. Measured on
// the game's pictures (a 1024 x 2048 map, a 640 x 480 view) against level 6 with the
// run-length strategy: files a fifth smaller in four fifths of the time. Large pictures are
// compressed so, in pieces at the same time.
inline constexpr int kFastPngLevel = 1;
// Indexed pictures of at most this many bytes of scanlines (a 640 x 480 view holds 300 KiB)
// are compressed in one piece on the calling thread, with libdeflate's level 1 where the
// build has it: on a view it takes half the time of zlib's level 1 and gives a file a tenth
// smaller, and no thread is started for it. Its streams cannot be joined from pieces, so
// larger pictures keep zlib's.
inline constexpr size_t kOnePiecePngBytes = size_t{512} << 10;

// The distinct colours of pictures, as RGBA words (the bytes red, green, blue, alpha of a
// pixmap's pixel), in the order they are first seen; at most 256.
class TPngPalette {
 public:
  static constexpr size_t kMaxColours = 256;

  TPngPalette();
  // Adds `count` RGBA pixels. False, and the palette overflowed for good, once a colour
  // beyond the 256th is seen.
  bool Add(const uint8_t* rgba, size_t count);
  // The index of an RGBA word; -1 when the palette does not hold it.
  int IndexOf(uint32_t rgba) const;
  // The index of an RGBA word, added when it is new; -1 (and overflowed) when it is new and
  // the palette is full.
  int Insert(uint32_t rgba);
  const std::vector<uint32_t>& Colours() const { return colours_; }
  bool Overflowed() const { return overflowed_; }

 private:
  // Open addressing over 1024 slots, which 256 colours never fill beyond a quarter.
  static constexpr size_t kSlots = 1024;
  static size_t Slot(uint32_t v) { return (v * 2654435761u) >> 22; }
  // The slot that holds `rgba`, or the empty one where it would go.
  size_t Probe(uint32_t rgba) const;
  std::array<uint32_t, kSlots> keys_{};
  std::array<int16_t, kSlots> index_{};
  std::vector<uint32_t> colours_;
  uint32_t last_ = 0;
  bool overflowed_ = false;
};

// A PNG written a row at a time, so a picture need never be whole in memory: indexed with
// `palette` (which must outlive the writer and hold every colour of the rows), RGBA without.
class TPngRowWriter {
 public:
  // Null when the file cannot be created (or for an empty size or an overflowed palette).
  // The file replaces the one at `path` when Finish succeeds; until then, and when it fails,
  // the old file is untouched.
  static std::unique_ptr<TPngRowWriter> Create(const std::string& path, int width, int height,
                                               const TPngPalette* palette,
                                               const TPngOptions& options = {},
                                               const TWriteCalls& calls = SystemWriteCalls());
  // The same, the file's bytes appended to `out` (which must outlive the writer).
  static std::unique_ptr<TPngRowWriter> CreateInMemory(std::vector<uint8_t>& out, int width,
                                                       int height, const TPngPalette* palette,
                                                       const TPngOptions& options = {});
  TPngRowWriter(const TPngRowWriter&) = delete;
  TPngRowWriter& operator=(const TPngRowWriter&) = delete;
  ~TPngRowWriter();

  // The next of the `height` rows: `width` RGBA pixels. False on any failure, and for a
  // colour the palette lacks.
  bool WriteRow(const uint8_t* rgba);
  // The next row of an indexed picture as `width` palette indices. False on any failure, for
  // an index the palette lacks, and for a writer without a palette.
  bool WriteIndexRow(const uint8_t* indices);
  // After the last row: ends the file and closes it. False when anything failed or rows are
  // missing.
  bool Finish();

  struct TState;

 private:
  explicit TPngRowWriter(std::unique_ptr<TState> state);
  static std::unique_ptr<TPngRowWriter> Start(std::unique_ptr<TState> state,
                                              const TPngOptions& options);
  std::unique_ptr<TState> state_;
};

// ---- indexed pictures compressed in pieces -------------------------------------------

// One piece of the image data of an indexed PNG: scanlines (each a filter byte of 0 and the
// row's packed indices) compressed on their own and ended on a byte boundary, so that pieces
// compressed at the same time, joined in order, are the picture's one zlib stream.
struct TPngPiece {
  std::vector<uint8_t> deflated;
  uint32_t adler = 1;  // of the piece's scanlines
  size_t length = 0;   // bytes of scanlines
};

// The bits an index takes for a palette of `colours` colours: 1, 2, 4 or 8.
int PngIndexDepth(size_t colours);
// Appends the scanline of `width` 8-bit indices, packed `depth` bits each, to `out`.
void AppendPngScanline(const uint8_t* indices, int width, int depth, std::vector<uint8_t>& out);
// Compresses scanlines as one piece with the fast setting; `last` ends the stream.
bool DeflatePngPiece(const std::vector<uint8_t>& scanlines, bool last, TPngPiece& piece);
// Compresses all the scanlines of a picture as its one and last piece: with libdeflate's
// level 1 where the build has it, else as DeflatePngPiece.
bool DeflateWholePngPiece(const std::vector<uint8_t>& scanlines, TPngPiece& piece);
// Writes the indexed PNG with `palette` whose image data are `pieces`, in order, the last
// one made with `last`. False on any failure, the old file at `path` then untouched.
bool SaveIndexedPng(const std::string& path, int width, int height, const TPngPalette& palette,
                    const std::vector<TPngPiece>& pieces,
                    const TWriteCalls& calls = SystemWriteCalls());

// The indexed PNG of a `width` x `height` picture whose pixels are `indices` (row by row,
// each an index of `palette`), in memory. False on any failure: an empty size, too few
// indices, an index the palette lacks.
bool EncodeIndexedPng(int width, int height, std::span<const uint8_t> indices,
                      const TPngPalette& palette, std::vector<uint8_t>& out,
                      const TPngOptions& options = {});

// Writes the `width` x `height` picture of palette indices `indices` (row by row, each an
// index of `palette`) as an indexed PNG with the fast setting: its palette the colours the
// pixels use, in the order `palette` has them; its rows compressed in one piece up to
// kOnePiecePngBytes of scanlines, in pieces on up to `threads` threads beyond, with the same
// bytes for any number of them. False on any failure (an
// index the palette lacks too), the old file at `path` then untouched.
bool SaveIndexedPixels(const std::string& path, int width, int height,
                       std::span<const uint8_t> indices, const TPngPalette& palette,
                       unsigned threads = 1, const TWriteCalls& calls = SystemWriteCalls());

// True when the PNG file at `path` shows exactly the pixels of `picture`: its size, and each
// pixel's colour and alpha as the file stores them (a transparent pixel's colour too, so a
// file and a picture that differ only under a mask are not taken for one another). False
// when the file is not there, is larger than a file of that picture can be, or cannot be
// decoded.
bool PngFileShows(const std::string& path, const TPixmap& picture);

// The PNG file of `pixmap` in memory; false on any failure (an empty pixmap too).
bool EncodePng(const TPixmap& pixmap, std::vector<uint8_t>& out, const TPngOptions& options = {});

// Writes `pixmap` as a PNG that replaces the file at `path` whole (platform/file_replace.h);
// false on any failure, errno set for a failed write, and the old file untouched.
bool SavePng(const TPixmap& pixmap, const std::string& path, const TPngOptions& options = {},
             const TWriteCalls& calls = SystemWriteCalls());

}  // namespace vantor
