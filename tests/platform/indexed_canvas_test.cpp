// The indexed canvas draws what the RGBA canvas draws: every script below runs on both, and
// the indices looked up in the palette are the RGBA canvas's pixels.
#include "platform/indexed_canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vantor {
namespace {

// An image of `frames` frames of w x h: opaque texels of a few colours, with every fourth
// texel transparent (alpha below 128) over a colour of its own, and alpha 128 drawn.
TImagePtr Picture(int w, int h, int frames = 1) {
  std::vector<TPixmapPtr> pixmaps;
  for (int f = 0; f < frames; ++f) {
    auto p = CreatePixmap(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Alpha repeats every 4 steps of k and red every 5, so the pattern repeats after 20.
        // Adding f shifts it by one texel per frame, so neighbouring frames differ: k = 4 gives
        // alpha 127 and red 160, k = 5 gives alpha 128 and red 0.
        const int k = x + y + f;
        const uint8_t alpha = k % 4 == 0 ? 127 : k % 4 == 1 ? 128 : 255;
        p->WritePixel(x, y, Argb(alpha, static_cast<uint8_t>(40 * (k % 5)), 9, 200));
      }
    }
    pixmaps.push_back(std::move(p));
  }
  return std::make_unique<TImage>(std::move(pixmaps));
}

using TScript = std::function<void(TDrawLayer&)>;

