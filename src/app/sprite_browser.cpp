/*
 * Runs a polling loop over one row and frame position: keys move it, Wrap brings it back into the
 * table, and DrawSprite paints it on the next pass. Pictures are read from the stream at each
 * redraw, so the stream must stay usable until the loop ends. The screen is repainted only after a
 * key has moved the position.
 */
#include "app/sprite_browser.h"

#include <memory>

#include "graphics/sheets.h"
#include "platform/draw_layer.h"
#include "platform/image.h"

namespace vantor {

namespace {

int RowCount(const TImageInfo& info) {
  return static_cast<int>(info.FImageEntries.size());
}

int FrameCount(const TImageInfo& info, int row) {
  return static_cast<int>(info.FImageEntries[static_cast<size_t>(row)].size());
}

// Draws the current row and frame: the long text and the picture for a frame with a
// picture, the short text otherwise. An info without rows leaves the screen empty.
void DrawSprite(TDrawLayer& layer, const TImageInfo& info, TStream& graphics, int row, int frame) {
  layer.Cls();
  if (row < 0 || row >= RowCount(info)) return;
  const std::string head = "Sprite: " + std::to_string(row) + ", Frame: " + std::to_string(frame);
  // This test has to precede the lookup below, whose indexing is unchecked.
  if (!info.Valid(row, frame)) {
    layer.DrawText(head, 0, 0);
    return;
  }
  const TVantorImageEntry& entry =
      info.FImageEntries[static_cast<size_t>(row)][static_cast<size_t>(frame)];
  if (entry.FWidth == 0 || entry.FHeight == 0) {
    layer.DrawText(head, 0, 0);
    return;
  }
  TImagePtr image;
  // When the read gives no pixmap, the size text is still shown, without a picture.
  if (TPixmapPtr pixmap = ReadFramePixmap(&graphics, entry.FWidth, entry.FHeight, entry.FOffset)) {
    image = ImageFromPixmap(*pixmap);
  }
  layer.DrawText(head + ", Width: " + std::to_string(entry.FWidth) +
                     ", Height: " + std::to_string(entry.FHeight),
                 0, 0);
  if (image) layer.DrawImage(*image, 0, 16, 0);
}

// Rows wrap first, then the frame wraps within the (new) row.
void Wrap(const TImageInfo& info, int& row, int& frame) {
  const int rows = RowCount(info);
  if (rows == 0) {
    row = 0;
    frame = 0;
    return;
  }
  if (row < 0) row = rows - 1;
  if (row >= rows) row = 0;
  const int frames = FrameCount(info, row);
  if (frame < 0) frame = frames - 1;
  if (frame >= frames) frame = 0;
}

}  // namespace

TSpriteStatus BrowseSprites(TWindowSystem& windows, TClock& clock, TKeyRepeat& repeat,
                            const TImageInfo& info, TStream& graphics) {
  std::unique_ptr<TWindow> window = windows.OpenWindow(kSpriteBrowserCaption, kSpriteBrowserWidth,
                                                       kSpriteBrowserHeight, kSpriteBrowserHz);
  if (!window) return TSpriteStatus::NoWindow;
  TDrawLayer& layer = window->Layer();
  TKeyboard& keys = window->Keyboard();
  layer.SetScale(1.0f, 1.0f);

  int row = 0;
  int frame = 0;
  bool redraw = true;
  for (;;) {
    if (redraw) {
      DrawSprite(layer, info, graphics, row, frame);
      layer.Flip();
      redraw = false;
    } else {
      // Sleeps only on passes that drew nothing, so an idle window polls about 20 times a second
      // and a key press is drawn without this delay.
      clock.Sleep(50);
    }
    if (repeat.KeyHitRepeat(keys, kKeyLeft, 4, 1)) {
      --frame;
      redraw = true;
    }
    if (repeat.KeyHitRepeat(keys, kKeyRight, 4, 1)) {
      ++frame;
      redraw = true;
    }
    if (repeat.KeyHitRepeat(keys, kKeyUp, 4, 1)) {
      --row;
      redraw = true;
    }
    if (repeat.KeyHitRepeat(keys, kKeyDown, 4, 1)) {
      ++row;
      redraw = true;
    }
    // Runs after all four keys, so Left and Right in the same pass cancel out and DrawSprite gets
    // the wrapped position.
    Wrap(info, row, frame);
    if (keys.CloseRequested()) break;
    if (keys.KeyHit(kKeyEscape) > 0) break;
  }
  return TSpriteStatus::Done;
}

}  // namespace vantor
