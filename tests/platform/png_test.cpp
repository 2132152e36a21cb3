/*
 * Checks how PNG files are written, read and compared. Pictures go out through the writers, as
 * whole pictures, separately compressed pieces, single rows or palette indices, and come back
 * through the loaders, where the pixels must be the same down to the colour under a transparent
 * one. Header bytes are read straight from the file to see which encoding was chosen. Other tests
 * build their input with libpng itself, so the readers also meet encodings that do not come from
 * the writers tested here. Damaged, oversized and absent files must be refused with the right
 * reason.
 */
#include "platform/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

// The colour type byte of a PNG's header chunk: 3 palette, 6 RGBA.
int ColourType(const std::string& path) {
  std::vector<uint8_t> bytes;
  // The signature takes 8 bytes, the header chunk's length and type 8 more, width and height
  // another 8 and the bit depth one, which puts the colour type at byte 25. An unreadable or
  // shorter file gives -1, which equals no colour type.
  if (!ReadWholeFile(path, bytes) || bytes.size() < 26) return -1;
  return bytes[25];
}

// Few colours, with transparent pixels whose colour channels differ.
TPixmap FewColours() {
  TPixmap p(5, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // Two of the five have alpha 0 with different colour channels. They need two palette
      // entries; merging them as "transparent" would break the exact round trip.
      const uint32_t colours[] = {Argb(255, 255, 0, 0), Argb(0, 0, 0, 0), Argb(255, 0, 0, 170),
                                  Argb(0, 9, 9, 9), Argb(128, 1, 2, 3)};
      p.WritePixel(x, y, colours[(x + y) % 5]);
    }
  }
  return p;
}

// Every pixel different: more colours than a palette holds.
TPixmap ManyColours() {
  TPixmap p(40, 20);
  for (int y = 0; y < 20; ++y) {
    // The factors keep the channels within a byte: 39 * 6 = 234 and 19 * 12 = 228. Red tells the
    // column and green the row, so all 800 pixels differ. Column 0 has alpha 0, which puts
    // differing colours under transparent pixels here too.
    for (int x = 0; x < 40; ++x) p.WritePixel(x, y, Argb(x * 6, x * 6, y * 12, (x * y) & 255));
  }
  return p;
}

TEST(Png, RoundTripIsExactOnEveryPath) {
  struct TCase {
    const char* name = "";
    TPixmap pixmap;
    TPngOptions options;
    int colourType = 0;
  };
  // The option allows a palette but does not force one: 800 colours do not fit in 256 entries, so
  // that case still expects colour type 6.
  TPngOptions palette;
  palette.allowPalette = true;
  TPngOptions fast;
  fast.fast = true;
  fast.compressionLevel = 1;
  TPngOptions fastPalette = palette;
  fastPalette.fast = true;
  const TCase cases[] = {
      {"rgba", FewColours(), {}, 6},
      {"palette", FewColours(), palette, 3},
      {"fast palette", FewColours(), fastPalette, 3},
      {"too many colours for a palette", ManyColours(), palette, 6},
      {"fast rgba", ManyColours(), fast, 6},
  };
  const fixtures::TTempFolder dir;
  for (const TCase& k : cases) {
    // All cases write to the same path, so each save also has to replace the file of the case
    // before.
    const std::string path = dir.File("out.png");
    ASSERT_TRUE(SavePng(k.pixmap, path, k.options)) << k.name;
    EXPECT_EQ(ColourType(path), k.colourType) << k.name;
    auto back = LoadPng(path);
    ASSERT_TRUE(back) << k.name;
    EXPECT_TRUE(*back == k.pixmap) << k.name;
  }
}

TEST(Png, PaletteOfEveryDepthRoundTrips) {
  // 2, 4, 16 and 256 colours are written at 1, 2, 4 and 8 bits a pixel.
  TPngOptions palette;
  palette.allowPalette = true;
  const fixtures::TTempFolder dir;
  // The counts lie on both sides of the points where an index needs more bits: 2 and 3, 4 and 5,
  // 16 and 17. A single colour still takes 1 bit.
  for (const int colours : {1, 2, 3, 4, 5, 16, 17, 256}) {
    TPixmap p(19, 17);  // odd width: rows end inside a byte
    for (int i = 0; i < 19 * 17; ++i) {
      // The 323 pixels are more than the largest count of 256, so each colour occurs at least
      // once. Red is c itself, which keeps the colours distinct.
      const int c = i % colours;
      p.WritePixel(i % 19, i / 19, Argb(c == 0 ? 0 : 255, c, 255 - c, c / 2));
    }
    const std::string path = dir.File("p.png");
    ASSERT_TRUE(SavePng(p, path, palette));
    EXPECT_EQ(ColourType(path), 3) << colours;
    auto back = LoadPng(path);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == p) << colours << " colours";
  }
}

