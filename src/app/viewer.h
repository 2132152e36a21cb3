// The viewer: its start-up, and the main loop that turns events into views of the level.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/overlays.h"
#include "app/view.h"
#include "app/viewer_start.h"
#include "platform/window.h"

namespace vantor {

inline constexpr int kViewerHz = 60;
inline constexpr int kIdleSleepMs = 50;

// What one frame of the viewer shows: the level's file, the view, the display mode, the
// overlays and the views it was drawn with (the state `vantor-tool render` draws the same
// frame from).
struct TViewerFrame {
  const std::string& path;
  const TViewport& view;
  uint8_t mode = 0;
  const TOverlays& overlays;
  bool backdrop = false;    // B: render --backdrop
  bool attributes = false;  // A: render --attributes
};
// Told of each frame as soon as it is presented.
using TFrameObserver = std::function<void(const TViewerFrame&)>;

// Runs the whole program on the given platform; returns the process's exit status: 0 when
// the user ended it (Escape, the close box, Cancel in the chooser, an archive extracted or
// its extraction cancelled), 1 when it ended because something could not be used (after the
// message boxes, or with one line on standard error when no box says it).
int RunViewer(TPlatform& platform, const TFrameObserver& observer = {});

}  // namespace vantor
