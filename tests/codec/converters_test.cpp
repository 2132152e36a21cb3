/*
 * Builds small picture files in memory, converts them and compares ARGB pixels, rows or whole
 * pictures. Input is either written byte by byte, so that one set bit can be followed to one
 * pixel, or made by encoding a random sixteen-colour picture that must come back unchanged. Widths
 * given to the converters count bytes of a row: 1 means 8 pixels with planes and 4 with bit pairs.
 * A refused source or size shows as a null pixmap, while data missing at the end decodes as zeros.
 * The sixteen-colour converters use the current palette, which is shared state, so a test that
 * replaces it has to restore it.
 */
#include "codec/converters.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "codec/planes_encoder.h"
#include "codec/rle.h"
#include "graphics/planar.h"
#include "support/temp_folder.h"

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kBlue = 0xFF0000AA;  // colour 1
constexpr uint32_t kCyan4 = 0xFF55FFFF;
constexpr uint32_t kMagenta4 = 0xFFFF55FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Low byte first: Size16(3, 5) gives 03 00 05 00, a picture 3 bytes (24 pixels) wide and 5 rows
// high.
Bytes Size16(uint16_t w, uint16_t h) {
  return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
          static_cast<uint8_t>(h >> 8)};
}

const Bytes kPicMagic = {'P', 'I', 'C', 0};

std::vector<uint32_t> Row(const TPixmap& p, int y) {
  std::vector<uint32_t> row;
  for (int x = 0; x < p.Width(); ++x) row.push_back(p.ReadPixel(x, y));
  return row;
}

// A picture of random palette colours, as the encoder takes it.
TPixmapPtr RandomSixteenColourPicture(int width, int height, unsigned seed) {
  // The C++ standard fixes this generator's sequence, so a seed gives the same picture on every
  // platform; a library distribution would not promise that.
  std::mt19937 random(seed);
  TPixmapPtr p = CreatePixmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) p->WritePixel(x, y, DefaultPalette()[random() % 16]);
  }
  return p;
}

// Restores the default palette however the test ends.
struct TPaletteGuard {
  // Runs on an early return too, as after a failed ASSERT, so no later test sees the replaced
  // palette.
  ~TPaletteGuard() { RestoreDefaultPalette(); }
};

// ---- "PIC" files ---------------------------------------------------------------------

TEST(PicPixmap, TwelveByteFile) {
  const fixtures::TTempFolder temp;
  // Four bytes of magic, four of size and one for each of the four planes make 12. The 0x80 is
  // plane 0's byte: its top bit is pixel 0 and plane 0 is colour bit 0, so pixel 0 gets colour 1.
  const Bytes file = Concat({kPicMagic, Size16(1, 1), {0x80, 0x00, 0x00, 0x00}});
  ASSERT_EQ(file.size(), 12u);
  TMemoryStream in(file);
  auto p = LoadPicPixmap(&in);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Width(), 8);
  ASSERT_EQ(p->Height(), 1);
  EXPECT_EQ(Row(*p, 0),
            (std::vector<uint32_t>{kBlue, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack}));
  EXPECT_EQ(in.Pos(), 12);

  const std::string path = temp.File("one.pic");
  ASSERT_TRUE(WriteWholeFile(path, file));
  auto fromPath = LoadPicPixmap(path);
  ASSERT_NE(fromPath, nullptr);
  EXPECT_EQ(*fromPath, *p);
}

