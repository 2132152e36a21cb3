#include "platform/png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

// The colour type byte of a PNG's header chunk: 3 palette, 6 RGBA.
int ColourType(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes) || bytes.size() < 26) return -1;
  return bytes[25];
}

// Few colours, with transparent pixels whose colour channels differ.
TPixmap FewColours() {
  TPixmap p(5, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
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
  for (const int colours : {1, 2, 3, 4, 5, 16, 17, 256}) {
    TPixmap p(19, 17);  // odd width: rows end inside a byte
    for (int i = 0; i < 19 * 17; ++i) {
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
  const int depth = PngIndexDepth(palette.Colours().size());
  for (int first = 0; first < p.Height(); first += rowsPerPiece) {
    std::vector<uint8_t> scanlines;
    for (int y = first; y < std::min(p.Height(), first + rowsPerPiece); ++y) {
      std::vector<uint8_t> row;
      for (int x = 0; x < p.Width(); ++x) {
        uint32_t v;
        std::memcpy(&v, p.Row(y) + 4 * x, 4);
        row.push_back(static_cast<uint8_t>(palette.IndexOf(v)));
      }
      AppendPngScanline(row.data(), p.Width(), depth, scanlines);
    }
    pieces.emplace_back();
    EXPECT_TRUE(DeflatePngPiece(scanlines, first + rowsPerPiece >= p.Height(), pieces.back()));
  }
  return pieces;
}

TEST(Png, IndexedPicturesWrittenInPiecesReadBackWhole) {
  const fixtures::TTempFolder dir;
  for (const int colours : {2, 3, 16, 17, 256}) {
    for (const int rowsPerPiece : {1, 5, 17}) {
      SCOPED_TRACE(::testing::Message() << colours << " colours, " << rowsPerPiece << " rows");
      TPixmap p(19, 17);
      for (int i = 0; i < 19 * 17; ++i) {
        const int c = i * 7 % colours;
        p.WritePixel(i % 19, i / 19, Argb(c == 1 ? 0 : 255, c, 255 - c, c / 3));
      }
      TPngPalette palette;
      ASSERT_TRUE(palette.Add(p.Data(), 19 * 17));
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
  for (uint32_t v = 0; v < 256; ++v) EXPECT_EQ(full.Insert(v), static_cast<int>(v));
  EXPECT_EQ(full.Insert(256), -1);
  EXPECT_TRUE(full.Overflowed());
  EXPECT_FALSE(SaveIndexedPng(dir.File("o.png"), 1, 1, full, {}));
}

TEST(Png, RowWriterRefusesWhatDoesNotFit) {
  const fixtures::TTempFolder dir;
  TPngPalette palette;
  const TPixmap p = FewColours();
  ASSERT_TRUE(palette.Add(p.Data(), 10));  // the first two rows only
  auto writer = TPngRowWriter::Create(dir.File("w.png"), 5, 2, &palette);
  ASSERT_TRUE(writer);
  EXPECT_TRUE(writer->WriteRow(p.Row(0)));
  EXPECT_FALSE(writer->Finish());  // a row is missing
  writer = TPngRowWriter::Create(dir.File("w.png"), 5, 3, &palette);
  ASSERT_TRUE(writer);
  EXPECT_TRUE(writer->WriteRow(p.Row(0)));
  EXPECT_TRUE(writer->WriteRow(p.Row(1)));
  ASSERT_EQ(palette.Colours().size(), 5u);  // row 2 holds no new colour: it is written
  EXPECT_TRUE(writer->WriteRow(p.Row(2)));
  EXPECT_FALSE(writer->WriteRow(p.Row(2)));  // one row too many
  EXPECT_FALSE(writer->Finish());
  EXPECT_FALSE(TPngRowWriter::Create(dir.File("no/such/folder.png"), 5, 3, nullptr));
}

TEST(Png, UnusableFilesAndTargets) {
  const fixtures::TTempFolder dir;
  EXPECT_FALSE(LoadPng(dir.File("missing.png")));
  EXPECT_FALSE(LoadPng(dir.Path()));
  const std::string junk = dir.File("junk.png");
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
  const uint8_t huge[] = {0x47, 0x00, 0x00, 0x00, 'z', 'Z', 'z', 'Z'};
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
  const auto size = static_cast<int64_t>(fixtures::FileBytes(png).size());
  const std::string huge = dir.File("huge.png");
  ASSERT_TRUE(fixtures::WriteSparseFile(huge, fixtures::kHugeFileBytes));
  const std::string junk = dir.File("junk.png");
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

}  // namespace
}  // namespace vantor