// The picture's rows split in pieces of `rowsPerPiece`, each compressed on its own.
std::vector<TPngPiece> Pieces(const TPixmap& p, const TPngPalette& palette, int rowsPerPiece) {
  std::vector<TPngPiece> pieces;
  // A PNG has one bit depth for the whole picture, so it comes from the full palette and not from
  // the colours of one piece.
  const int depth = PngIndexDepth(palette.Colours().size());
  for (int first = 0; first < p.Height(); first += rowsPerPiece) {
    std::vector<uint8_t> scanlines;
    // The last piece may be shorter: 17 rows at 5 a piece give 5, 5, 5 and 2.
    for (int y = first; y < std::min(p.Height(), first + rowsPerPiece); ++y) {
      std::vector<uint8_t> row;
      for (int x = 0; x < p.Width(); ++x) {
        uint32_t v;
        // The palette is keyed by the pixel's four bytes as they lie in memory, so they are copied
        // into a word as they are instead of being put together with Argb.
        std::memcpy(&v, p.Row(y) + 4 * x, 4);
        // The palette must already hold each colour of the picture; callers add the pixels first.
        row.push_back(static_cast<uint8_t>(palette.IndexOf(v)));
      }
      // The row holds one index a byte; they are packed to the depth here and added behind the
      // scanlines already in the piece.
      AppendPngScanline(row.data(), p.Width(), depth, scanlines);
    }
    pieces.emplace_back();
    // The flag is true for the piece that reaches the last row: with 17 rows at 5 a piece, the one
    // starting at 15, since 15 + 5 >= 17. A deflate stream ends at its block marked as final, so
    // an earlier piece must not carry that mark.
    EXPECT_TRUE(DeflatePngPiece(scanlines, first + rowsPerPiece >= p.Height(), pieces.back()));
  }
  return pieces;
}

TEST(Png, IndexedPicturesWrittenInPiecesReadBackWhole) {
  const fixtures::TTempFolder dir;
  for (const int colours : {2, 3, 16, 17, 256}) {
    // One row a piece, an uneven split, and the whole picture in a single piece.
    for (const int rowsPerPiece : {1, 5, 17}) {
      SCOPED_TRACE(::testing::Message() << colours << " colours, " << rowsPerPiece << " rows");
      TPixmap p(19, 17);
      for (int i = 0; i < 19 * 17; ++i) {
        // 7 shares no factor with any of the counts, so the steps of 7 reach each colour, though
        // not in rising order.
        const int c = i * 7 % colours;
        p.WritePixel(i % 19, i / 19, Argb(c == 1 ? 0 : 255, c, 255 - c, c / 3));
      }
      TPngPalette palette;
      // The second argument counts pixels, not bytes.
      ASSERT_TRUE(palette.Add(p.Data(), 19 * 17));
      // Makes sure the palette really has the size whose bit depth this round is meant to test.
      ASSERT_EQ(palette.Colours().size(), static_cast<size_t>(colours));
      const std::string path = dir.File("pieces.png");
      ASSERT_TRUE(SaveIndexedPng(path, 19, 17, palette, Pieces(p, palette, rowsPerPiece)));
      EXPECT_EQ(ColourType(path), 3);
      auto back = LoadPng(path);
      ASSERT_TRUE(back);
      EXPECT_TRUE(*back == p);
    }
  }
  TPngPalette full;
  // New colours get the next free index, from 0 to 255.
  for (uint32_t v = 0; v < 256; ++v) EXPECT_EQ(full.Insert(v), static_cast<int>(v));
  // The 257th colour gets no index, and the palette remembers that it overflowed.
  EXPECT_EQ(full.Insert(256), -1);
  EXPECT_TRUE(full.Overflowed());
  EXPECT_FALSE(SaveIndexedPng(dir.File("o.png"), 1, 1, full, {}));
}

