// Xlib errors on the X connections of SDL's X11 back end. Only the desktop part of the
// platform includes this.
#pragma once

namespace vantor {

// Makes Xlib pass over a BadWindow answer to a SendEvent request instead of ending the
// program; every other error goes to the handler that was set before (Xlib's own ends the
// program with status 1). SDL ends its own wait for events with an event sent to its window
// over a second connection, and a window destroyed at once (the viewer ends on Escape) may be
// gone by the time a busy server takes that event: the answer is harmless, and comes while SDL
// closes the connection. Call once SDL's X11 video runs; setting it again changes nothing.
void PassOverEventsSentToGoneWindows();

}  // namespace vantor