TEST(IndexedCanvas, EveryDrawGivesTheRgbaCanvasPixels) {
  const TImagePtr image = Picture(5, 4, 3);
  // A handle other than zero takes part in each script that draws this shared image.
  image->SetHandle(2, 1);
  struct TCase {
    const char* name;
    int w, h;
    TScript script;
  };
  const TCase cases[] = {
      {"scale 1 at whole positions, clipped at every edge", 12, 9,
       [&](TDrawLayer& c) {
         for (const auto& [x, y] :
              std::vector<std::pair<float, float>>{{0, 0}, {11, 8}, {6, 4}, {-1, 7}, {12, 1}}) {
           c.DrawImage(*image, x, y, 1);
         }
       }},
      {"fractional positions", 10, 8,
       [&](TDrawLayer& c) {
         c.DrawImage(*image, 1.5f, 1.6f, 0);
         c.DrawImage(*image, 6.49f, 4.5f, 2);
       }},
      {"magnified and shrunk", 40, 30,
       [&](TDrawLayer& c) {
         c.SetScale(3, 2);
         c.DrawImage(*image, 7, 5, 0);
         c.SetScale(0.5f, 0.25f);
         c.DrawImage(*image, 30.5f, 20, 1);
         c.SetScale(0.125f, 0.125f);
         c.DrawImage(*image, 2, 25, 2);
       }},
      {"tinted", 10, 8,
       [&](TDrawLayer& c) {
         c.SetColor(255, 128, 0);
         c.DrawImage(*image, 4, 3, 0);
         c.SetScale(2, 2);
         c.DrawImage(*image, 6, 4, 1);
       }},
      {"text, rectangles and a second clear", 90, 40,
       [&](TDrawLayer& c) {
         c.SetColor(1, 2, 3);
         c.DrawRect(5, 5, 50, 20);
         c.SetClsColor(0, 80, 0);
         c.Cls();
         c.DrawImage(*image, 3, 3, 0);
         c.SetColor(250, 250, 10);
         c.DrawText("Ag 7", 2.5f, 1);
         c.SetScale(2, 1.5f);
         c.DrawText("x", 30, 10);
         c.SetColor(9, 9, 9);
         c.DrawRect(40.5f, 2, 3.25f, 100);
       }},
      {"a sheet of a thousand tiles, drawn here and there in it, some twice", 64, 16,
       [&](TDrawLayer& c) {
         // Built inside the script, so each of the two canvases gets a sheet of its own.
         const TImagePtr sheet = Picture(8, 8, 1000);
         // The frames are both ends of the sheet and the neighbours of 512, out of order. Each
         // lands in an 8 x 8 cell of the canvas: 999 goes to (56, 8), while 0 and 512 both go to
         // (0, 0), so the later draw covers the earlier.
         for (const int f : {999, 0, 511, 512, 513, 1, 998, 0, 512}) {
           c.DrawImage(*sheet, static_cast<float>(f % 8 * 8), static_cast<float>(f % 2 * 8), f);
         }
       }},
      {"frames larger than a block of texels", 300, 200,
       [&](TDrawLayer& c) {
         const TImagePtr large = Picture(260, 150, 3);
         c.DrawImage(*large, 0, 0, 2);
         c.DrawImage(*large, 30, 40, 0);
         c.DrawImage(*large, 20, 10, 2);
       }},
      {"a picture changed after its first draw", 8, 6,
       [&](TDrawLayer& c) {
         // The picture must be made anew for each canvas. A shared one would already carry the
         // changed texel when the second canvas makes its first draw.
         const TImagePtr changed = Picture(5, 4);
         c.DrawImage(*changed, 2, 1, 0);
         // Texel (0, 0) had alpha 127 and was skipped; now it is opaque. Indices kept from the
         // first draw would leave it out of the second.
         changed->LockFrame(0).WritePixel(0, 0, Argb(255, 1, 1, 1));
         c.DrawImage(*changed, 5, 3, 0);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh canvases for each case, because scale, colours and palette entries set by one script
    // would otherwise leak into the next.
    TSoftwareCanvas rgba(c.w, c.h);
    TIndexedCanvas indexed(c.w, c.h);
    for (TDrawLayer* layer :
         {static_cast<TDrawLayer*>(&rgba), static_cast<TDrawLayer*>(&indexed)}) {
      layer->SetClsColor(10, 20, 30);
      layer->Cls();
      c.script(*layer);
    }
    // Checked before the pixels, since an overflowed canvas stops drawing and the comparison would
    // say little.
    ASSERT_FALSE(indexed.Overflowed());
    const TPixmapPtr shown = indexed.ToPixmap();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(*shown == rgba.Pixels());
    // On the smallest canvas, 8 x 6, this window covers rows 2 to 5 and so ends exactly at the
    // bottom edge.
    const TPixmapPtr part = indexed.Grab(1, 2, 3, 4);
    ASSERT_TRUE(part);
    EXPECT_TRUE(*part == *PixmapWindow(rgba.Pixels(), 1, 2, 3, 4));
    // Starting at column 1 with the full width reaches one column past the right edge, which gives
    // no picture.
    EXPECT_FALSE(indexed.Grab(1, 2, c.w, 4));
  }
}

TEST(IndexedCanvas, ColoursEnterThePaletteOnlyWhenDrawn) {
  TIndexedCanvas c(4, 4);
  c.SetClsColor(7, 7, 7);
  c.Cls();
  c.SetColor(200, 0, 0);
  c.DrawRect(10, 10, 5, 5);                     // outside: nothing drawn
  c.DrawText(" ", 0, 0);                        // no pixel of the font
  ASSERT_EQ(c.Palette().Colours().size(), 2u);  // black, the first clear, and the clear colour
  c.DrawRect(1, 1, 1, 1);
  EXPECT_EQ(c.Palette().Colours().size(), 3u);
  // Indices follow the order of entry: black is 0, the clear colour 1 and the red of the rectangle
  // 2.
  EXPECT_EQ(c.Row(1)[1], 2);
  EXPECT_EQ(c.Row(0)[0], 1);
}

TEST(IndexedCanvas, A257thColourOverflowsAndStopsDrawing) {
  TPixmap many(16, 16);
  for (int y = 0; y < 16; ++y) {
    // 16 x 16 combinations of red and green give 256 different colours. Blue is 1 in all of them,
    // so none equals the black already in the palette, and together they make 257.
    for (int x = 0; x < 16; ++x) many.WritePixel(x, y, Argb(255, x, y, 1));
  }
  const TImagePtr image = ImageFromPixmap(many);
  TIndexedCanvas c(16, 16);  // the clear colour, black, is the 1st
  c.DrawImage(*image, 0, 0, 0);
  ASSERT_TRUE(c.Overflowed());
  // Colours already there are found; nothing more is drawn.
  c.SetColor(0, 0, 0);
  c.DrawRect(0, 0, 16, 16);
  EXPECT_TRUE(c.Overflowed());
  // The colour that did not fit is not added, so the palette stays at its limit.
  EXPECT_EQ(c.Palette().Colours().size(), TPngPalette::kMaxColours);
}

}  // namespace
}  // namespace vantor
