// The export of every frame of a frame data file (ACTORS.MNI, PLAYERS.MNI) and its actor info
// as a PNG file, and what it shares with the sprite browser of the application.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/load_issue.h"
#include "platform/file_replace.h"
#include "platform/stream.h"

namespace vantor {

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
  TLoadIssues issues;        // the actor info's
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
// tiny info file could otherwise name gigabytes of them). The result's issues are the info
// reader's.
TSpriteExportResult ExportSprites(const std::string& graphicsPath, const std::string& infoPath,
                                  const std::string& outDir,
                                  const TWriteCalls& calls = SystemWriteCalls());
TSpriteExportResult ExportSprites(TStream& graphics, const std::string& infoPath,
                                  const std::string& outDir,
                                  const TWriteCalls& calls = SystemWriteCalls());

}  // namespace vantor
