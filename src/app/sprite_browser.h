// The sprite browser: a window that steps through every frame of every row of a frame data
// file (ACTORS.MNI, PLAYERS.MNI) and its actor info.
#pragma once

#include <string>

#include "app/version.h"
#include "formats/actor_info.h"
#include "graphics/sprites.h"
#include "platform/input.h"
#include "platform/key_repeat.h"
#include "platform/stream.h"
#include "platform/window.h"

namespace vantor {

// The browser's window caption: the application's title.
inline constexpr const char* kSpriteBrowserCaption = kAppTitle;
inline constexpr int kSpriteBrowserWidth = 640;
inline constexpr int kSpriteBrowserHeight = 480;
inline constexpr int kSpriteBrowserHz = 60;

// Opens a 640 x 480 window at 60 Hz and shows one frame of `info` at a time, read from
// `graphics`, with its row ("sprite"), frame number and size; the arrow keys step through
// frames (Left, Right) and rows (Up, Down), wrapping at both ends. Returns Done when the
// window's close is requested or Escape is hit, NoWindow when no window opened.
TSpriteStatus BrowseSprites(TWindowSystem& windows, TClock& clock, TKeyRepeat& repeat,
                            const TImageInfo& info, TStream& graphics);

}  // namespace vantor