TEST(Png, RowWriterRefusesWhatDoesNotFit) {
  const fixtures::TTempFolder dir;
  TPngPalette palette;
  const TPixmap p = FewColours();
  // 10 pixels are two rows of 5. Row 0 alone already holds all five colours.
  ASSERT_TRUE(palette.Add(p.Data(), 10));  // the first two rows only
  auto writer = TPngRowWriter::Create(dir.File("w.png"), 5, 2, &palette);
  ASSERT_TRUE(writer);
  EXPECT_TRUE(writer->WriteRow(p.Row(0)));
  EXPECT_FALSE(writer->Finish());  // a row is missing
  // Three rows now, although the palette was filled from two: the row writer looks each colour up
  // and fails only on one the palette lacks.
  writer = TPngRowWriter::Create(dir.File("w.png"), 5, 3, &palette);
  ASSERT_TRUE(writer);
  EXPECT_TRUE(writer->WriteRow(p.Row(0)));
  EXPECT_TRUE(writer->WriteRow(p.Row(1)));
  ASSERT_EQ(palette.Colours().size(), 5u);  // row 2 holds no new colour: it is written
  EXPECT_TRUE(writer->WriteRow(p.Row(2)));
  EXPECT_FALSE(writer->WriteRow(p.Row(2)));  // one row too many
  // The surplus row spoils the whole file, even though the three rows before it were accepted.
  EXPECT_FALSE(writer->Finish());
  // A null palette is allowed as an argument, so it is the absent folder that makes this fail.
  EXPECT_FALSE(TPngRowWriter::Create(dir.File("no/such/folder.png"), 5, 3, nullptr));
}

TEST(Png, UnusableFilesAndTargets) {
  const fixtures::TTempFolder dir;
  EXPECT_FALSE(LoadPng(dir.File("missing.png")));
  EXPECT_FALSE(LoadPng(dir.Path()));
  const std::string junk = dir.File("junk.png");
  // Only the first four bytes match the eight of a PNG signature.
  ASSERT_TRUE(WriteWholeFile(junk, std::vector<uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3}));
  EXPECT_FALSE(LoadPng(junk));
  // A valid file cut short.
  const std::string whole = dir.File("whole.png");
  ASSERT_TRUE(SavePng(ManyColours(), whole));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(whole, bytes));
  bytes.resize(bytes.size() / 2);
  const std::string cut = dir.File("cut.png");
  ASSERT_TRUE(WriteWholeFile(cut, bytes));
  EXPECT_FALSE(LoadPng(cut));

  // A chunk that claims more bytes than the file holds (this one 1.1 GiB, which the decoder
  // would allocate before reading it) is refused unread; bytes after the end chunk are not
  // in the way.
  ASSERT_TRUE(ReadWholeFile(whole, bytes));
  std::vector<uint8_t> claims = bytes;
  // Chunk lengths are stored high byte first, so this claims 0x47000000 = 1191182336 bytes. The
  // small first letter of the type marks a chunk that decoders may skip, so an unknown type alone
  // is no reason to refuse the file.
  const uint8_t huge[] = {0x47, 0x00, 0x00, 0x00, 'z', 'Z', 'z', 'Z'};
  // Byte 33 is the first after the header chunk: 8 bytes of signature, then 4 of length, 4 of
  // type, 13 of data and 4 of check value.
  claims.insert(claims.begin() + 33, std::begin(huge), std::end(huge));
  const std::string greedy = dir.File("greedy.png");
  ASSERT_TRUE(WriteWholeFile(greedy, claims));
  EXPECT_FALSE(LoadPng(greedy));
  bytes.insert(bytes.end(), {1, 2, 3});
  const std::string trailing = dir.File("trailing.png");
  ASSERT_TRUE(WriteWholeFile(trailing, bytes));
  TPixmapPtr back = LoadPng(trailing);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, ManyColours());

  EXPECT_FALSE(SavePng(TPixmap(0, 4), dir.File("empty.png")));
  EXPECT_FALSE(SavePng(FewColours(), dir.File("no/such/folder.png")));
}

// The caller's budget is held against the file's size before anything is read, so a file
// too large to be a picture costs neither memory nor time.
TEST(Png, AFileLargerThanItsBudgetIsRefusedUnread) {
  const fixtures::TTempFolder dir;
  const std::string png = dir.File("few.png");
  ASSERT_TRUE(SavePng(FewColours(), png));
  // The exact file size serves as a budget below: it is enough, and one byte less is not.
  const auto size = static_cast<int64_t>(fixtures::FileBytes(png).size());
  const std::string huge = dir.File("huge.png");
  // A sparse file has the length without the stored bytes, so the test needs no such amount of
  // disk space.
  ASSERT_TRUE(fixtures::WriteSparseFile(huge, fixtures::kHugeFileBytes));
  const std::string junk = dir.File("junk.png");
  // This file fits the budget, so it has to be refused for its content, with a different reason
  // than the huge one.
  ASSERT_TRUE(WriteWholeFile(junk, std::vector<uint8_t>(100, 'x')));
  const struct {
    std::string path;
    int64_t budget;
    bool loads;
    TPngProblem problem;
  } cases[] = {
      {png, size, true, TPngProblem::Loaded},
      {png, kMaxPngFileBytes, true, TPngProblem::Loaded},
      {png, size - 1, false, TPngProblem::TooLarge},
      {huge, kMaxPngFileBytes, false, TPngProblem::TooLarge},
      {junk, kMaxPngFileBytes, false, TPngProblem::NotUsable},
      {dir.File("missing.png"), kMaxPngFileBytes, false, TPngProblem::CannotOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " within " + std::to_string(c.budget));
    TPngProblem problem = TPngProblem::CannotOpen;
    const TPixmapPtr picture = LoadPng(c.path, c.budget, &problem);
    EXPECT_EQ(picture != nullptr, c.loads);
    EXPECT_EQ(problem, c.problem);
  }
}

