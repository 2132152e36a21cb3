/*
 * Checks the application icon pixel by pixel in its bitmap and SVG forms. The bitmap built at
 * scale 1 is the reference: the enlarged PNG bitmap must repeat each of its pixels as a square
 * block, and the SVG text, parsed and painted onto an empty pixmap, must come out equal to it.
 * Scales 0 and 65 must give no bitmap.
 */
#include "graphics/app_icon.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "graphics/planar.h"

namespace vantor {
namespace {

TEST(AppIcon, EveryScaleRepeatsTheDesignInPaletteColoursWithClearCorners) {
  const TPixmapPtr design = BuildAppIcon(1);
  ASSERT_TRUE(design);
  ASSERT_EQ(design->Width(), kAppIconSize);
  ASSERT_EQ(design->Height(), kAppIconSize);
  const std::set<uint32_t> palette(DefaultPalette().begin(), DefaultPalette().end());
  std::set<uint32_t> used;
  for (int y = 0; y < kAppIconSize; ++y) {
    for (int x = 0; x < kAppIconSize; ++x) {
      const uint32_t argb = design->ReadPixel(x, y);
      EXPECT_TRUE(argb == 0 || palette.count(argb)) << x << "," << y;
      used.insert(argb);
    }
  }
  // The clear corners count as one value, so eight values mean at least seven palette colours.
  EXPECT_GE(used.size(), 8u) << "a picture, not a blank square";
  for (const auto& [x, y] : {std::pair{0, 0}, {15, 0}, {0, 15}, {15, 15}}) {
    EXPECT_EQ(design->ReadPixel(x, y), 0u) << "corner " << x << "," << y;
  }

  const TPixmapPtr png = BuildAppIcon(kAppIconPngSize / kAppIconSize);
  ASSERT_TRUE(png);
  ASSERT_EQ(png->Width(), kAppIconPngSize);
  for (int y = 0; y < png->Height(); ++y) {
    for (int x = 0; x < png->Width(); ++x) {
      // Dividing by 3 holds only while the PNG is three times the design's size: pixels 0 to 2 all
      // read design pixel 0.
      ASSERT_EQ(png->ReadPixel(x, y), design->ReadPixel(x / 3, y / 3)) << x << "," << y;
    }
  }
  EXPECT_FALSE(BuildAppIcon(0));
  EXPECT_FALSE(BuildAppIcon(65));
}

// The SVG, painted rectangle by rectangle, is the PNG design pixel for pixel.
TEST(AppIcon, TheSvgIsTheSamePicture) {
  const std::string svg = AppIconSvg();
  EXPECT_NE(svg.find("viewBox=\"0 0 16 16\""), std::string::npos);
  TPixmap painted(kAppIconSize, kAppIconSize);
  const std::regex rect(
      R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="1" fill="#([0-9A-F]{6})"/>)re");
  int rects = 0;
  for (std::sregex_iterator it(svg.begin(), svg.end(), rect), end; it != end; ++it, ++rects) {
    const int x = std::stoi((*it)[1]);
    const int y = std::stoi((*it)[2]);
    const int w = std::stoi((*it)[3]);
    const auto rgb = static_cast<uint32_t>(std::stoul((*it)[4], nullptr, 16));
    ASSERT_LE(x + w, kAppIconSize);
    ASSERT_LT(y, kAppIconSize);
    for (int i = x; i < x + w; ++i) {
      EXPECT_EQ(painted.ReadPixel(i, y), 0u) << "painted twice at " << i << "," << y;
      // The SVG colour carries no alpha, so full alpha is added to match the design's opaque
      // pixels.
      painted.WritePixel(i, y, 0xFF000000u | rgb);
    }
  }
  // Rectangles are one pixel high and there are 16 rows, so more than 16 means that some row has
  // several runs.
  EXPECT_GT(rects, 16);
  EXPECT_EQ(painted, *BuildAppIcon(1));
}

}  // namespace
}  // namespace vantor
