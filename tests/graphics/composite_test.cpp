/*
 * Builds composite pictures from small frames made for each test and compares them with pixels
 * worked out from the sources. A TFrameFixture encodes the frames into a graphics buffer and an
 * info, a compose function reads them through a stream, and a TComposer carries the font and some
 * base pictures from call to call. Because of that carried state, some tests make a new composer
 * per case and others reuse one on purpose. The font's glyphs spell their own number in bits on
 * their top row, which shows which glyph was drawn.
 */
#include "graphics/composite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/frame_fixture.h"
#include "graphics/planar.h"

namespace vantor {
namespace {

using fixtures::TFrameFixture;

constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kGrey = 0xFF555555;
constexpr uint32_t kTintedWhite = 0xFFAA5500;  // white under 0xAA5500
// The tint multiplies and rounds to nearest: 85 * 170 / 255 is 56.67 and becomes 57, where cutting
// off would give 56.
constexpr uint32_t kTintedGrey = 0xFF391C00;   // (85, 85, 85) under 0xAA5500: (57, 28, 0)

uint32_t Colour(int n) {
  return DefaultPalette()[static_cast<size_t>(n)];
}
uint8_t Alpha(uint32_t argb) {
  return static_cast<uint8_t>(argb >> 24);
}

// Palette colours by position, with a scatter of transparent pixels.
TPixmapPtr Pattern(int w, int h, int seed) {
  auto p = CreatePixmap(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Since 7 and 11 share no factor, each run of 11 pixels in a row has exactly one hole; with
      // seed 1, row 0 of a 16-pixel picture has them at x 3 and 14. Another seed shifts holes and
      // colours, which keeps an overlay distinguishable from its base.
      const bool hole = (x * 7 + y * 3 + seed) % 11 == 0;
      p->WritePixel(x, y, hole ? kClear : Colour((x + 2 * y + seed) % 15 + 1));
    }
  }
  return p;
}

// Glyph g: on its top row a white pixel where bit x of g is set and a hole elsewhere; rows
// 1 to 6 white; row 7 grey (85, 85, 85) with a hole at x 7.
bool GlyphPixel(int g, int x, int y, uint32_t& argb) {
  // Glyph 43 is 101011 in binary, so its top row is white at x 0, 1, 3 and 5. The colour is set
  // even for a hole, so the caller must check the result before using it.
  if (y == 0) {
    argb = kWhite;
    return ((g >> x) & 1) != 0;
  }
  argb = y == 7 ? kGrey : kWhite;
  return !(y == 7 && x == 7);
}

TImagePtr MakeFont(int glyphs) {
  auto strip = CreatePixmap(8, glyphs * 8);
  for (int g = 0; g < glyphs; ++g) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        uint32_t argb = 0;
        strip->WritePixel(x, g * 8 + y, GlyphPixel(g, x, y, argb) ? argb : kClear);
      }
    }
  }
  return LoadImageFrames(*strip, 8, 8, 0, glyphs);
}

// The glyph number on the top row of a glyph drawn at (gx, gy) in colour `ink`.
int GlyphAt(const TPixmap& p, int gx, int gy, uint32_t ink) {
  int g = 0;
  for (int x = 0; x < 8; ++x) {
    // Only an exact match counts, so a glyph drawn in another tint reads as 0 instead of its
    // number.
    if (p.ReadPixel(gx + x, gy) == ink) g |= 1 << x;
  }
  return g;
}