// ---- pictures read with their stored samples ------------------------------------------

// A PNG written with libpng's own interface, in any of its encodings: `rows` are the
// scanlines' samples as the colour type and depth pack them.
struct TRawPng {
  // The defaults describe a 3 x 2 RGB picture of 8 bits a sample, so a fixture names only what
  // differs.
  int width = 3;
  int height = 2;
  int colourType = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  std::vector<std::vector<uint8_t>> rows = {};
  std::vector<png_color> palette = {};
  // May be shorter than the palette: entries without an alpha of their own count as opaque.
  std::vector<uint8_t> paletteAlpha = {};
  std::optional<png_color_16> transparentColour = std::nullopt;
  double gamma = 0;  // a gAMA chunk when not 0
  bool interlaced = false;
};

void AppendBytes(png_structp png, png_bytep data, size_t length) {
  // The pointer is the vector given to png_set_write_fn. libpng calls this many times for one
  // picture, so each call appends.
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

std::vector<uint8_t> RawPngBytes(const TRawPng& raw) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, so it has to be set before the first
  // call that can fail. The caller then gets an empty vector along with a failed test.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the fixture";
    return {};
  }
  // Memory needs no flushing, hence the null last argument.
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(raw.width), static_cast<png_uint_32>(raw.height),
               raw.depth, raw.colourType, raw.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette, transparency and gamma have to be set before png_write_info, which writes the
  // chunks that precede the image data.
  if (!raw.palette.empty()) {
    png_set_PLTE(png, info, raw.palette.data(), static_cast<int>(raw.palette.size()));
  }
  if (!raw.paletteAlpha.empty()) {
    png_set_tRNS(png, info, raw.paletteAlpha.data(), static_cast<int>(raw.paletteAlpha.size()),
                 nullptr);
  }
  if (raw.transparentColour) {
    png_color_16 colour = *raw.transparentColour;
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  if (raw.gamma != 0) png_set_gAMA(png, info, raw.gamma);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  // The cast is needed because png_write_image takes pointers to non-const rows.
  for (const auto& row : raw.rows) rows.push_back(const_cast<png_bytep>(row.data()));
  // Reads as many row pointers as the picture is high, without checking their number, so rows must
  // hold exactly height entries. For an interlaced picture it also makes the passes, so fixtures
  // give plain full rows.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(PngSamples, EveryEncodingGivesTheSamplesItStores) {
  using TRgba = std::array<uint8_t, 4>;
  struct TCase {
    const char* name;
    TRawPng png;
    std::vector<TRgba> pixels;  // row by row, 3 x 2
  };
  const std::vector<png_color> colours = {{0, 0, 0}, {0xAA, 0x55, 0x00}, {0x55, 0xFF, 0xFF}};
  // Two alpha values for three colours: entry 1 is transparent and entry 2, without a value, stays
  // opaque.
  TRawPng palette8{.colourType = PNG_COLOR_TYPE_PALETTE,
                   .rows = {{0, 1, 2}, {2, 1, 0}},
                   .palette = colours,
                   .paletteAlpha = {255, 0}};
  TRawPng palette2 = palette8;
  palette2.depth = 2;
  palette2.paletteAlpha.clear();
  // Four indices fit in a byte, the leftmost in the top bits: 00 01 10 is 0, 1, 2 and the last two
  // bits are padding. The second row is 2, 1, 0.
  palette2.rows = {{0b00011000}, {0b10010000}};
  TRawPng grey{.colourType = PNG_COLOR_TYPE_GRAY, .rows = {{0, 0x55, 0xFF}, {1, 2, 3}}};
  // 2-bit grey is spread over the full range by 255 / 3 = 85: 0, 1, 2, 3 become 0, 0x55, 0xAA,
  // 0xFF. The rows hold 0, 1, 2 and 3, 2, 1.
  TRawPng grey2{
      .colourType = PNG_COLOR_TYPE_GRAY, .depth = 2, .rows = {{0b00011000}, {0b11100100}}};
  TRawPng greyAlpha{.colourType = PNG_COLOR_TYPE_GRAY_ALPHA,
                    .rows = {{0x55, 0, 0x55, 127, 0x55, 128}, {0, 255, 0xAA, 1, 0xFF, 255}}};
  // The key's members are index, red, green, blue and grey. Both pixels that equal AA 55 00 must
  // come back with alpha 0 and their colour kept; the others are opaque.
  TRawPng rgbKey{.rows = {{0xAA, 0x55, 0, 1, 2, 3, 0xAA, 0x55, 0}, {0, 0, 0, 0, 0, 0, 9, 9, 9}},
                 .transparentColour = png_color_16{0, 0xAA, 0x55, 0, 0}};
  // Each sample is two bytes, high byte first, and the high byte is what counts. Rescaling with
  // rounding would fail here: 0xAA01 / 257 rounds to 0xA9 and 0x55FE / 257 to 0x56, while 0xAA and
  // 0x55 are expected.
  TRawPng rgba16{.colourType = PNG_COLOR_TYPE_RGB_ALPHA,
                 .depth = 16,
                 .rows = {{0xAA, 0x01, 0x55, 0xFE, 0x00, 0x80, 0x00, 0x00, 0,    0,    0,    0,
                           0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                          std::vector<uint8_t>(24, 0x7F)}};
  // A linear gamma, which a colour-managed reader would turn into other values.
  TRawPng linear{
      .rows = {{0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0, 0, 0xAA}, std::vector<uint8_t>(9, 0x55)},
      .gamma = 1.0};
  TRawPng interlaced{.colourType = PNG_COLOR_TYPE_RGB_ALPHA, .interlaced = true};
  for (int y = 0; y < 2; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < 3; ++x) {
      // x + y is at most 3, so v is at most 3 * 0x55 = 255. The middle column is transparent:
      // pixel (1, 0) is 0x55, 0, 0xAA with alpha 0.
      const uint8_t v = static_cast<uint8_t>(0x55 * (x + y));
      row.insert(row.end(),
                 {v, 0, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(x == 1 ? 0 : 255)});
    }
    interlaced.rows.push_back(row);
  }
  const TCase cases[] = {
      {"palette, transparent entry keeps its colour",
       palette8,
       {{0, 0, 0, 255},
        {0xAA, 0x55, 0, 0},
        {0x55, 0xFF, 0xFF, 255},
        {0x55, 0xFF, 0xFF, 255},
        {0xAA, 0x55, 0, 0},
        {0, 0, 0, 255}}},
      {"palette of 2 bits, no transparency",
       palette2,
       {{0, 0, 0, 255},
        {0xAA, 0x55, 0, 255},
        {0x55, 0xFF, 0xFF, 255},
        {0x55, 0xFF, 0xFF, 255},
        {0xAA, 0x55, 0, 255},
        {0, 0, 0, 255}}},
      {"grey",
       grey,
       {{0, 0, 0, 255},
        {0x55, 0x55, 0x55, 255},
        {255, 255, 255, 255},
        {1, 1, 1, 255},
        {2, 2, 2, 255},
        {3, 3, 3, 255}}},
      {"grey of 2 bits",
       grey2,
       {{0, 0, 0, 255},
        {0x55, 0x55, 0x55, 255},
        {0xAA, 0xAA, 0xAA, 255},
        {255, 255, 255, 255},
        {0xAA, 0xAA, 0xAA, 255},
        {0x55, 0x55, 0x55, 255}}},
      {"grey with alpha",
       greyAlpha,
       {{0x55, 0x55, 0x55, 0},
        {0x55, 0x55, 0x55, 127},
        {0x55, 0x55, 0x55, 128},
        {0, 0, 0, 255},
        {0xAA, 0xAA, 0xAA, 1},
        {255, 255, 255, 255}}},
      {"colour key",
       rgbKey,
       {{0xAA, 0x55, 0, 0},
        {1, 2, 3, 255},
        {0xAA, 0x55, 0, 0},
        {0, 0, 0, 255},
        {0, 0, 0, 255},
        {9, 9, 9, 255}}},
      {"16 bits a sample",
       rgba16,
       {{0xAA, 0x55, 0x00, 0x00},
        {0, 0, 0, 0},
        {0xFF, 0xFF, 0xFF, 0xFF},
        {0x7F, 0x7F, 0x7F, 0x7F},
        {0x7F, 0x7F, 0x7F, 0x7F},
        {0x7F, 0x7F, 0x7F, 0x7F}}},
      {"linear gamma is not applied",
       linear,
       {{0x55, 0x55, 0x55, 255},
        {0xAA, 0xAA, 0xAA, 255},
        {0, 0, 0xAA, 255},
        {0x55, 0x55, 0x55, 255},
        {0x55, 0x55, 0x55, 255},
        {0x55, 0x55, 0x55, 255}}},
      {"interlaced",
       interlaced,
       {{0, 0, 255, 255},
        {0x55, 0, 0xAA, 0},
        {0xAA, 0, 0x55, 255},
        {0x55, 0, 0xAA, 255},
        {0xAA, 0, 0x55, 0},
        {0xFF, 0, 0, 255}}},
  };
  const fixtures::TTempFolder dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = RawPngBytes(c.png);
    const TPixmapPtr fromMemory = DecodePngSamples(bytes);
    const std::string path = dir.Write("raw.png", bytes);
    // Starts as a failure, so Loaded must have been set by the call.
    TPngProblem problem = TPngProblem::CannotOpen;
    const TPixmapPtr fromFile = LoadPngSamples(path, kMaxPngFileBytes, &problem);
    ASSERT_TRUE(fromMemory && fromFile);
    EXPECT_EQ(problem, TPngProblem::Loaded);
    // The file and the bytes in memory must give the same picture, so the pixel check below needs
    // to look at one of them.
    EXPECT_TRUE(*fromMemory == *fromFile);
    ASSERT_EQ(fromMemory->Width(), 3);
    ASSERT_EQ(fromMemory->Height(), 2);
    for (int i = 0; i < 6; ++i) {
      // Pixel i lies in row i / 3 and column i % 3, four bytes each: i = 5 is row 1, byte 8.
      const uint8_t* p = fromMemory->Row(i / 3) + 4 * (i % 3);
      EXPECT_EQ((TRgba{p[0], p[1], p[2], p[3]}), c.pixels[static_cast<size_t>(i)]) << "pixel " << i;
    }
  }
}

