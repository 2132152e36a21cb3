#include "graphics/sprites.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>

#include "formats/actor_info.h"
#include "formats/game_folder.h"
#include "graphics/sheets.h"
#include "platform/image.h"
#include "platform/png.h"

namespace vantor {

namespace {

TSpriteExportResult Failed(TSpriteStatus status) {
  TSpriteExportResult result;
  result.status = status;
  return result;
}

int RowCount(const TImageInfo& info) {
  return static_cast<int>(info.FImageEntries.size());
}

int FrameCount(const TImageInfo& info, int row) {
  return static_cast<int>(info.FImageEntries[static_cast<size_t>(row)].size());
}

// What one exported frame costs of the budget: its pixels and its file.
constexpr int64_t kSpriteFileCost = 1024;
constexpr int64_t kCellPixelBytes = 8 * 8 * 4;

TSpriteExportResult Export(const TImageInfo& info, TStream& graphics, const std::string& outDir,
                           const TWriteCalls& calls) {
  TSpriteExportResult result;
  const TPngOptions options{.compressionLevel = 5};
  int64_t left = SpriteExportBudget(graphics.Size());
  for (int r = 0; r < RowCount(info); ++r) {
    for (int f = 0; f < FrameCount(info, r); ++f) {
      const TVantorImageEntry& entry =
          info.FImageEntries[static_cast<size_t>(r)][static_cast<size_t>(f)];
      if (entry.FWidth == 0 || entry.FHeight == 0) continue;
      const std::string name = SpriteFileName(r, f);
      const int64_t cost =
          int64_t{entry.FWidth} * entry.FHeight * kCellPixelBytes + kSpriteFileCost;
      if (cost > left) {
        if (result.skipped++ == 0) result.firstSkipped = name;
        continue;
      }
      left -= cost;
      TPixmapPtr pixmap = ReadFramePixmap(&graphics, entry.FWidth, entry.FHeight, entry.FOffset);
      if (!pixmap) {
        // Nothing was decoded: only the file's share stays charged.
        left += cost - kSpriteFileCost;
        result.unreadable.push_back(name);
        continue;
      }
      std::string path = outDir;
      if (!path.empty()) path += '/';
      path += name;
      if (SavePng(*pixmap, path, options, calls)) {
        result.written.push_back(path);
      } else if (IsDiskFailure(errno)) {
        // Every later file would fail the same way.
        result.stoppedAt = path;
        result.stopError = errno;
        return result;
      } else {
        result.unwritten.push_back(path);
      }
    }
  }
  return result;
}

// Draws the current row and frame: the long text and the picture for a frame with a
// picture, the short text otherwise. An info without rows leaves the screen empty.
void DrawSprite(TDrawLayer& layer, const TImageInfo& info, TStream& graphics, int row, int frame) {
  layer.Cls();
  if (row < 0 || row >= RowCount(info)) return;
  const std::string head = "Sprite: " + std::to_string(row) + ", Frame: " + std::to_string(frame);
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

TSpriteStatus Browse(TWindowSystem& windows, TClock& clock, TKeyRepeat& repeat,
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
    Wrap(info, row, frame);
    if (keys.CloseRequested()) break;
    if (keys.KeyHit(kKeyEscape) > 0) break;
  }
  return TSpriteStatus::Done;
}

}  // namespace

int64_t SpriteExportBudget(int64_t graphicsSize) {
  constexpr int64_t kFloor = int64_t{16} * 1024 * 1024;
  const int64_t cells = std::max<int64_t>(graphicsSize, 0) / 40;
  // Far beyond any file the budget could matter for; no overflow below this.
  if (cells > (int64_t{1} << 40)) return INT64_MAX;
  return kFloor + 4 * cells * kCellPixelBytes;
}

std::string SpriteFileName(int row, int frame) {
  return "Pix_" + std::to_string(row) + "_" + std::to_string(frame) + ".png";
}

TSpriteExportResult ExportSprites(TStream& graphics, const std::string& infoPath,
                                  const std::string& outDir, TNotifier& notify,
                                  const TWriteCalls& calls) {
  std::unique_ptr<TImageInfo> info = LoadImageInfo(infoPath, notify);
  if (!info) return Failed(TSpriteStatus::InfoUnreadable);
  return Export(*info, graphics, outDir, calls);
}

TSpriteExportResult ExportSprites(const std::string& graphicsPath, const std::string& infoPath,
                                  const std::string& outDir, TNotifier& notify,
                                  const TWriteCalls& calls) {
  std::unique_ptr<TImageInfo> info = LoadImageInfo(infoPath, notify);
  if (!info) return Failed(TSpriteStatus::InfoUnreadable);
  TStreamPtr graphics = OpenGamePath(graphicsPath);
  if (!graphics) return Failed(TSpriteStatus::GraphicsUnreadable);
  return Export(*info, *graphics, outDir, calls);
}

TSpriteStatus BrowseSprites(TWindowSystem& windows, TClock& clock, TKeyRepeat& repeat,
                            TStream& graphics, const std::string& infoPath, TNotifier& notify) {
  std::unique_ptr<TImageInfo> info = LoadImageInfo(infoPath, notify);
  if (!info) return TSpriteStatus::InfoUnreadable;
  return Browse(windows, clock, repeat, *info, graphics);
}

TSpriteStatus BrowseSprites(TWindowSystem& windows, TClock& clock, TKeyRepeat& repeat,
                            const std::string& graphicsPath, const std::string& infoPath,
                            TNotifier& notify) {
  std::unique_ptr<TImageInfo> info = LoadImageInfo(infoPath, notify);
  if (!info) return TSpriteStatus::InfoUnreadable;
  TStreamPtr graphics = OpenGamePath(graphicsPath);
  if (!graphics) return TSpriteStatus::GraphicsUnreadable;
  return Browse(windows, clock, repeat, *info, *graphics);
}

}  // namespace vantor