TEST(PicPixmap, RejectedFiles) {
  const fixtures::TTempFolder temp;
  struct TCase {
    const char* what;
    Bytes file;
  };
  // The last entry has good magic and no plane data. Missing data alone would decode as zeros, as
  // the cut-short file in the next test shows, so here the size itself, 524280 x 65535 pixels, has
  // to be refused.
  const TCase cases[] = {
      {"a space for the zero byte", Concat({{'P', 'I', 'C', ' '}, Size16(1, 1), Bytes(4, 0)})},
      {"lower case", Concat({{'p', 'i', 'c', 0}, Size16(1, 1), Bytes(4, 0)})},
      {"empty", {}},
      {"too large a picture", Concat({kPicMagic, Size16(65535, 65535)})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream in(c.file);
    EXPECT_EQ(LoadPicPixmap(&in), nullptr);
  }
  EXPECT_EQ(LoadPicPixmap(temp.File("missing.pic")), nullptr);
  EXPECT_EQ(LoadPicPixmap(static_cast<TStream*>(nullptr)), nullptr);
}

TEST(PicPixmap, RoundTripThroughTheEncoderAndCutShortFiles) {
  TPixmapPtr picture = RandomSixteenColourPicture(24, 5, 7);
  const Bytes planes = EncodeSixteenColourPlanes(*picture);
  ASSERT_EQ(planes.size(), 4u * 3 * 5);
  TMemoryStream in(Concat({kPicMagic, Size16(3, 5), planes}));
  auto back = LoadPicPixmap(&in);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(*back, *picture);

  // Only plane 0 present: the rest decodes as zeros, still opaque.
  TMemoryStream cut(Concat({kPicMagic, Size16(1, 1), {0xFF}}));
  auto partial = LoadPicPixmap(&cut);
  ASSERT_NE(partial, nullptr);
  EXPECT_EQ(Row(*partial, 0), std::vector<uint32_t>(8, kBlue));
}

TEST(PicPixmap, ReadPicPixmapStartsAtTheSizeFields) {
  const fixtures::TTempFolder temp;
  // No magic here. Plane 0 has one byte for each of the two rows: 0x80 sets pixel 0 of row 0 and
  // 0x01 sets pixel 7 of row 1.
  const Bytes body = Concat({Size16(1, 2), {0x80, 0x01}, {0, 0}, {0, 0}, {0, 0}});
  const std::string path = temp.File("body.pic");
  ASSERT_TRUE(WriteWholeFile(path, body));
  auto p = ReadPicPixmap(path);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Width(), 8);
  EXPECT_EQ(p->Height(), 2);
  EXPECT_EQ(p->ReadPixel(0, 0), kBlue);
  EXPECT_EQ(p->ReadPixel(7, 1), kBlue);
  EXPECT_EQ(p->ReadPixel(7, 0), kBlack);

  TMemoryStream in(Concat({{0xAA, 0xBB}, body}));
  // Skips two foreign bytes: the size fields are expected at the stream's current position, not at
  // its beginning.
  in.Seek(2);
  auto fromStream = ReadPicPixmap(&in);
  ASSERT_NE(fromStream, nullptr);
  EXPECT_EQ(*fromStream, *p);
}

// ---- sequential planes ---------------------------------------------------------------

TEST(SequentialPlanarPixmap, PlaneSizeFromTheStreamSize) {
  // The same 50 bytes are read twice. With a mask there are five planes of 50 / 5 = 10 bytes, at
  // 0, 10, 20, 30 and 40. Without one there are four of 50 / 4 = 12, at 0, 12, 24 and 36, and the
  // last two bytes are left over.
  Bytes data(50, 0);
  data[0] = 0xF0;   // mask plane with flag 1; plane 0 without
  data[10] = 0x80;  // flag 1: plane 0, pixel 0
  data[20] = 0x40;  // flag 1: plane 1, pixel 1
  data[30] = 0x20;  // flag 1: plane 2, pixel 2
  data[40] = 0x10;  // flag 1: plane 3, pixel 3
  data[12] = 0x01;  // flags 0: plane 1, pixel 7
  data[24] = 0x01;  // flags 0: plane 2, pixel 7
  data[36] = 0x01;  // flags 0: plane 3, pixel 7
  const TPalette& pal = DefaultPalette();

  TMemoryStream masked(data);
  // A plane size of -1 asks for the distance between planes to be worked out from the stream's
  // size; the 0 before it is the start position.
  auto m = DecodeSequentialPlanarPixmap(&masked, kPlanarMask, 1, 1, 0, -1);
  ASSERT_NE(m, nullptr);
  // The mask byte 0xF0 makes pixels 0 to 3 opaque, each with the one colour bit of its plane;
  // pixels 4 to 7 are colour 0 with alpha 0.
  EXPECT_EQ(Row(*m, 0),
            (std::vector<uint32_t>{pal[1], pal[2], pal[4], pal[8], pal[0] & 0xFFFFFF,
                                   pal[0] & 0xFFFFFF, pal[0] & 0xFFFFFF, pal[0] & 0xFFFFFF}));

  TMemoryStream plain(data);
  auto p = DecodeSequentialPlanarPixmap(&plain, 0, 1, 1, 0, -1);
  ASSERT_NE(p, nullptr);
  // Now 0xF0 is plane 0, so pixels 0 to 3 are colour 1, and pixel 7 collects the bits of planes 1,
  // 2 and 3: 2 + 4 + 8 = 14.
  EXPECT_EQ(Row(*p, 0), (std::vector<uint32_t>{pal[1], pal[1], pal[1], pal[1], pal[0], pal[0],
                                               pal[0], pal[14]}));
}