TEST(PngSamples, DamagedFilesGiveNothingAndSayNothing) {
  TRawPng raw{.rows = {std::vector<uint8_t>(9, 1), std::vector<uint8_t>(9, 2)}};
  const std::vector<uint8_t> whole = RawPngBytes(raw);
  std::vector<uint8_t> badCrc = whole;
  badCrc[40] ^= 0xFF;  // inside the image data: its chunk's check value no longer fits
  // The end chunk takes 12 bytes, so 20 also remove the image data's check value and its last four
  // bytes.
  const std::vector<uint8_t> cut(whole.begin(), whole.end() - 20);
  ::testing::internal::CaptureStderr();
  // The undamaged bytes must decode, which shows that the refusals below come from the damage and
  // not from the fixture.
  EXPECT_TRUE(DecodePngSamples(whole));
  EXPECT_FALSE(DecodePngSamples(badCrc));
  EXPECT_FALSE(DecodePngSamples(cut));
  EXPECT_FALSE(DecodePngSamples(std::vector<uint8_t>(100, 'x')));
  // libpng's default handlers print errors and warnings to stderr, so the decoder has to keep them
  // from getting there.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  const fixtures::TTempFolder dir;
  // Starts as Loaded, so the failing call has to overwrite it. The next call in turn has to
  // replace NotUsable.
  TPngProblem problem = TPngProblem::Loaded;
  EXPECT_FALSE(LoadPngSamples(dir.Write("cut.png", cut), kMaxPngFileBytes, &problem));
  EXPECT_EQ(problem, TPngProblem::NotUsable);
  EXPECT_FALSE(LoadPngSamples(dir.File("missing.png"), kMaxPngFileBytes, &problem));
  EXPECT_EQ(problem, TPngProblem::CannotOpen);
}