TEST(ComposeCentred, PlacesTheOverlayInTheMiddleOfTheBase) {
  struct Case {
    TCentredBase base;
    int bw, bh, ow, oh;
    int ox, oy;  // where the overlay's top-left lands
  };
  // The overlay starts at half the difference of the sizes: (24 - 16) / 2 is 4. An overlay larger
  // than its base starts at a negative position, (8 - 24) / 2 = -8, and only the part over the
  // base is kept.
  const Case cases[] = {
      {TCentredBase::B, 16, 16, 8, 8, 4, 4},   {TCentredBase::A, 24, 16, 16, 8, 4, 4},
      {TCentredBase::B, 32, 24, 8, 8, 12, 8},  {TCentredBase::A, 16, 16, 16, 16, 0, 0},
      {TCentredBase::A, 8, 8, 24, 16, -8, -4}, {TCentredBase::B, 24, 8, 8, 8, 8, 0},
  };
  for (const Case& c : cases) {
    // Base A is read from row 29 and base B from row 0.
    const size_t baseRow = c.base == TCentredBase::A ? 29 : 0;
    const auto base = Pattern(c.bw, c.bh, 1);
    const auto overlay = Pattern(c.ow, c.oh, 5);
    TFrameFixture fixture;
    fixture.Add(baseRow, *base);
    fixture.AddFilled(40, 8, 8, Colour(1));  // column 0 of the overlay's row: not the overlay
    fixture.Add(40, *overlay);
    auto info = fixture.Info();
    TMemoryStream stream(fixture.graphics);
    // A composer keeps its base after the first build, so every case needs a fresh one.
    TComposer composer(nullptr);
    auto image = ComposeCentred(composer, info.get(), &stream, 40, 1, c.base);
    ASSERT_TRUE(image) << c.bw << "x" << c.bh;
    ASSERT_EQ(image->Width(), c.bw);
    ASSERT_EQ(image->Height(), c.bh);
    EXPECT_EQ(image->HandleX(), 0);
    EXPECT_EQ(image->HandleY(), c.bh - 8);
    const TPixmap& out = image->Frame(0);
    for (int y = 0; y < c.bh; ++y) {
      for (int x = 0; x < c.bw; ++x) {
        const int u = x - c.ox, v = y - c.oy;
        // An overlay pixel wins only where it is opaque; its holes let the base show through.
        const bool onOverlay =
            u >= 0 && v >= 0 && u < c.ow && v < c.oh && Alpha(overlay->ReadPixel(u, v)) == 255;
        const uint32_t want = onOverlay ? overlay->ReadPixel(u, v) : base->ReadPixel(x, y);
        const uint32_t got = out.ReadPixel(x, y);
        ASSERT_EQ(Alpha(got), Alpha(want)) << c.bw << "x" << c.bh << " at " << x << "," << y;
        // The colour stored under a transparent pixel is left open, so only opaque pixels are
        // compared in full.
        if (Alpha(want) == 255) {
          ASSERT_EQ(got, want) << c.bw << "x" << c.bh << " at " << x << "," << y;
        }
      }
    }
  }
}

// The base rows differ in size between the fixtures, so the width of a result tells where its base
// came from: 24 for base A of the small fixture, 32 for that of the large one.
TEST(ComposeCentred, BaseIsBuiltOnceThenKeptAndRetriedWhileMissing) {
  TFrameFixture withoutBase;
  withoutBase.AddFilled(5, 8, 8, Colour(4));
  TFrameFixture small;
  small.AddFilled(0, 16, 8, Colour(2));
  small.AddFilled(29, 24, 16, Colour(3));
  small.AddFilled(5, 8, 8, Colour(4));
  TFrameFixture large;
  large.AddFilled(0, 40, 40, Colour(2));
  large.AddFilled(29, 32, 32, Colour(3));
  large.AddFilled(5, 8, 8, Colour(4));
  auto noBaseInfo = withoutBase.Info();
  auto smallInfo = small.Info();
  auto largeInfo = large.Info();
  TMemoryStream noBaseData(withoutBase.graphics), smallData(small.graphics),
      largeData(large.graphics);

  TComposer composer(nullptr);
  // There is no row 29 here. The failure must not be remembered, or the next call could not build
  // the base.
  EXPECT_FALSE(ComposeCentred(composer, noBaseInfo.get(), &noBaseData, 5, 0, TCentredBase::A));
  auto a = ComposeCentred(composer, smallInfo.get(), &smallData, 5, 0, TCentredBase::A);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Width(), 24);
  EXPECT_EQ(a->Height(), 16);
  // Base A stays the one built first, even for another actor info.
  auto again = ComposeCentred(composer, largeInfo.get(), &largeData, 5, 0, TCentredBase::A);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Width(), 24);
  EXPECT_EQ(again->Frame(0).ReadPixel(0, 0), Colour(3));
  // Base B is a cache of its own.
  auto b = ComposeCentred(composer, largeInfo.get(), &largeData, 5, 0, TCentredBase::B);
  ASSERT_TRUE(b);
  // The small fixture has a 16 x 8 row 0, but no earlier call asked for base B, so it comes from
  // the large one.
  EXPECT_EQ(b->Width(), 40);
  EXPECT_EQ(b->Height(), 40);
  EXPECT_EQ(b->HandleY(), 32);
  EXPECT_NE(a.get(), again.get());
}