TEST(SequentialPlanarPixmap, FlagsStartAndPlaneSize) {
  const TPalette& pal = DefaultPalette();
  // From position 3 with D = 2: mask plane at 3, planes at 5, 7, 9, 11 (W = 2, H = 1 is
  // two bytes a plane, so D = 2 makes the planes adjacent).
  const Bytes data = {0xEE, 0xEE, 0xEE, 0x0F, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00};
  struct TCase {
    const char* what;
    uint8_t flags;
    uint32_t left;   // pixel 0
    uint32_t right;  // pixel 7
  };
  // The first mask byte is 0x0F, so pixel 0 has mask bit 0 and pixel 7 has 1. Both are colour 1,
  // so only the alpha differs between cases. The opaque flag overrides the mask, but the mask
  // plane still takes its place in the data.
  const TCase cases[] = {
      {"mask bit 1 opaque", kPlanarMask, pal[1] & 0xFFFFFF, pal[1]},
      {"inverted mask", kPlanarMask | kPlanarMaskInverted, pal[1], pal[1] & 0xFFFFFF},
      {"all opaque", kPlanarMask | kPlanarOpaque, pal[1], pal[1]},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream in(data);
    // A start of -1 means the current position, so this seek decides where the mask plane lies.
    in.Seek(3);
    auto p = DecodeSequentialPlanarPixmap(&in, c.flags, 2, 1, -1, 2);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Width(), 16);
    EXPECT_EQ(p->ReadPixel(0, 0), c.left);
    EXPECT_EQ(p->ReadPixel(7, 0), c.right);
    // The second mask byte is 0xFF, whose effect depends on the flags, so the alpha is filled in
    // before the colour is compared.
    EXPECT_EQ(p->ReadPixel(8, 0) | 0xFF000000, pal[2]);  // plane 1's second byte is FF
  }
  // Flag 2 without a mask plane: every pixel transparent.
  TMemoryStream in(Bytes{0x80, 0, 0, 0});
  // The four bytes are the four colour planes: without kPlanarMask no mask byte is expected, and
  // 0x80 gives pixel 0 colour 1.
  auto p = DecodeAdjacentPlanarPixmap(&in, kPlanarMaskInverted, 1, 1, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ReadPixel(0, 0), pal[1] & 0xFFFFFF);
}

TEST(SequentialPlanarPixmap, AdjacentPlanesRoundTrip) {
  TPixmapPtr picture = RandomSixteenColourPicture(32, 7, 11);
  const Bytes planes = EncodeSixteenColourPlanes(*picture);
  TMemoryStream in(Concat({{1, 2, 3}, planes, {9, 9}}));
  // The planes start at 3 and follow each other every 4 * 7 = 28 bytes. The two trailing bytes
  // must stay unread, so the position ends at 3 + 112 = 115.
  auto p = DecodeAdjacentPlanarPixmap(&in, 0, 4, 7, 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p, *picture);
  EXPECT_EQ(in.Pos(), 3 + static_cast<int64_t>(planes.size()));
}