TEST(PngSamples, IndexedPicturesKeepEightBitsAnIndexAndTheirPalette) {
  TPngPalette palette;
  // The last two differ in alpha alone and must remain separate entries.
  const uint8_t colours[3][4] = {{0, 0, 0, 255}, {0xAA, 0, 0, 255}, {0xAA, 0, 0, 0}};
  for (const auto& c : colours) {
    uint32_t word = 0;
    // The bytes go into the word in memory order, red first, as they lie in a pixmap's row.
    std::memcpy(&word, c, 4);
    palette.Insert(word);
  }
  const std::vector<uint8_t> indices = {0, 1, 2, 2, 1, 0};
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodeIndexedPng(3, 2, indices, palette, png, {.byteIndices = true}));
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(png[24], 8);  // bit depth
  EXPECT_EQ(png[25], 3);  // palette
  const TPixmapPtr back = DecodePngSamples(png);
  ASSERT_TRUE(back);
  for (int i = 0; i < 6; ++i) {
    const uint8_t* p = back->Row(i / 3) + 4 * (i % 3);
    EXPECT_EQ(std::memcmp(p, colours[indices[static_cast<size_t>(i)]], 4), 0) << "pixel " << i;
  }
  // Without the option the index takes the fewest bits the palette allows.
  ASSERT_TRUE(EncodeIndexedPng(3, 2, indices, palette, png));
  // Three entries need 2 bits an index.
  EXPECT_EQ(png[24], 2);
  // Index 3 is one past the last of three entries. The next two calls offer 2 indices for 6 pixels
  // and a width of zero.
  EXPECT_FALSE(EncodeIndexedPng(3, 2, std::vector<uint8_t>{0, 1, 3, 0, 0, 0}, palette, png));
  EXPECT_FALSE(EncodeIndexedPng(3, 2, std::vector<uint8_t>{0, 1}, palette, png));
  EXPECT_FALSE(EncodeIndexedPng(0, 2, indices, palette, png));
}

}  // namespace
}  // namespace vantor