TEST(ComposeCentred, MissingOverlayGivesNoImage) {
  TFrameFixture fixture;
  fixture.AddFilled(0, 16, 16, Colour(2));
  fixture.AddFilled(5, 8, 8, Colour(4));
  auto info = fixture.Info();
  TMemoryStream stream(fixture.graphics);
  TComposer composer(nullptr);
  // Row 5 has only column 0, row 6 is one past the last row, and -1 is no row at all.
  EXPECT_FALSE(ComposeCentred(composer, info.get(), &stream, 5, 1, TCentredBase::B));
  EXPECT_FALSE(ComposeCentred(composer, info.get(), &stream, 6, 0, TCentredBase::B));
  EXPECT_FALSE(ComposeCentred(composer, info.get(), &stream, -1, 0, TCentredBase::B));
  EXPECT_TRUE(ComposeCentred(composer, info.get(), &stream, 5, 0, TCentredBase::B));
}

TEST(Composites, NullInfoOrStreamGivesNoImage) {
  TFrameFixture fixture;
  fixture.AddFilled(0, 16, 16, Colour(2));
  auto info = fixture.Info();
  TMemoryStream stream(fixture.graphics);
  auto font = MakeFont(100);
  TComposer composer(font.get());
  // Each pass leaves exactly one of the two pointers null: first the stream, then the info. The
  // font is given so that its absence cannot be the reason for the empty results.
  for (TStream* s : {static_cast<TStream*>(nullptr), static_cast<TStream*>(&stream)}) {
    const TImageInfo* i = s ? nullptr : info.get();
    EXPECT_FALSE(ComposeCentred(composer, i, s, 0, 0, TCentredBase::B));
    EXPECT_FALSE(ComposeGlyphPanel(composer, i, s, 0));
    EXPECT_FALSE(ComposeColumn(composer, i, s, 0));
    EXPECT_FALSE(ComposeGlyphBlock(composer, i, s, 0));
  }
}

// Row 125: a 16 x 8 top and a 16 x 16 bottom, so the panel's last 8 rows stay transparent.
TFrameFixture PanelFixture() {
  TFrameFixture fixture;
  // Rows 0 and 5 serve the larger composition made before the panel; row 125 holds the panel's top
  // at column 0 and its bottom at column 1.
  fixture.AddFilled(0, 32, 32, Colour(9));
  fixture.AddFilled(5, 32, 32, Colour(9));
  fixture.AddFilled(125, 16, 8, Colour(2));
  fixture.AddFilled(125, 16, 16, Colour(4));
  return fixture;
}

TEST(ComposeGlyphPanel, TintedGlyphOnTheStackedPanel) {
  const TFrameFixture fixture = PanelFixture();
  auto info = fixture.Info();
  TMemoryStream stream(fixture.graphics);
  auto font = MakeFont(100);
  TComposer composer(font.get());
  // A larger composition first leaves its pixels on the canvas; the panel must not show them.
  ASSERT_TRUE(ComposeCentred(composer, info.get(), &stream, 5, 0, TCentredBase::B));
  struct Case {
    int32_t index;
    int glyph;
  };
  // The glyph is 43 + index. One composer makes all three panels, so the kept panel must stay free
  // of glyphs: glyph 50 drawn over leftovers of glyph 43 would read as 59, which is 43 | 50.
  for (const Case& c : {Case{0, 43}, Case{7, 50}, Case{18, 61}}) {
    auto image = ComposeGlyphPanel(composer, info.get(), &stream, c.index);
    ASSERT_TRUE(image) << c.index;
    ASSERT_EQ(image->Width(), 16);
    ASSERT_EQ(image->Height(), 32);
    EXPECT_EQ(image->HandleX(), 0);
    EXPECT_EQ(image->HandleY(), 24);
    const TPixmap& p = image->Frame(0);
    // The glyph covers (4, 4) to (11, 11), across the seam at y 8 between the two panel pieces, so
    // its top row lies on the top piece and its last row on the bottom one.
    EXPECT_EQ(GlyphAt(p, 4, 4, kTintedWhite), c.glyph) << c.index;
    EXPECT_EQ(p.ReadPixel(4, 5), kTintedWhite);
    EXPECT_EQ(p.ReadPixel(4, 11), kTintedGrey);
    EXPECT_EQ(p.ReadPixel(11, 11), Colour(4)) << "the glyph's hole shows the panel";
    EXPECT_EQ(p.ReadPixel(0, 0), Colour(2));
    EXPECT_EQ(p.ReadPixel(15, 7), Colour(2));
    EXPECT_EQ(p.ReadPixel(0, 8), Colour(4));
    EXPECT_EQ(p.ReadPixel(15, 23), Colour(4));
    for (int y = 24; y < 32; ++y) {
      for (int x = 0; x < 16; ++x) ASSERT_EQ(Alpha(p.ReadPixel(x, y)), 0) << x << "," << y;
    }
  }
}