TEST(PicsImagePixmap, PlanesAtBasePlusPlaneSizePlusOffset) {
  TPixmapPtr picture = RandomSixteenColourPicture(16, 3, 5);
  const Bytes planes = EncodeSixteenColourPlanes(*picture);  // 6 bytes a plane
  // Base 10, plane size 20, offset 4: plane k at 14 + 20k.
  Bytes data(100, 0xCC);
  for (int k = 0; k < 4; ++k) {
    // The planes land at 14, 34, 54 and 74; a read from a wrong position would pick up the 0xCC
    // filler.
    std::copy(planes.begin() + 6 * k, planes.begin() + 6 * (k + 1), data.begin() + 14 + 20 * k);
  }
  TImageEntry entry;
  entry.Width = 2;
  entry.Height = 3;
  entry.Offset = 4;
  TMemoryStream in(data);
  auto p = DecodePicsImagePixmap(&in, entry, 10, 20);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p, *picture);
  EXPECT_EQ(DecodePicsImagePixmap(nullptr, entry, 10, 20), nullptr);
}

// ---- paged planes --------------------------------------------------------------------

// The paged arrangement of a picture's planes, 192 filler bytes after the first three.
Bytes Paged(const Bytes& planes, uint8_t filler) {
  const size_t n = planes.size() / 4;
  Bytes out;
  for (size_t k = 0; k < 4; ++k) {
    // The gap comes before planes 1 to 3 and not after the last, so planes of 8000 bytes give 3 *
    // 8192 + 8000 = 32576 in all. It is 192 bytes whatever the plane size.
    if (k > 0) out.insert(out.end(), 192, filler);
    out.insert(out.end(), planes.begin() + static_cast<long>(k * n),
               planes.begin() + static_cast<long>((k + 1) * n));
  }
  return out;
}

TEST(PagedPlanarPixmap, FullScreenPlanesEvery8192Bytes) {
  const fixtures::TTempFolder temp;
  TPixmapPtr picture = RandomSixteenColourPicture(320, 200, 3);
  const Bytes paged = Paged(EncodeSixteenColourPlanes(*picture), 0xFF);
  ASSERT_EQ(paged.size(), 3u * 8192 + 8000);

  // The planes sit at 0, 8192, 16384 and 24576: one set bit there is one colour bit.
  Bytes marked(paged.size(), 0);
  for (int k = 0; k < 4; ++k)
    marked[static_cast<size_t>(8192 * k)] = static_cast<uint8_t>(0x80 >> k);
  TMemoryStream markedStream(marked);
  auto m = LoadPagedPlanarPixmap(&markedStream, 40, 200);
  ASSERT_NE(m, nullptr);
  const TPalette& pal = DefaultPalette();
  // Plane k has just bit 0x80 >> k set in its first byte, so pixel k shows colour 1 << k, and
  // pixel 4 shows colour 0.
  EXPECT_EQ((std::vector<uint32_t>{m->ReadPixel(0, 0), m->ReadPixel(1, 0), m->ReadPixel(2, 0),
                                   m->ReadPixel(3, 0), m->ReadPixel(4, 0)}),
            (std::vector<uint32_t>{pal[1], pal[2], pal[4], pal[8], pal[0]}));

  TMemoryStream in(paged);
  auto p = LoadPagedPlanarPixmap(&in, 40, 200);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p, *picture);

  const std::string path = temp.File("paged.raw");
  ASSERT_TRUE(WriteWholeFile(path, paged));
  auto fromPath = LoadPagedPlanarPixmap(path, 40, 200);
  ASSERT_NE(fromPath, nullptr);
  EXPECT_EQ(*fromPath, *picture);
}

TEST(PagedPlanarPixmap, RunLengthCodedPlanes) {
  const fixtures::TTempFolder temp;
  TPixmapPtr picture = RandomSixteenColourPicture(320, 200, 4);
  const Bytes paged = Paged(EncodeSixteenColourPlanes(*picture), 0xFF);
  TMemoryStream coded;
  {
    auto rle = WriteRLEStream(&coded);
    ASSERT_NE(rle, nullptr);
    // Planes and gaps are coded as one sequence, so the 192-byte gaps are counted in decoded
    // bytes, not in the coded file.
    rle->WriteBytes(paged);
    ASSERT_EQ(rle->Close(), 0);
  }
  TMemoryStream in(coded.Bytes());
  auto p = LoadRLEPagedPlanarPixmap(&in, 40, 200);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p, *picture);

  const std::string path = temp.File("paged.rle");
  ASSERT_TRUE(WriteWholeFile(path, coded.Bytes()));
  auto fromPath = LoadRLEPagedPlanarPixmap(path, 40, 200);
  ASSERT_NE(fromPath, nullptr);
  EXPECT_EQ(*fromPath, *picture);
  EXPECT_EQ(LoadRLEPagedPlanarPixmap(temp.File("missing.rle"), 40, 200), nullptr);
}

