// The program's icon, drawn by the program itself: a 16 x 16 scene of the kind of level the
// viewer shows (sky, a cloud, the sun, a platform, a figure on grass over bricks) in the
// 16-colour palette, with rounded transparent corners. The build writes it as the 48 x 48
// PNG of the icon theme and of the window, and as the theme's scalable SVG.
#pragma once

#include <string>

#include "platform/pixmap.h"

namespace vantor {

inline constexpr int kAppIconSize = 16;     // pixels of the design, each way
inline constexpr int kAppIconPngSize = 48;  // pixels of the PNG, each way

// The icon with every design pixel drawn as `scale` x `scale` pixels (scale 1 to 64).
TPixmapPtr BuildAppIcon(int scale);

// The same picture as an SVG document of 16 x 16 user units: one rectangle per run of equal
// pixels along a row, edges kept sharp at every size.
std::string AppIconSvg();

}  // namespace vantor
