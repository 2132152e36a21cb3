// Presentation pacing by a software timer: ticks 1000/hz ms apart with the remainder carried,
// so that there are exactly hz ticks in every second.
#pragma once

#include <cstdint>

#include "platform/input.h"

namespace vantor {

class TFramePacer {
 public:
  // The timer starts now; hz <= 0 never waits.
  TFramePacer(TClock& clock, int hz);

  // Returns at the next tick of the timer. When a tick has already passed since the last
  // call (the frame is late) it returns at once; ticks that were missed are dropped, not made
  // up by later calls.
  void WaitTick();

  // The number of the tick the last WaitTick returned at (0 before the first).
  int64_t LastTick() const { return lastTick_; }
  // Milliseconds from the start of the timer to tick k: floor(k * 1000 / hz).
  double TickTime(int64_t k) const;

 private:
  // The number of the latest tick at or before `now`.
  int64_t TickAt(double now) const;

  TClock& clock_;
  int hz_;
  double start_;
  int64_t lastTick_ = 0;
};

}  // namespace vantor