// ---- 4 colours -----------------------------------------------------------------------

TEST(FourColourPixmap, BitPairsAndMask) {
  // 0x1B is 00 01 10 11 in binary. The top pair is the leftmost pixel, so the four pixels run
  // through colours 0 to 3.
  TMemoryStream plain(Bytes{0x1B});
  auto p = DecodeFourColourPixmap(&plain, 0, 1, 1, -1);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Width(), 4);
  EXPECT_EQ(Row(*p, 0), (std::vector<uint32_t>{kBlack, kCyan4, kMagenta4, kWhite}));

  struct TCase {
    const char* what;
    uint8_t flags;
    std::vector<uint32_t> expected;
  };
  // The colour block is 0xFF, white throughout, so the cases differ by alpha alone. With the plain
  // mask the 00 pairs make the two left pixels transparent; inverted, the 11 pairs do so for the
  // two right ones.
  const TCase cases[] = {
      {"inverted mask 0F",
       kPlanarMask | kPlanarMaskInverted,
       {kWhite, kWhite, kWhite & 0xFFFFFF, kWhite & 0xFFFFFF}},
      {"mask 0F", kPlanarMask, {kWhite & 0xFFFFFF, kWhite & 0xFFFFFF, kWhite, kWhite}},
      {"mask 0F, all opaque", kPlanarMask | kPlanarOpaque, {kWhite, kWhite, kWhite, kWhite}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The data starts at 2: mask block 0F (pairs 00 00 11 11), then the colour block.
    TMemoryStream in(Bytes{0x99, 0x99, 0x0F, 0xFF});
    auto m = DecodeFourColourPixmap(&in, c.flags, 1, 1, 2);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Row(*m, 0), c.expected);
    EXPECT_EQ(in.Pos(), 4);
  }
  // A mask pair counts as set when either bit is 1.
  TMemoryStream in(Bytes{0x69, 0xFF});
  // 0x69 is 01 10 10 01: no pair is 11, yet all four pixels are opaque.
  auto m = DecodeFourColourPixmap(&in, kPlanarMask, 1, 1, -1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Row(*m, 0), (std::vector<uint32_t>{kWhite, kWhite, kWhite, kWhite}));
}

TEST(FourColourPixmap, ContainerImage) {
  TImageEntry entry;
  entry.Width = 2;
  entry.Height = 2;
  entry.Offset = 3;
  // Base 1 + offset 3: the colour block of 4 bytes at 4.
  TMemoryStream in(Bytes{0xAA, 0xAA, 0xAA, 0xAA, 0x1B, 0x00, 0xFF, 0xE4, 0xAA});
  // Unlike planes, bit pairs form one block, so the call needs no plane size: 2 bytes by 2 rows
  // from position 4. The 0xAA bytes around it would show as magenta.
  auto p = DecodePicsFourColourPixmap(&in, entry, 1);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Width(), 8);
  ASSERT_EQ(p->Height(), 2);
  EXPECT_EQ(Row(*p, 0), (std::vector<uint32_t>{kBlack, kCyan4, kMagenta4, kWhite, kBlack, kBlack,
                                               kBlack, kBlack}));
  EXPECT_EQ(Row(*p, 1), (std::vector<uint32_t>{kWhite, kWhite, kWhite, kWhite, kWhite, kMagenta4,
                                               kCyan4, kBlack}));
}

