// A frame data file and its actor info with pictures that show every misplaced pixel, for
// the tests of the sprite export and the sprite browser.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/actor_info.h"
#include "graphics/frame_fixture.h"
#include "graphics/planar.h"
#include "platform/pixmap.h"
#include "platform/stream.h"
#include "support/temp_folder.h"

namespace vantor::fixtures {

// A frame picture of w x h cells: palette colours that change from pixel to pixel (so a
// misplaced cell shows) and a transparent diagonal band (so lost alpha shows).
inline TPixmap FramePicture(int widthInCells, int heightInCells, int seed) {
  TPixmap pixmap(widthInCells * 8, heightInCells * 8);
  const TPalette& palette = DefaultPalette();
  for (int y = 0; y < pixmap.Height(); ++y) {
    for (int x = 0; x < pixmap.Width(); ++x) {
      if ((x + y + seed) % 7 == 0) {
        pixmap.WritePixel(x, y, 0);
      } else {
        pixmap.WritePixel(x, y, palette[static_cast<size_t>((x / 3 + y * 5 + seed) % 16)]);
      }
    }
  }
  return pixmap;
}

// A frame of the fixture: size in cells; a size of 0 has no picture; `outside` places the
// frame's offset past the end of the graphics file.
struct TFramePlan {
  int width = 1;
  int height = 1;
  bool outside = false;
};

// A frame data file and its actor info, written into a fresh folder.
class TSpriteFixture {
 public:
  explicit TSpriteFixture(const std::vector<std::vector<TFramePlan>>& rows) {
    std::vector<uint8_t> graphics;
    std::vector<std::vector<TVantorImageEntry>> entries;
    int seed = 0;
    for (const auto& row : rows) {
      entries.emplace_back();
      pictures.emplace_back();
      for (const TFramePlan& plan : row) {
        TVantorImageEntry entry;
        entry.FWidth = static_cast<uint16_t>(plan.width);
        entry.FHeight = static_cast<uint16_t>(plan.height);
        entry.FOffset = plan.outside ? 1000000 : static_cast<int32_t>(graphics.size());
        entries.back().push_back(entry);
        if (plan.width > 0 && plan.height > 0) {
          TPixmap picture = FramePicture(plan.width, plan.height, seed++);
          if (!plan.outside) {
            const std::vector<uint8_t> bytes = FrameBytes(picture);
            graphics.insert(graphics.end(), bytes.begin(), bytes.end());
          }
          pictures.back().push_back(std::make_unique<TPixmap>(std::move(picture)));
        } else {
          pictures.back().push_back(nullptr);
        }
      }
    }
    graphicsBytes = graphics;
    graphicsPath = dir + "/ACTORS.MNI";
    infoPath = dir + "/ACTRINFO.MNI";
    EXPECT_TRUE(WriteWholeFile(graphicsPath, graphics));
    EXPECT_TRUE(WriteWholeFile(infoPath, WriteActorInfo(entries)));
  }
  TTempFolder temp;
  const std::string& dir = temp.Path();
  std::string graphicsPath, infoPath;
  std::vector<uint8_t> graphicsBytes;
  std::vector<std::vector<TPixmapPtr>> pictures;  // null for frames without a picture
};

}  // namespace vantor::fixtures