TEST(ComposeGlyphPanel, WithoutFontOrPanelFramesGivesNoImageAndTriesAgain) {
  TFrameFixture halfPanel;
  halfPanel.AddFilled(125, 16, 8, Colour(2));
  const TFrameFixture fullPanel = PanelFixture();
  TFrameFixture noPanel;
  noPanel.AddFilled(0, 8, 8, Colour(2));
  auto halfInfo = halfPanel.Info();
  auto fullInfo = fullPanel.Info();
  auto noInfo = noPanel.Info();
  TMemoryStream halfData(halfPanel.graphics), fullData(fullPanel.graphics),
      noData(noPanel.graphics);
  auto font = MakeFont(100);

  TComposer composer(nullptr);
  // Neither the bottom piece nor a font is there. Nothing half built may stay behind, since the
  // same composer must make a whole panel later.
  EXPECT_FALSE(ComposeGlyphPanel(composer, halfInfo.get(), &halfData, 0));
  EXPECT_FALSE(ComposeGlyphPanel(composer, fullInfo.get(), &fullData, 0)) << "no font";
  composer.SetFont(font.get());
  EXPECT_TRUE(ComposeGlyphPanel(composer, fullInfo.get(), &fullData, 0));
  // The panel base is kept: an info without row 125 still gets panels.
  EXPECT_TRUE(ComposeGlyphPanel(composer, noInfo.get(), &noData, 1));
  // A glyph the font does not have gives no image.
  EXPECT_FALSE(ComposeGlyphPanel(composer, fullInfo.get(), &fullData, 57));
  // 43 + 57 is 100, one past the last glyph, 99; 43 - 44 is -1, one before the first.
  EXPECT_FALSE(ComposeGlyphPanel(composer, fullInfo.get(), &fullData, -44));
}

TEST(ComposeColumn, SegmentsStackUnderTheTopPiece) {
  TFrameFixture fixture;
  auto top = fixtures::FilledPixmap(40, 16, Colour(2));
  top->WritePixel(0, 0, kClear);
  auto segment = fixtures::FilledPixmap(8, 8, Colour(4));
  segment->WritePixel(3, 3, kClear);
  fixture.Add(192, *top);
  fixture.Add(192, *segment);
  auto info = fixture.Info();
  struct Case {
    int32_t size;
    int height;
  };
  // The height is 112 + 48 * size: 14 cells, and 6 more for each step of size.
  for (const Case& c : {Case{0, 112}, Case{1, 160}, Case{2, 208}}) {
    TMemoryStream stream(fixture.graphics);
    TComposer composer(nullptr);
    auto image = ComposeColumn(composer, info.get(), &stream, c.size);
    ASSERT_TRUE(image) << c.size;
    ASSERT_EQ(image->Width(), 40);
    ASSERT_EQ(image->Height(), c.height);
    EXPECT_EQ(image->HandleX(), 16);
    EXPECT_EQ(image->HandleY(), c.height - 8);
    const TPixmap& p = image->Frame(0);
    EXPECT_EQ(p.ReadPixel(0, 0), kClear);
    EXPECT_EQ(p.ReadPixel(1, 0), Colour(2));
    EXPECT_EQ(p.ReadPixel(0, 8), Colour(2)) << "the top's lower half beside the segment";
    EXPECT_EQ(p.ReadPixel(39, 15), Colour(2));
    // Segments start at the second cell row, at x 16. The top piece is two cells high, so segment
    // 1 lies over its lower half.
    for (int i = 1; i < c.height / 8; ++i) {
      EXPECT_EQ(p.ReadPixel(16, i * 8), Colour(4)) << "segment " << i;
      EXPECT_EQ(p.ReadPixel(23, i * 8 + 7), Colour(4)) << "segment " << i;
      // The segment's hole replaces what was beneath, the top piece's pixels included.
      EXPECT_EQ(Alpha(p.ReadPixel(19, i * 8 + 3)), 0) << "segment " << i;
    }
    // Below the top piece only the segments' strip, x 16 to 23, is painted, so the columns beside
    // it stay clear.
    for (int y = 16; y < c.height; ++y) {
      EXPECT_EQ(p.ReadPixel(15, y), kClear) << y;
      EXPECT_EQ(p.ReadPixel(24, y), kClear) << y;
    }
  }
}

