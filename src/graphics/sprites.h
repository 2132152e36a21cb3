// Two diagnostic facilities over a frame data file (ACTORS.MNI, PLAYERS.MNI) and its actor
// info: a browser that steps through every frame of every row in a window, and an export of
// every frame as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/input.h"
#include "platform/key_repeat.h"
#include "platform/stream.h"
#include "platform/window.h"

namespace vantor {

// The browser's window caption: the application's title.
inline constexpr const char* kSpriteBrowserCaption = "VANTOR Level Viewer v1.1";
inline constexpr int kSpriteBrowserWidth = 640;
inline constexpr int kSpriteBrowserHeight = 480;
inline constexpr int kSpriteBrowserHz = 60;

enum class TSpriteStatus {
  Done,                // the work ran to its end
  InfoUnreadable,      // the actor info could not be read
  GraphicsUnreadable,  // the frame data file could not be opened
  NoWindow,            // the browser's window could not be opened
};

// "Pix_<row>_<frame>.png".
std::string SpriteFileName(int row, int frame);

struct TSpriteExportResult {
  TSpriteStatus status = TSpriteStatus::Done;
  std::vector<std::string> written;     // paths of the files written, in the order written
  std::vector<std::string> unreadable;  // names of frames whose picture could not be read
  std::vector<std::string> unwritten;   // paths of files that could not be created
  // The file whose writing failed on the disk itself (full, read-only, ...), which ended the
  // export, and the errno; empty when none did. No half-written file is left.
  std::string stoppedAt = {};
  int stopError = 0;
  int64_t skipped = 0;       // frames left out beyond the export's budget
  std::string firstSkipped;  // the name of the first of them
};

// The pixel memory one export decodes at most: 16 MiB plus four times the pictures a
// graphics file of `graphicsSize` bytes holds (a 40-byte cell is 8 x 8 pixels of 4 bytes).
// Every frame counts its pixels and 1 KiB for its file or its failed read, so the lists of
// the result stay short too.
int64_t SpriteExportBudget(int64_t graphicsSize);

// Writes every frame with a picture of the info at `infoPath` as outDir/Pix_<row>_<frame>.png
// (RGBA, transparent pixels alpha 0; "" for outDir writes into the working directory).
// Frames of width or height 0, and frames whose picture cannot be read, are skipped; a file
// that cannot be created (something in the way) is left out and the export goes on, but a
// failure of the disk itself stops it. Every file replaces the old one whole, through `calls`.
// Frames past the budget are left out too (frames past the end of the data decode as zeros, so a
// tiny info file could otherwise name gigabytes of them). `notify` receives the info reader's own
// messages only.
TSpriteExportResult ExportSprites(const std::string& graphicsPath, const std::string& infoPath,
                                  const std::string& outDir, TNotifier& notify,
                                  const TWriteCalls& calls = SystemWriteCalls());
TSpriteExportResult ExportSprites(TStream& graphics, const std::string& infoPath,
                                  const std::string& outDir, TNotifier& notify,
                                  const TWriteCalls& calls = SystemWriteCalls());

// Opens a 640 x 480 window at 60 Hz and shows one frame at a time with its row ("sprite"),
// frame number and size; the arrow keys step through frames (Left, Right) and rows (Up,
// Down), wrapping at both ends. Returns when the window's close is requested or Escape is
// hit. Nothing is shown when the info or the graphics cannot be read.
TSpriteStatus BrowseSprites(TWindowSystem& windows, TClock& clock, TKeyRepeat& repeat,
                            const std::string& graphicsPath, const std::string& infoPath,
                            TNotifier& notify);
TSpriteStatus BrowseSprites(TWindowSystem& windows, TClock& clock, TKeyRepeat& repeat,
                            TStream& graphics, const std::string& infoPath, TNotifier& notify);

}  // namespace vantor
