/*
 * Writes the frames of an actor info as PNG files and records the outcome in a
 * TSpriteExportResult. Both public functions load the info, one of them also opens the graphics,
 * and then Export walks the rows and their frames in order. A frame with a picture is charged to a
 * budget before it is decoded, so a small info file cannot demand endless memory or files.
 */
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

TSpriteExportResult Failed(TSpriteStatus status, TLoadIssues issues) {
  TSpriteExportResult result;
  result.status = status;
  result.issues = std::move(issues);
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
      // An empty frame is neither charged nor listed in the result.
      if (entry.FWidth == 0 || entry.FHeight == 0) continue;
      const std::string name = SpriteFileName(r, f);
      const int64_t cost =
          int64_t{entry.FWidth} * entry.FHeight * kCellPixelBytes + kSpriteFileCost;
      // Only this frame is passed over; a later, smaller one may still fit in what is left. A
      // frame of 4 x 4 cells costs 16 * 256 + 1024 = 5120 bytes.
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
      // Without this test an empty outDir would give a path in the root directory.
      if (!path.empty()) path += '/';
      path += name;
      if (SavePng(*pixmap, path, options, calls)) {
        result.written.push_back(path);
      } else if (IsDiskFailure(errno)) {
        // Every later file would fail the same way.
        result.stoppedAt = path;
        result.stopError = errno;
        // The status is still Done here; stoppedAt and stopError are what tell the caller of the
        // failure.
        return result;
      } else {
        result.unwritten.push_back(path);
      }
    }
  }
  return result;
}

}  // namespace

int64_t SpriteExportBudget(int64_t graphicsSize) {
  constexpr int64_t kFloor = int64_t{16} * 1024 * 1024;
  const int64_t cells = std::max<int64_t>(graphicsSize, 0) / 40;
  // Far beyond any file the budget could matter for; no overflow below this.
  if (cells > (int64_t{1} << 40)) return INT64_MAX;
  // A file of 40000 bytes holds 1000 cells, so the budget is 16777216 + 4 * 1000 * 256 = 17801216
  // bytes. A negative size leaves just the floor.
  return kFloor + 4 * cells * kCellPixelBytes;
}

std::string SpriteFileName(int row, int frame) {
  return "Pix_" + std::to_string(row) + "_" + std::to_string(frame) + ".png";
}

TSpriteExportResult ExportSprites(TStream& graphics, const std::string& infoPath,
                                  const std::string& outDir, const TWriteCalls& calls) {
  TLoaded<TImageInfo> info = LoadImageInfo(infoPath);
  if (!info.value) return Failed(TSpriteStatus::InfoUnreadable, std::move(info.issues));
  TSpriteExportResult result = Export(*info.value, graphics, outDir, calls);
  // Export starts from an empty result, so the reader's issues are added afterwards, even though
  // the info did load.
  result.issues = std::move(info.issues);
  return result;
}

TSpriteExportResult ExportSprites(const std::string& graphicsPath, const std::string& infoPath,
                                  const std::string& outDir, const TWriteCalls& calls) {
  // The info is read first: when neither file can be read, the status is InfoUnreadable and the
  // graphics are not opened.
  TLoaded<TImageInfo> info = LoadImageInfo(infoPath);
  if (!info.value) return Failed(TSpriteStatus::InfoUnreadable, std::move(info.issues));
  TStreamPtr graphics = OpenGamePath(graphicsPath);
  if (!graphics) return Failed(TSpriteStatus::GraphicsUnreadable, std::move(info.issues));
  TSpriteExportResult result = Export(*info.value, *graphics, outDir, calls);
  result.issues = std::move(info.issues);
  return result;
}

}  // namespace vantor