TEST(ComposeColumn, MissingFramesOrImpossibleSizesGiveNoImage) {
  TFrameFixture onlyTop;
  onlyTop.AddFilled(192, 40, 8, Colour(2));
  TFrameFixture both;
  both.AddFilled(192, 40, 8, Colour(2));
  both.AddFilled(192, 8, 8, Colour(4));
  auto onlyTopInfo = onlyTop.Info();
  auto bothInfo = both.Info();
  TMemoryStream onlyTopData(onlyTop.graphics), bothData(both.graphics);
  TComposer composer(nullptr);
  EXPECT_FALSE(ComposeColumn(composer, onlyTopInfo.get(), &onlyTopData, 0));
  // 112 + 48 * -3 is -32, no possible height, and for the two extremes the product does not fit in
  // 32 bits.
  EXPECT_FALSE(ComposeColumn(composer, bothInfo.get(), &bothData, -3));
  EXPECT_FALSE(ComposeColumn(composer, bothInfo.get(), &bothData, INT32_MAX));
  EXPECT_FALSE(ComposeColumn(composer, bothInfo.get(), &bothData, INT32_MIN));
  // The top piece alone: one cell high, no segment.
  auto shortest = ComposeColumn(composer, bothInfo.get(), &bothData, -2);
  ASSERT_TRUE(shortest);
  // 112 + 48 * -2 is 16, the smallest height above zero that a whole size can give.
  EXPECT_EQ(shortest->Height(), 16);
}