TEST(InterlacedFourColourPixmap, EvenRowsThenOddRowsAfterTheGap) {
  const fixtures::TTempFolder temp;
  // Every byte of row y is (y % 4) * 0x55, so the whole row shows colour y % 4; the gap
  // is 0xFF bytes (white) that must never show.
  Bytes file;
  for (int part = 0; part < 2; ++part) {
    if (part == 1) file.insert(file.end(), 192, 0xFF);
    for (int row = part; row < 200; row += 2) {
      // 0x55 is 01 in each of the four pairs, so c * 0x55 is colour c four times: row 2 gets 0xAA
      // and row 3 gets 0xFF.
      file.insert(file.end(), 80, static_cast<uint8_t>((row % 4) * 0x55));
    }
  }
  ASSERT_EQ(file.size(), 8192u + 8000);
  const std::string path = temp.File("interlaced.raw");
  ASSERT_TRUE(WriteWholeFile(path, file));
  auto p = LoadInterlacedFourColourPixmap(path, 80, 200);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Width(), 320);
  ASSERT_EQ(p->Height(), 200);
  for (int y = 0; y < 200; ++y) {
    ASSERT_EQ(Row(*p, y), std::vector<uint32_t>(320, kFourColourPalette[y % 4])) << "row " << y;
  }
}

TEST(InterlacedFourColourPixmap, OddHeightStaysInside) {
  // W = 2, H = 3: each half is 3 bytes; the even half covers row 0 and half of row 2, the
  // odd half row 1 and what would be half of row 3.
  TMemoryStream in(Concat({{0xFF, 0xFF, 0x55}, Bytes(192, 0), {0xAA, 0xAA, 0xFF}}));
  auto p = LoadInterlacedFourColourPixmap(&in, 2, 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Row(*p, 0), std::vector<uint32_t>(8, kWhite));
  EXPECT_EQ(Row(*p, 1), std::vector<uint32_t>(8, kMagenta4));
  // The even half ends after 0x55, so the right half of row 2 has no data and is colour 0.
  EXPECT_EQ(Row(*p, 2), (std::vector<uint32_t>{kCyan4, kCyan4, kCyan4, kCyan4, kBlack, kBlack,
                                               kBlack, kBlack}));
  // The last 0xFF would belong to row 3, which the picture does not have; it is read past but
  // drawn nowhere.
  EXPECT_EQ(in.Pos(), 3 + 192 + 3);
}

// ---- the palette ---------------------------------------------------------------------

TEST(Converters, ReplacedPaletteChangesOnlySixteenColourPictures) {
  TPaletteGuard guard;
  TPalette custom;
  // 16 * 0x010203 is 0x102030, so no channel overflows into the next and the 16 colours are
  // distinct.
  for (size_t i = 0; i < custom.size(); ++i)
    custom[i] = 0xFF000000u | (0x010203u * static_cast<uint32_t>(i + 1));
  SetPalette(custom);

  TMemoryStream pic(Concat({kPicMagic, Size16(1, 1), {0x80, 0x80, 0x80, 0x80}}));
  auto p16 = LoadPicPixmap(&pic);
  ASSERT_NE(p16, nullptr);
  EXPECT_EQ(p16->ReadPixel(0, 0), custom[15]);
  EXPECT_EQ(p16->ReadPixel(1, 0), custom[0]);

  // The 4-colour converters take their colours from a table of their own, which SetPalette leaves
  // alone.
  TMemoryStream four(Bytes{0x1B});
  auto p4 = DecodeFourColourPixmap(&four, 0, 1, 1, -1);
  ASSERT_NE(p4, nullptr);
  EXPECT_EQ(Row(*p4, 0), (std::vector<uint32_t>{kBlack, kCyan4, kMagenta4, kWhite}));
  TMemoryStream interlaced(Concat({{0x1B}, Bytes(192, 0), {0x1B}}));
  auto pi = LoadInterlacedFourColourPixmap(&interlaced, 1, 2);
  ASSERT_NE(pi, nullptr);
  EXPECT_EQ(Row(*pi, 1), (std::vector<uint32_t>{kBlack, kCyan4, kMagenta4, kWhite}));
}

// ---- sizes and sources ---------------------------------------------------------------

