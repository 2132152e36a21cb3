#include "draw/virtual_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace vantor {
namespace {

constexpr uint32_t kText = 0xFFFFFF;     // the default drawing colour
constexpr uint32_t kOutline = 0x0000AA;  // outline colour used below
constexpr uint32_t kBack = 0x000000;     // the canvas's default clear colour

// A font with one glyph: "A", 2 x 2 pixels, all set. Every other code measures 0.
const TFont& BlockFont() {
  static const std::array<uint8_t, TFont::kGlyphCount* 2> rows = [] {
    std::array<uint8_t, TFont::kGlyphCount * 2> r{};
    r['A' * 2] = 0xC0;
    r['A' * 2 + 1] = 0xC0;
    return r;
  }();
  static const TFont font(
      2,
      [] {
        std::array<uint8_t, TFont::kGlyphCount> w{};
        w['A'] = 2;
        return w;
      }(),
      rows.data());
  return font;
}

// A font whose printable characters are solid 8 x 16 blocks.
const TFont& SolidFont() {
  static const std::array<uint8_t, TFont::kGlyphCount* 16> rows = [] {
    std::array<uint8_t, TFont::kGlyphCount * 16> r{};
    for (int c = 32; c <= 126; ++c) {
      for (int y = 0; y < 16; ++y) r[static_cast<size_t>(c * 16 + y)] = 0xFF;
    }
    return r;
  }();
  static const TFont font(
      16,
      [] {
        std::array<uint8_t, TFont::kGlyphCount> w{};
        for (int c = 32; c <= 126; ++c) w[static_cast<size_t>(c)] = 8;
        return w;
      }(),
      rows.data());
  return font;
}

// A font like the built-in one but 16 pixels wide.
const TFont& WideFont() {
  static const std::array<uint8_t, TFont::kGlyphCount * 16> rows{};
  static const TFont font(
      16,
      [] {
        std::array<uint8_t, TFont::kGlyphCount> w{};
        for (int c = 32; c <= 126; ++c) w[static_cast<size_t>(c)] = 16;
        return w;
      }(),
      rows.data());
  return font;
}

uint32_t Rgb(const TSoftwareCanvas& canvas, int x, int y) {
  return canvas.Pixels().ReadPixel(x, y) & 0xFFFFFF;
}

// The rectangle (x, y, w, h) of the canvas as rows of '.' (background), 'o' (outline colour),
// 't' (text colour) and '?' (anything else).
std::vector<std::string> Map(const TSoftwareCanvas& canvas, int x, int y, int w, int h) {
  std::vector<std::string> rows;
  for (int j = y; j < y + h; ++j) {
    std::string row;
    for (int i = x; i < x + w; ++i) {
      const uint32_t c = Rgb(canvas, i, j);
      row += c == kBack ? '.' : c == kOutline ? 'o' : c == kText ? 't' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

struct TBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right/bottom inclusive
  bool operator==(const TBox&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TBox& b) {
  return os << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

TBox PaintedBox(const TSoftwareCanvas& canvas) {
  TBox box;
  for (int j = 0; j < canvas.Height(); ++j) {
    for (int i = 0; i < canvas.Width(); ++i) {
      if (Rgb(canvas, i, j) == kBack) continue;
      box.left = std::min(box.left, i);
      box.top = std::min(box.top, j);
      box.right = std::max(box.right, i);
      box.bottom = std::max(box.bottom, j);
    }
  }
  return box;
}

TEST(VirtualDrawTest, VirtualSizeSetsFactorsAndLayerScale) {
  const struct {
    int width, height;
    double sx, sy;
  } cases[] = {
      {640, 480, 1.0, 1.0},
      {320, 240, 2.0, 2.0},
      {213, 160, 640.0 / 213.0, 3.0},  // not rounded to 3
      {160, 120, 4.0, 4.0},
  };
  for (const auto& c : cases) {
    TSoftwareCanvas canvas(640, 480);
    TVirtualDraw draw(canvas);
    draw.SetVirtualSize(c.width, c.height);
    EXPECT_DOUBLE_EQ(draw.VirtualScaleX(), c.sx) << c.width;
    EXPECT_DOUBLE_EQ(draw.VirtualScaleY(), c.sy) << c.height;
    EXPECT_EQ(canvas.ScaleX(), static_cast<float>(c.sx)) << c.width;
    EXPECT_EQ(canvas.ScaleY(), static_cast<float>(c.sy)) << c.height;
  }
}

TEST(VirtualDrawTest, EmptyVirtualSizeKeepsThePreviousFactors) {
  TSoftwareCanvas canvas(640, 480);
  TVirtualDraw draw(canvas);
  draw.SetVirtualSize(320, 240);
  draw.SetVirtualSize(0, 240);
  draw.SetVirtualSize(320, -5);
  EXPECT_DOUBLE_EQ(draw.VirtualScaleX(), 2.0);
  EXPECT_DOUBLE_EQ(draw.VirtualScaleY(), 2.0);
  EXPECT_EQ(canvas.ScaleX(), 2.0f);
}

TEST(VirtualDrawTest, ImageLandsWithItsHandleOnTheScaledPosition) {
  // A 3 x 2 frame with a distinct colour per pixel and its handle at (1, 1).
  TPixmap pixmap(3, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      pixmap.WritePixel(
          x, y,
          Argb(255, static_cast<uint8_t>(40 + 60 * x), static_cast<uint8_t>(50 + 100 * y), 7));
    }
  }
  TImagePtr image = ImageFromPixmap(pixmap);
  ASSERT_TRUE(image);
  image->SetHandle(1, 1);

  TSoftwareCanvas canvas(64, 48);
  TVirtualDraw draw(canvas);
  draw.SetVirtualSize(32, 24);
  draw.VDrawImage(*image, 8, 8, 0);

  // The handle pixel's top-left corner is at window (16, 16); each texel is 2 x 2.
  EXPECT_EQ(PaintedBox(canvas), (TBox{14, 14, 19, 17}));
  for (int j = 14; j <= 17; ++j) {
    for (int i = 14; i <= 19; ++i) {
      EXPECT_EQ(canvas.Pixels().ReadPixel(i, j), pixmap.ReadPixel((i - 14) / 2, (j - 14) / 2))
          << i << "," << j;
    }
  }
}

TEST(VirtualDrawTest, OutlineStyles) {
  // "A" at virtual (5, 5) under factors 2 covers window 10..13; outline copies move it by
  // 2 window pixels, the map shows window 8..15.
  const std::vector<std::string> plain = {
      "........", "........", "..tttt..", "..tttt..",
      "..tttt..", "..tttt..", "........", "........",
  };
  const struct {
    int style;
    std::vector<std::string> expected;
  } cases[] = {
      {0, plain},
      {1,
       {"oooooooo", "oooooooo", "oottttoo", "oottttoo", "oottttoo", "oottttoo", "oooooooo",
        "oooooooo"}},
      {2,
       {"..oooo..", "..oooo..", "oottttoo", "oottttoo", "oottttoo", "oottttoo", "..oooo..",
        "..oooo.."}},
      {3, plain},
      {5, plain},
      {255, plain},
  };
  for (const auto& c : cases) {
    TSoftwareCanvas canvas(40, 40);
    canvas.SetFont(&BlockFont());
    TVirtualDraw draw(canvas);
    draw.SetVirtualSize(20, 20);
    draw.VDrawText("A", 5, 5, static_cast<uint8_t>(c.style), kOutline);
    EXPECT_EQ(Map(canvas, 8, 8, 8, 8), c.expected) << "style " << c.style;
    EXPECT_EQ(PaintedBox(canvas),
              c.style == 1 || c.style == 2 ? (TBox{8, 8, 15, 15}) : (TBox{10, 10, 13, 13}))
        << "style " << c.style;
    EXPECT_EQ(draw.GetColorPacked(), kText) << "style " << c.style;
  }
}

TEST(VirtualDrawTest, OutlineRestoresANonWhiteColour) {
  TSoftwareCanvas canvas(40, 40);
  canvas.SetFont(&BlockFont());
  TVirtualDraw draw(canvas);
  draw.SetColorPacked(0x123456);
  draw.VDrawText("A", 5, 5, 1, kOutline);
  EXPECT_EQ(draw.GetColorPacked(), 0x123456u);
  EXPECT_EQ(Rgb(canvas, 5, 5), 0x123456u);  // the text itself, in the colour before the call
  EXPECT_EQ(Rgb(canvas, 4, 4), kOutline);
}

TEST(VirtualDrawTest, ShadowMatchesTheEightNeighbourOutline) {
  for (const double factor : {1.0, 2.0, 640.0 / 213.0}) {
    TSoftwareCanvas outlined(640, 480);
    TSoftwareCanvas shadowed(640, 480);
    for (TSoftwareCanvas* canvas : {&outlined, &shadowed}) canvas->SetFont(&BlockFont());
    TVirtualDraw a(outlined);
    TVirtualDraw b(shadowed);
    const int width = static_cast<int>(640 / factor + 0.5);
    a.SetVirtualSize(width, 160);
    b.SetVirtualSize(width, 160);
    a.SetColorPacked(0x00FF00);
    b.SetColorPacked(0x00FF00);
    a.VDrawText("AAA", 20, 30, 1, kOutline);
    b.VDrawTextShadow("AAA", 20, 30, kOutline);
    EXPECT_TRUE(outlined.Pixels() == shadowed.Pixels()) << "factor " << factor;
    EXPECT_EQ(b.GetColorPacked(), 0x00FF00u);
  }
}

TEST(VirtualDrawTest, PackedColours) {
  TSoftwareCanvas canvas(4, 4);
  TVirtualDraw draw(canvas);
  canvas.SetColor(170, 85, 0);
  EXPECT_EQ(draw.GetColorPacked(), 0xAA5500u);
  for (const uint32_t high : {0u, 1u, 0x80u, 0xFFu}) {
    const uint32_t packed = 0xAA5500u + (high << 24);
    canvas.SetColor(1, 2, 3);
    draw.SetColorPacked(packed);
    EXPECT_EQ(canvas.Color(), (TColor{170, 85, 0})) << std::hex << packed;
    EXPECT_EQ(draw.GetColorPacked(), 0xAA5500u);

    draw.SetClsColorPacked(packed ^ 0xFFFFFF);
    EXPECT_EQ(canvas.ClsColor(), (TColor{85, 170, 255})) << std::hex << packed;
    EXPECT_EQ(draw.GetClsColorPacked(), 0x55AAFFu);
  }
  // The clear colour and the drawing colour are separate.
  EXPECT_EQ(draw.GetColorPacked(), 0xAA5500u);
  canvas.Cls();
  EXPECT_EQ(Rgb(canvas, 0, 0), 0x55AAFFu);
}

TEST(VirtualDrawTest, ScaleAndRectangleUseTheFactors) {
  TSoftwareCanvas canvas(64, 64);
  TVirtualDraw draw(canvas);
  draw.SetVirtualSize(32, 16);  // factors 2 and 4
  draw.VSetScale(1.5f, 0.5f);
  EXPECT_EQ(canvas.ScaleX(), 3.0f);
  EXPECT_EQ(canvas.ScaleY(), 2.0f);
  EXPECT_DOUBLE_EQ(draw.VirtualScaleX(), 2.0);  // the factors stay

  // Back to the layer scale of the virtual size: the rectangle's size is magnified by the
  // factors and then again by the layer's scale.
  draw.VSetScale(1, 1);
  draw.VDrawRect(1, 1, 2, 1);
  EXPECT_EQ(PaintedBox(canvas), (TBox{2, 4, 2 + 2 * 2 * 2 - 1, 4 + 1 * 4 * 4 - 1}));
}

TEST(VirtualDrawTest, GlyphTableOfTheBuiltInFont) {
  TSoftwareCanvas canvas(4, 4);
  TVirtualDraw draw(canvas);
  canvas.SetFont(&WideFont());
  draw.BuildGlyphWidths(nullptr);  // selects the built-in font
  EXPECT_EQ(&canvas.Font(), &BuiltinFont());
  EXPECT_EQ(draw.GlyphHeight(), 16);
  EXPECT_EQ(draw.GlyphWidths()['a'], 8);
  EXPECT_EQ(draw.GlyphWidths()[' '], 8);
  EXPECT_EQ(draw.GlyphWidths()[10], 0);
  EXPECT_EQ(draw.GlyphWidths()[200], 0);
}

struct TWrapCase {
  std::string text;
  float width;
  std::vector<std::string> lines;
};

TEST(VirtualDrawTest, WrapTextWithEightPixelGlyphs) {
  const TWrapCase cases[] = {
      {"hello world", 50, {"hello", "world"}},
      {"hello world", 88, {"hello world"}},
      {"hello world", 87, {"hello", "world"}},
      {"a\nb", 100, {"a", "b"}},
      {"abc\n", 100, {"abc"}},
      {"\n", 100, {""}},
      {"\n\nx", 100, {"", "", "x"}},
      {"", 100, {}},
      // A run without a break character is never split, however wide.
      {"abcdefghij", 20, {"abcdefghij"}},
      {"ab abcdefghij cd", 20, {"ab", "abcdefghij", "cd"}},
      // A tab breaks like a space; the break character is on neither line.
      {"one\ttwo", 40, {"one", "two"}},
      // The text after the last break keeps going past the width until the next break.
      {"aa bb cc", 20, {"aa", "bb", "cc"}},
  };
  for (const TWrapCase& c : cases) {
    TSoftwareCanvas canvas(4, 4);
    TVirtualDraw draw(canvas);
    EXPECT_EQ(draw.WrapText(std::string_view(c.text), c.width), c.lines)
        << "'" << c.text << "' in " << c.width;
  }
}

TEST(VirtualDrawTest, WrapTextCodesAboveOneByte) {
  TSoftwareCanvas canvas(4, 4);
  TVirtualDraw draw(canvas);
  // A code above 255 measures 0 wide, and only the codes 9, 10 and 32 themselves break
  // (0x120 is not a space, 0x10A not a line feed).
  EXPECT_EQ(draw.WrapText(std::u16string_view(u"a \u0141\u0141\u0141 b"), 16),
            (std::vector<std::u16string>{u"a \u0141\u0141\u0141", u"b"}));
  EXPECT_EQ(draw.WrapText(std::u16string_view(u"ab\u0120cd\u010Aef"), 8),
            (std::vector<std::u16string>{u"ab\u0120cd\u010Aef"}));
  EXPECT_EQ(draw.WrapText(std::u16string_view(u"\uFFFF\n\uFFFF"), 8),
            (std::vector<std::u16string>{u"\uFFFF", u"\uFFFF"}));
}

TEST(VirtualDrawTest, WrapTextRebuildsTheTableWhenTheFontChanges) {
  TSoftwareCanvas canvas(4, 4);
  TVirtualDraw draw(canvas);
  EXPECT_EQ(draw.WrapText(std::string_view("ab cd"), 40), (std::vector<std::string>{"ab cd"}));
  canvas.SetFont(&WideFont());
  EXPECT_EQ(draw.WrapText(std::string_view("ab cd"), 40), (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(draw.GlyphWidths()['a'], 16);
}

TEST(VirtualDrawTest, TextBoxAlignment) {
  // "aa bb cc" in a box 20 wide wraps into three lines of 16 x 16 pixels. The box is at
  // (10, 5), 20 x 100.
  const struct {
    int horizontal, vertical;
    TBox expected;
  } cases[] = {
      {0, 0, {10, 5, 25, 52}},   {0, 2, {10, 31, 25, 78}},  // (100 - 48) / 2 = 26 below the top
      {0, 1, {10, 57, 25, 104}},                            // 52 below the top
      {0, 7, {10, 57, 25, 104}},                            // any other value acts as bottom
      {1, 0, {15, 5, 30, 52}},  // 20 - (16 - 1) = 5: ends one pixel beyond x + width
      {2, 0, {12, 5, 27, 52}},  // 5 / 2 = 2
      {9, 2, {15, 31, 30, 78}},
  };
  for (const auto& c : cases) {
    TSoftwareCanvas canvas(120, 120);
    canvas.SetFont(&SolidFont());
    TVirtualDraw draw(canvas);
    draw.VDrawTextBox("aa bb cc", 10, 5, 20, 100, static_cast<uint8_t>(c.horizontal),
                      static_cast<uint8_t>(c.vertical), 0, 0);
    EXPECT_EQ(PaintedBox(canvas), c.expected) << c.horizontal << "/" << c.vertical;
    EXPECT_EQ(draw.GlyphHeight(), 16);
  }
}

TEST(VirtualDrawTest, TextBoxLinesOfDifferentWidthsAndOutline) {
  TSoftwareCanvas canvas(120, 120);
  canvas.SetFont(&SolidFont());
  TVirtualDraw draw(canvas);
  // Right-aligned lines of 24 and 8 pixels in a 30-wide box: offsets 7 and 23, both lines
  // ending at x 30, each with its one-pixel outline.
  draw.VDrawTextBox("abc d", 0, 0, 30, 32, 1, 0, 1, kOutline);
  EXPECT_EQ(draw.WrapText(std::string_view("abc d"), 30), (std::vector<std::string>{"abc", "d"}));
  const struct {
    int x, y;
    uint32_t colour;
  } probes[] = {
      {6, 8, kOutline},   {7, 8, kText},      {30, 8, kText},     {31, 8, kOutline},
      {32, 8, kBack},     {22, 24, kOutline}, {23, 24, kText},    {30, 24, kText},
      {31, 24, kOutline}, {21, 24, kBack},    {23, 32, kOutline}, {23, 33, kBack},
  };
  for (const auto& p : probes) EXPECT_EQ(Rgb(canvas, p.x, p.y), p.colour) << p.x << "," << p.y;
}

}  // namespace
}  // namespace vantor