namespace vantor {
namespace {

// The number of palette entries of a PNG file: its PLTE chunk's length over 3; -1 without one.
int PaletteEntries(const std::vector<uint8_t>& bytes) {
  // Starts after the 8-byte signature. The condition keeps the length and type of the next chunk
  // within the file, so a file that ends early falls through to -1.
  for (size_t at = 8; at + 8 <= bytes.size();) {
    const uint32_t length = uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
                            uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    if (std::memcmp(&bytes[at + 4], "PLTE", 4) == 0) return static_cast<int>(length / 3);
    // A chunk is 12 bytes longer than its data: length, type and check value. From 8 the header
    // chunk of 13 data bytes leads to 33. Widening the length first keeps the sum from wrapping at
    // 32 bits.
    at += 12 + size_t{length};
  }
  return -1;
}

TEST(Png, IndexedPixelsAreWrittenWithTheColoursTheyUse) {
  const fixtures::TTempFolder dir;
  // A palette of 40 colours of which the picture uses `used`; a small picture, compressed in
  // one piece, and a large one whose rows are compressed in several pieces.
  TPngPalette palette;
  // With c at most 39 the products stay within their bytes (39 * 5 = 195), so nothing carries
  // over, and the 40 colours are distinct and opaque.
  for (uint32_t c = 0; c < 40; ++c) palette.Insert(0xFF000000u | (c * 0x010305u));
  struct TSize {
    int w, h;
  };
  // Beyond one piece even at 1 bit an index (a filter byte and 113 bytes a row).
  constexpr int kLargeWidth = 900;
  // The division gives the rows that still fit in one piece at 114 bytes each; one more takes the
  // picture over the limit. More bits an index only make it larger.
  constexpr int kLargeHeight =
      static_cast<int>(kOnePiecePngBytes / (1 + (kLargeWidth + 7) / 8)) + 1;
  for (const auto [w, h] : {TSize{37, 700}, TSize{kLargeWidth, kLargeHeight}})
    for (const int used : {1, 3, 17, 40}) {
      SCOPED_TRACE(::testing::Message() << w << " x " << h << ", " << used << " colours used");
      std::vector<uint8_t> indices(static_cast<size_t>(w) * h);
      for (size_t i = 0; i < indices.size(); ++i) {
        // Counts down from 39, so the used colours are the last of the palette: 3 used colours are
        // 39, 38 and 37. The writer therefore has to drop the entries before them and renumber the
        // indices.
        indices[i] = static_cast<uint8_t>(39 - (i * 7 / 5) % static_cast<size_t>(used));
      }
      const std::string path = dir.File("indexed.png");
      ASSERT_TRUE(SaveIndexedPixels(path, w, h, indices, palette));
      const std::vector<uint8_t> bytes = fixtures::FileBytes(path);
      EXPECT_EQ(ColourType(path), 3);
      EXPECT_EQ(PaletteEntries(bytes), used);
      // The depth follows from the colours used, not from the palette's 40: 3 used colours need 2
      // bits.
      EXPECT_EQ(bytes[24], PngIndexDepth(static_cast<size_t>(used)));  // bits an index
      const TPixmapPtr back = LoadPngSamples(path);
      ASSERT_TRUE(back);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          uint32_t v;
          std::memcpy(&v, back->Row(y) + 4 * x, 4);
          // Compared through the original palette and indices, so a slip in the renumbering shows
          // as a wrong colour.
          ASSERT_EQ(v, palette.Colours()[indices[static_cast<size_t>(y) * w + x]]) << x << "," << y;
        }
      }
      // The same bytes on any number of threads.
      for (const unsigned threads : {2u, 3u, 8u}) {
        // The number of threads may change who compresses a piece but nothing that shows in the
        // bytes.
        ASSERT_TRUE(SaveIndexedPixels(path, w, h, indices, palette, threads));
        EXPECT_EQ(fixtures::FileBytes(path), bytes) << threads << " threads";
      }
    }
  // An index beyond the palette, too few indices or no size: refused, the old file kept.
  const std::string kept = dir.File("kept.png");
  ASSERT_TRUE(WriteWholeFile(kept, std::vector<uint8_t>{1, 2, 3}));
  std::vector<uint8_t> beyond(12, 3);
  // The palette's indices end at 39, so a single value of 40 among valid ones must stop the save.
  beyond[7] = 40;
  EXPECT_FALSE(SaveIndexedPixels(kept, 4, 3, beyond, palette));
  // 4 x 4 needs 16 indices and gets 12.
  EXPECT_FALSE(SaveIndexedPixels(kept, 4, 4, std::vector<uint8_t>(12, 0), palette));
  EXPECT_FALSE(SaveIndexedPixels(kept, 0, 3, std::vector<uint8_t>(12, 0), palette));
  // Emptying the target before the input is checked would lose these three bytes.
  EXPECT_EQ(fixtures::FileBytes(kept), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(Png, AFileShowsAPictureWhenEveryPixelAndAlphaIsTheSame) {
  const fixtures::TTempFolder dir;
  const TPixmap few = FewColours();
  TPixmap hidden = few;  // a transparent pixel of another colour
  // Pixel (1, 0) is transparent black in the original, so the change to blue 1 cannot be seen on
  // screen, yet the pictures count as different.
  hidden.WritePixel(1, 0, Argb(0, 0, 0, 1));
  TPixmap wider(6, 3);
  const std::string rgba = dir.File("rgba.png");
  const std::string indexed = dir.File("indexed.png");
  ASSERT_TRUE(SavePng(few, rgba));
  ASSERT_TRUE(SavePng(few, indexed, TPngOptions{.allowPalette = true, .fast = true}));
  const std::string junk = dir.File("junk.png");
  ASSERT_TRUE(WriteWholeFile(junk, std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
  // The same pixels interlaced, which is decoded whole rather than row by row.
  TRawPng raw{.width = few.Width(),
              .height = few.Height(),
              .colourType = PNG_COLOR_TYPE_RGB_ALPHA,
              .interlaced = true};
  for (int y = 0; y < few.Height(); ++y) {
    // A pixmap row already has the byte order of an RGBA scanline, so it is copied as it is.
    raw.rows.emplace_back(few.Row(y), few.Row(y) + few.Pitch());
  }
  const std::string interlaced = dir.File("interlaced.png");
  ASSERT_TRUE(WriteWholeFile(interlaced, RawPngBytes(raw)));
  TPixmap lastRow = few;  // differs in the last pixel of the last row only
  // Flips the lowest bit of green. The pixel is transparent black, since (4 + 2) % 5 = 1, so this
  // difference too lies under a mask.
  lastRow.WritePixel(4, 2, lastRow.ReadPixel(4, 2) ^ 0x00000100u);
  // The palette file with a broken check sum in its last chunk, after every row.
  std::vector<uint8_t> damaged = fixtures::FileBytes(indexed);
  // A comparison that stopped after the last matching row would not notice this damage, so the
  // file has to be read to its end.
  damaged.back() ^= 0xFF;
  const std::string damagedEnd = dir.File("damaged-end.png");
  ASSERT_TRUE(WriteWholeFile(damagedEnd, damaged));
  struct TCase {
    const char* name;
    std::string path;
    // A reference, so the pictures have to outlive the table.
    const TPixmap& picture;
    bool shows;
  };
  const TCase cases[] = {
      {"RGBA file", rgba, few, true},
      {"palette file", indexed, few, true},
      {"another colour under a mask", indexed, hidden, false},
      {"another size", rgba, wider, false},
      {"interlaced file", interlaced, few, true},
      {"another colour in the last pixel", indexed, lastRow, false},
      {"interlaced, another colour in the last pixel", interlaced, lastRow, false},
      {"a damaged end", damagedEnd, few, false},
      {"not a picture", junk, few, false},
      {"no file", dir.File("none.png"), few, false},
      {"a folder", dir.Path(), few, false},
  };
  for (const TCase& c : cases) EXPECT_EQ(PngFileShows(c.path, c.picture), c.shows) << c.name;
  // A file far larger than any of a picture that size is not read.
  const std::string huge = dir.File("huge.png");
  ASSERT_TRUE(fixtures::WriteSparseFile(huge, fixtures::kHugeFileBytes));
  // The limit follows from the 5 x 3 picture in hand, so no budget is passed.
  EXPECT_FALSE(PngFileShows(huge, few));
}

}  // namespace
}  // namespace vantor