TEST(Converters, RefuseBadSizesAndMissingSources) {
  const fixtures::TTempFolder temp;
  const Bytes data(64, 0x11);
  using TConvert = std::function<TPixmapPtr(TStream*, int32_t, int32_t)>;
  const std::pair<const char*, TConvert> converters[] = {
      {"sequential", [](TStream* s, int32_t w,
                        int32_t h) { return DecodeSequentialPlanarPixmap(s, 1, w, h, 0, -1); }},
      {"adjacent",
       [](TStream* s, int32_t w, int32_t h) { return DecodeAdjacentPlanarPixmap(s, 0, w, h, 0); }},
      {"paged", [](TStream* s, int32_t w, int32_t h) { return LoadPagedPlanarPixmap(s, w, h); }},
      {"rle paged",
       [](TStream* s, int32_t w, int32_t h) { return LoadRLEPagedPlanarPixmap(s, w, h); }},
      {"four",
       [](TStream* s, int32_t w, int32_t h) { return DecodeFourColourPixmap(s, 1, w, h, -1); }},
      {"interlaced",
       [](TStream* s, int32_t w, int32_t h) { return LoadInterlacedFourColourPixmap(s, w, h); }},
  };
  // INT32_MAX x 0 is refused although its area is 0, so a check of the area alone would not do.
  // 65536 x 65536 is 2^32, which would wrap to 0 in 32 bits. 4096 x 4096 overflows nothing and is
  // refused for its size.
  const std::pair<int32_t, int32_t> badSizes[] = {
      {-1, 1},        {1, -1},        {INT32_MIN, INT32_MIN}, {INT32_MAX, 1},
      {INT32_MAX, 0}, {1, INT32_MAX}, {65536, 65536},         {4096, 4096},
  };
  for (const auto& [name, convert] : converters) {
    SCOPED_TRACE(name);
    EXPECT_EQ(convert(nullptr, 1, 1), nullptr);
    for (const auto& [w, h] : badSizes) {
      TMemoryStream in(data);
      EXPECT_EQ(convert(&in, w, h), nullptr) << w << " x " << h;
    }
    // Zero-sized pictures are empty, not errors.
    TMemoryStream in(data);
    // A width of 0 must give a pixmap, so that a caller can tell an empty picture from a refused
    // one.
    auto empty = convert(&in, 0, 5);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Width(), 0);
  }
  TImageEntry huge;
  huge.Width = 65535;
  huge.Height = 65535;
  TMemoryStream in(data);
  EXPECT_EQ(DecodePicsImagePixmap(&in, huge, 0, 0), nullptr);
  EXPECT_EQ(DecodePicsFourColourPixmap(&in, huge, 0), nullptr);
  EXPECT_EQ(DecodePicsFourColourPixmap(nullptr, TImageEntry{}, 0), nullptr);

  EXPECT_EQ(LoadPagedPlanarPixmap(temp.File("missing.raw"), 40, 200), nullptr);
  EXPECT_EQ(LoadInterlacedFourColourPixmap(temp.File("missing.raw"), 80, 200), nullptr);
  EXPECT_EQ(ReadPicPixmap(temp.File("missing.pic")), nullptr);
}

TEST(Converters, DataMissingAtTheEndIsColourZero) {
  const TPalette& pal = DefaultPalette();
  struct TCase {
    const char* what;
    std::function<TPixmapPtr(TStream*)> convert;
    uint32_t expected;  // the last pixel
  };
  // The stream holds two 0xFF bytes, and the last pixel lies beyond them. Its colour bits and its
  // mask bit both decode as 0: transparent with the plain mask, opaque with the inverted one.
  const TCase cases[] = {
      {"sequential with a mask",
       [](TStream* s) { return DecodeSequentialPlanarPixmap(s, kPlanarMask, 2, 2, 0, 4); },
       pal[0] & 0xFFFFFF},
      {"sequential inverted mask",
       [](TStream* s) {
         return DecodeSequentialPlanarPixmap(s, kPlanarMask | kPlanarMaskInverted, 2, 2, 0, 4);
       },
       pal[0]},
      {"paged", [](TStream* s) { return LoadPagedPlanarPixmap(s, 2, 2); }, pal[0]},
      {"four with a mask",
       [](TStream* s) { return DecodeFourColourPixmap(s, kPlanarMask, 2, 2, 0); },
       kBlack & 0xFFFFFF},
      {"interlaced", [](TStream* s) { return LoadInterlacedFourColourPixmap(s, 2, 2); }, kBlack},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream in(Bytes{0xFF, 0xFF});
    auto p = c.convert(&in);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ReadPixel(p->Width() - 1, p->Height() - 1), c.expected);
  }
}

}  // namespace
}  // namespace vantor
