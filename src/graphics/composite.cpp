#include "graphics/composite.h"

#include <algorithm>
#include <utility>

#include "draw/virtual_draw.h"
#include "graphics/frame_image.h"
#include "graphics/sheets.h"
#include "platform/pixmap.h"

namespace vantor {

namespace {

// The canvas is cleared to this colour before every composition; afterwards exactly the
// pixels of this colour become transparent. No palette colour and no tinted glyph equals it.
constexpr uint8_t kKeyR = 1;
constexpr uint8_t kKeyG = 2;
constexpr uint8_t kKeyB = 3;

constexpr uint32_t kGlyphPanelTint = 0xAA5500;
constexpr uint32_t kWhite = 0xFFFFFF;

// Rows and columns of the frames the composites are made of.
constexpr int32_t kBaseARow = 29;
constexpr int32_t kBaseBRow = 0;
constexpr int32_t kPanelRow = 125;
constexpr int32_t kColumnRow = 192;
constexpr int32_t kBlockRow = 79;

constexpr int kPanelWidth = 16;
constexpr int kPanelHeight = 32;
constexpr int kColumnWidth = 40;
constexpr int kColumnSegmentX = 16;
constexpr int kBlockWidth = 24;
constexpr int kBlockHeight = 16;

constexpr int32_t kPanelFirstGlyph = 43;
constexpr int32_t kBlockFirstGlyph = 27;

// A first canvas large enough for every composite of a normal game.
constexpr int kInitialCanvasWidth = 64;
constexpr int kInitialCanvasHeight = 256;

}  // namespace

struct TComposer::TCache {
  std::unique_ptr<TSoftwareCanvas> canvas;
  TImagePtr baseA;  // frame (29, 0), anchor 7
  TImagePtr baseB;  // frame (0, 0), anchor 7
  TImagePtr panel;  // frames (125, 0) and (125, 1) stacked, 16 x 32
};

TComposer::TComposer(const TImage* font) : font_(font), cache_(std::make_unique<TCache>()) {}
TComposer::~TComposer() = default;

namespace {

// The composer's canvas, grown to hold at least w x h pixels (never beyond the pixmap
// limit), cleared to the key colour, drawing in white at scale 1. Null when w x h itself is
// not an allowed picture.
TSoftwareCanvas* KeyCanvas(TComposer& composer, int w, int h) {
  if (w <= 0 || h <= 0 || !PixmapSizeAllowed(w, h)) return nullptr;
  auto& canvas = composer.Cache().canvas;
  if (!canvas || canvas->Width() < w || canvas->Height() < h) {
    int cw = std::max(w, canvas ? canvas->Width() : kInitialCanvasWidth);
    int ch = std::max(h, canvas ? canvas->Height() : kInitialCanvasHeight);
    if (!PixmapSizeAllowed(cw, ch)) {
      cw = w;
      ch = h;
    }
    canvas = std::make_unique<TSoftwareCanvas>(cw, ch);
  }
  canvas->SetScale(1.0f, 1.0f);
  canvas->SetColor(255, 255, 255);
  canvas->SetClsColor(kKeyR, kKeyG, kKeyB);
  canvas->Cls();
  return canvas.get();
}

// Draws frame `frame` of `image` with its top-left corner at (x, y), whatever its handle.
void DrawAt(TSoftwareCanvas& canvas, const TImage& image, int x, int y, int frame) {
  canvas.DrawImage(image, static_cast<float>(x + image.HandleX()),
                   static_cast<float>(y + image.HandleY()), frame);
}

// The canvas rectangle (0, 0, w, h) with the key colour made transparent.
TPixmapPtr TakeBack(TSoftwareCanvas& canvas, int w, int h) {
  TPixmapPtr grabbed = canvas.Grab(0, 0, w, h);
  if (!grabbed) return nullptr;
  return MaskPixmap(*grabbed, kKeyR, kKeyG, kKeyB);
}

TImagePtr ImageWithHandle(const TPixmap* pixmap, int hx, int hy) {
  if (!pixmap) return nullptr;
  TImagePtr image = ImageFromPixmap(*pixmap);
  if (image) image->SetHandle(hx, hy);
  return image;
}

bool HasFrame(const TImage* image, int64_t frame) {
  return image && frame >= 0 && frame < image->FrameCount();
}

// Where an 8 x 8 glyph goes in a w x h picture for keypad position 1 to 9 (1 bottom-left,
// 5 middle, 9 top-right). The positions are in pixels and centre the glyph exactly, so they
// need not fall on a cell corner. False for any other position.
bool GlyphSpot(int w, int h, int32_t position, int& x, int& y) {
  if (position < 1 || position > 9) return false;
  const int across[] = {0, (w - 8) / 2, w - 8};  // left, centre, right
  const int down[] = {h - 8, (h - 8) / 2, 0};    // bottom, middle, top
  x = across[(position - 1) % 3];
  y = down[(position - 1) / 3];
  return true;
}

}  // namespace

TImagePtr ComposeCentred(TComposer& composer, const TImageInfo* info, TStream* stream, int32_t row,
                         int32_t column, TCentredBase base) {
  if (!info || !stream) return nullptr;
  TImagePtr& cached = base == TCentredBase::A ? composer.Cache().baseA : composer.Cache().baseB;
  if (!cached) {
    cached = GetFrameImage(info, stream, base == TCentredBase::A ? kBaseARow : kBaseBRow, 0, 7, 0);
  }
  TImagePtr overlay = GetFrameImage(info, stream, row, column, 7, 0);
  if (!overlay || !cached) return nullptr;
  const int wb = cached->Width();
  const int hb = cached->Height();
  TSoftwareCanvas* canvas = KeyCanvas(composer, wb, hb);
  if (!canvas) return nullptr;
  DrawAt(*canvas, *cached, 0, 0, 0);
  // An overlay larger than the base gets a negative offset and is cut to the base.
  DrawAt(*canvas, *overlay, (wb - overlay->Width()) / 2, (hb - overlay->Height()) / 2, 0);
  TPixmapPtr result = TakeBack(*canvas, wb, hb);
  return ImageWithHandle(result.get(), 0, hb - 8);
}

TImagePtr ComposeGlyphPanel(TComposer& composer, const TImageInfo* info, TStream* stream,
                            int32_t index) {
  if (!info || !stream) return nullptr;
  TImagePtr& panel = composer.Cache().panel;
  if (!panel) {
    TImagePtr top = GetFrameImage(info, stream, kPanelRow, 0, 7, 0);
    TImagePtr bottom = GetFrameImage(info, stream, kPanelRow, 1, 7, 0);
    // Without both halves there is no panel; the next call tries again.
    if (!top || !bottom) return nullptr;
    TSoftwareCanvas* canvas = KeyCanvas(composer, kPanelWidth, kPanelHeight);
    if (!canvas) return nullptr;
    DrawAt(*canvas, *top, 0, 0, 0);
    DrawAt(*canvas, *bottom, 0, 8, 0);
    TPixmapPtr built = TakeBack(*canvas, kPanelWidth, kPanelHeight);
    panel = ImageWithHandle(built.get(), 0, 0);
  }
  const TImage* font = composer.Font();
  const int64_t glyph = int64_t{kPanelFirstGlyph} + index;
  if (!panel || !HasFrame(font, glyph)) return nullptr;
  const int w = panel->Width();
  const int h = panel->Height();
  TSoftwareCanvas* canvas = KeyCanvas(composer, w, h);
  if (!canvas) return nullptr;
  DrawAt(*canvas, *panel, 0, 0, 0);
  TVirtualDraw draw(*canvas);
  draw.SetColorPacked(kGlyphPanelTint);
  DrawAt(*canvas, *font, 4, 4, static_cast<int>(glyph));
  draw.SetColorPacked(kWhite);
  TPixmapPtr result = TakeBack(*canvas, w, h);
  return ImageWithHandle(result.get(), 0, h - 8);
}

TImagePtr ComposeColumn(TComposer&, const TImageInfo* info, TStream* stream, int32_t size) {
  if (!info || !stream) return nullptr;
  TPixmapPtr top = GetFramePixmap(info, stream, kColumnRow, 0);
  TPixmapPtr segment = GetFramePixmap(info, stream, kColumnRow, 1);
  if (!top || !segment) return nullptr;
  // The height in cells: the top piece's cell and a segment in every cell below it.
  const int64_t cells = int64_t{size} * 6 + 14;
  if (cells < 1 || !PixmapSizeAllowed(kColumnWidth, cells * 8)) return nullptr;
  const int k = static_cast<int>(cells);
  TPixmapPtr column = CreatePixmap(kColumnWidth, k * 8);
  if (!column) return nullptr;
  // Each paste replaces all four channels, so a later segment covers what lies beneath it.
  PastePixmap(*column, *top, 0, 0);
  for (int i = 1; i < k; ++i) PastePixmap(*column, *segment, kColumnSegmentX, i * 8);
  return ImageWithHandle(column.get(), kColumnSegmentX, (k - 1) * 8);
}

TImagePtr ComposeGlyphBlock(TComposer& composer, const TImageInfo* info, TStream* stream,
                            int32_t index) {
  if (!info || !stream) return nullptr;
  TPixmapPtr base = GetFramePixmap(info, stream, kBlockRow, 0);
  const TImage* font = composer.Font();
  const int64_t glyph = int64_t{kBlockFirstGlyph} + index;
  if (!base || !HasFrame(font, glyph)) return nullptr;
  TPixmapPtr block = CreatePixmap(kBlockWidth, kBlockHeight);
  if (!block) return nullptr;
  PastePixmap(*block, *base, 0, 0);
  // The glyph replaces its whole 8 x 8 block, so its transparent pixels cut holes.
  PastePixmap(*block, font->Frame(static_cast<int>(glyph)), 8, 8);
  return ImageWithHandle(block.get(), 8, 8);
}

void StampGlyph(TComposer& composer, TImage* image, int32_t glyph, int32_t position) {
  const TImage* font = composer.Font();
  if (!image || image->FrameCount() < 1 || !HasFrame(font, glyph)) return;
  const int w = image->Width();
  const int h = image->Height();
  TSoftwareCanvas* canvas = KeyCanvas(composer, w, h);
  if (!canvas) return;
  DrawAt(*canvas, *image, 0, 0, 0);
  int x = 0;
  int y = 0;
  if (GlyphSpot(w, h, position, x, y)) DrawAt(*canvas, *font, x, y, glyph);
  TPixmapPtr stamped = TakeBack(*canvas, w, h);
  if (stamped) PastePixmap(image->LockFrame(0), *stamped, 0, 0);
}

}  // namespace vantor