TEST(ComposeGlyphBlock, GlyphReplacesItsBlockHolesIncluded) {
  auto font = MakeFont(100);
  struct Case {
    int bw, bh;
  };
  // A base larger than 24 x 16 does not enlarge the result: the 32 x 24 one gives the same size
  // and handle.
  for (const Case& c : {Case{24, 16}, Case{32, 24}}) {
    TFrameFixture fixture;
    fixture.AddFilled(79, c.bw, c.bh, Colour(2));
    auto info = fixture.Info();
    TMemoryStream stream(fixture.graphics);
    TComposer composer(font.get());
    for (int32_t index = 0; index < 4; ++index) {
      auto image = ComposeGlyphBlock(composer, info.get(), &stream, index);
      ASSERT_TRUE(image) << index;
      ASSERT_EQ(image->Width(), 24);
      ASSERT_EQ(image->Height(), 16);
      EXPECT_EQ(image->HandleX(), 8);
      EXPECT_EQ(image->HandleY(), 8);
      const TPixmap& p = image->Frame(0);
      const int glyph = 27 + index;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
          uint32_t ink = 0;
          const bool inGlyph = x >= 8 && x < 16 && y >= 8;
          // Holes are expected to be clear here, unlike on the panel, where they show what lies
          // beneath. The condition is evaluated first, so ink is set before it is read.
          const uint32_t want = !inGlyph                               ? Colour(2)
                                : GlyphPixel(glyph, x - 8, y - 8, ink) ? ink
                                                                       : kClear;
          ASSERT_EQ(p.ReadPixel(x, y), want) << "glyph " << glyph << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(ComposeGlyphBlock, MissingBaseOrGlyphGivesNoImage) {
  TFrameFixture fixture;
  fixture.AddFilled(79, 24, 16, Colour(2));
  auto info = fixture.Info();
  TFrameFixture noBase;
  noBase.AddFilled(78, 24, 16, Colour(2));
  auto noBaseInfo = noBase.Info();
  TMemoryStream stream(fixture.graphics), noBaseData(noBase.graphics);
  auto shortFont = MakeFont(29);
  TComposer composer(nullptr);
  EXPECT_FALSE(ComposeGlyphBlock(composer, info.get(), &stream, 0)) << "no font";
  composer.SetFont(shortFont.get());
  // A font of 29 glyphs ends at glyph 28, which index 1 uses: 27 + 1.
  EXPECT_TRUE(ComposeGlyphBlock(composer, info.get(), &stream, 1));
  EXPECT_FALSE(ComposeGlyphBlock(composer, info.get(), &stream, 2)) << "glyph 29 missing";
  // This base is not carried over as the panel is: even after a success with another info, an info
  // without row 79 gives nothing. Glyph 27 is in the font, so only the base can be the reason.
  EXPECT_FALSE(ComposeGlyphBlock(composer, noBaseInfo.get(), &noBaseData, 0));
}

TEST(StampGlyph, GlyphLandsOnTheKeypadPositionAndNothingElseChanges) {
  struct Case {
    int w, h;
    int32_t position;
    std::optional<std::pair<int, int>> at;  // the glyph's top-left, none when not drawn
  };
  using P = std::pair<int, int>;
  // Positions follow the keypad, 7 to 9 at the top and 1 to 3 at the bottom; others draw nothing.
  // Centres are exact to the pixel and not moved to the cell grid: (32 - 8) / 2 is 12.
  const Case cases[] = {
      {32, 24, 1, P{0, 16}},     {32, 24, 2, P{12, 16}},     {32, 24, 3, P{24, 16}},
      {32, 24, 4, P{0, 8}},      {32, 24, 5, P{12, 8}},      {32, 24, 6, P{24, 8}},
      {32, 24, 7, P{0, 0}},      {32, 24, 8, P{12, 0}},      {32, 24, 9, P{24, 0}},
      {32, 24, 0, std::nullopt}, {32, 24, 10, std::nullopt}, {32, 24, -1, std::nullopt},
      {16, 16, 5, P{4, 4}},      {16, 8, 5, P{4, 0}},        {8, 8, 9, P{0, 0}},
  };
  auto font = MakeFont(100);
  const int glyph = 3;
  for (const Case& c : cases) {
    const auto source = Pattern(c.w, c.h, 2);
    auto image = ImageFromPixmap(*source);
    // A handle other than zero shows that stamping leaves it alone.
    image->SetHandle(3, 5);
    TComposer composer(font.get());
    StampGlyph(composer, image.get(), glyph, c.position);
    EXPECT_EQ(image->HandleX(), 3);
    EXPECT_EQ(image->HandleY(), 5);
    ASSERT_EQ(image->Width(), c.w);
    ASSERT_EQ(image->Height(), c.h);
    const TPixmap& p = image->Frame(0);
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        uint32_t want = source->ReadPixel(x, y);
        uint32_t ink = 0;
        // Holes of the glyph leave the source pixel as it was.
        if (c.at && x >= c.at->first && x < c.at->first + 8 && y >= c.at->second &&
            y < c.at->second + 8 && GlyphPixel(glyph, x - c.at->first, y - c.at->second, ink)) {
          want = ink;
        }
        const uint32_t got = p.ReadPixel(x, y);
        ASSERT_EQ(Alpha(got), Alpha(want))
            << c.w << "x" << c.h << " position " << c.position << " at " << x << "," << y;
        if (Alpha(want) == 255) {
          ASSERT_EQ(got, want) << c.w << "x" << c.h << " position " << c.position << " at " << x
                               << "," << y;
        }
      }
    }
  }
}

TEST(StampGlyph, DrawsInWhiteAfterATintedPanel) {
  const TFrameFixture fixture = PanelFixture();
  auto info = fixture.Info();
  TMemoryStream stream(fixture.graphics);
  auto font = MakeFont(100);
  TComposer composer(font.get());
  // This draws a tinted glyph with the same composer; a tint left behind would keep the next glyph
  // from matching kWhite.
  ASSERT_TRUE(ComposeGlyphPanel(composer, info.get(), &stream, 0));
  auto image = ImageFromPixmap(*fixtures::FilledPixmap(16, 16, Colour(1)));
  StampGlyph(composer, image.get(), 5, 7);
  EXPECT_EQ(GlyphAt(image->Frame(0), 0, 0, kWhite), 5);
  EXPECT_EQ(image->Frame(0).ReadPixel(0, 7), kGrey);
}

TEST(StampGlyph, WithoutImageFontOrGlyphNothingHappens) {
  auto font = MakeFont(10);
  TComposer composer(font.get());
  StampGlyph(composer, nullptr, 3, 5);  // an empty slot

  const auto source = Pattern(16, 16, 4);
  // The font has glyphs 0 to 9, so 10 is the first past its end. Position 5 is valid, which leaves
  // the glyph as the only reason to draw nothing.
  for (int32_t glyph : {10, -1, 1000}) {
    auto image = ImageFromPixmap(*source);
    StampGlyph(composer, image.get(), glyph, 5);
    EXPECT_EQ(image->Frame(0), *source) << glyph;
  }
  TComposer fontless(nullptr);
  auto image = ImageFromPixmap(*source);
  StampGlyph(fontless, image.get(), 3, 5);
  EXPECT_EQ(image->Frame(0), *source);
}

}  // namespace
}  // namespace vantor
