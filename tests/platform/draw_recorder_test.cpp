/*
 * Checks that a recorder built over a software canvas takes on that canvas's size, scale, colours
 * and font, and turns a run of draw calls into two lists, the images and the fonts those calls
 * use. Nothing may reach the canvas itself, so its flip count must still be 0 at the end.
 */
#include "platform/draw_recorder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/draw_layer.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/pixmap.h"

namespace vantor {
namespace {

// Cuts the frames from a strip one frame wide and `count` frames tall, so valid frame numbers run
// from 0 to count - 1.
TImagePtr Frames(int count) {
  TPixmap strip(4, 4 * count);
  return LoadImageFrames(strip, 4, 4, 0, count);
}

TEST(DrawRecorder, NotesEachImageAndFontOnceInTheOrderFirstDrawnAndDrawsNothing) {
  TSoftwareCanvas canvas(32, 24);
  canvas.SetScale(2, 3);
  canvas.SetColor(1, 2, 3);
  canvas.SetClsColor(4, 5, 6);
  const std::array<uint8_t, TFont::kGlyphCount> widths{};
  const std::vector<uint8_t> rows(TFont::kGlyphCount * 5, 0);
  const TFont small(5, widths, rows.data());
  canvas.SetFont(&small);

  TDrawRecorder recorder(canvas);
  EXPECT_EQ(recorder.Width(), 32);
  EXPECT_EQ(recorder.Height(), 24);
  EXPECT_EQ(recorder.ScaleX(), 2);
  EXPECT_EQ(recorder.ScaleY(), 3);
  EXPECT_EQ(recorder.Color(), (TColor{1, 2, 3}));
  EXPECT_EQ(recorder.ClsColor(), (TColor{4, 5, 6}));
  EXPECT_EQ(&recorder.Font(), &small);

  const TImagePtr a = Frames(3), b = Frames(1), c = Frames(2);
  recorder.Cls();
  recorder.DrawImage(*b, 0, 0, 0);
  recorder.DrawImage(*a, 5, 5, 2);
  recorder.DrawImage(*b, 9, 9, 0);
  recorder.DrawImage(*c, 0, 0, 2);   // no such frame: nothing is drawn from c
  recorder.DrawImage(*c, 0, 0, -1);  // nor here
  recorder.DrawText("", 0, 0);       // no text: no font needed
  recorder.DrawText("x", 0, 0);
  recorder.SetFont(nullptr);
  recorder.DrawText("y", 0, 0);
  recorder.SetFont(&small);
  recorder.DrawText("z", 0, 0);
  recorder.DrawRect(0, 0, 4, 4);
  recorder.Flip();
  EXPECT_EQ(recorder.Images(), (std::vector<const TImage*>{b.get(), a.get()}));
  // Without a font set, text falls back on the built-in one, so "y" adds it to the list; "z" goes
  // back to `small`, which is already there.
  EXPECT_EQ(recorder.Fonts(), (std::vector<const TFont*>{&small, &BuiltinFont()}));
  EXPECT_EQ(recorder.Grab(0, 0, 1, 1), nullptr);
  EXPECT_EQ(canvas.Flips(), 0);
}

}  // namespace
}  // namespace vantor
