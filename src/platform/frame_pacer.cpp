/*
 * Turns clock readings into tick numbers counted from the start time, so WaitTick can sleep until
 * the next one or, when late, jump to the latest.
 */
#include "platform/frame_pacer.h"

#include <algorithm>
#include <cmath>

namespace vantor {

TFramePacer::TFramePacer(TClock& clock, int hz) : clock_(clock), hz_(hz), start_(clock.NowMs()) {}

double TFramePacer::TickTime(int64_t k) const {
  // Integer milliseconds; the remainder of 1000 / hz is carried from tick to tick.
  if (hz_ <= 0) return 0.0;
  const int64_t wholeMs = (k * 1000) / hz_;
  return static_cast<double>(wholeMs);
}

int64_t TFramePacer::TickAt(double now) const {
  const double elapsed = now - start_;
  if (!(elapsed > 0)) return 0;
  // The division is only a first guess, as TickTime rounds down: at 60 hz and 16 ms it gives 0,
  // yet tick 1 is at 16, so the loop moves k to 1.
  auto k = static_cast<int64_t>(std::floor(elapsed * hz_ / 1000.0));
  while (TickTime(k + 1) <= elapsed) ++k;
  while (k > 0 && TickTime(k) > elapsed) --k;
  return k;
}

void TFramePacer::WaitTick() {
  if (hz_ <= 0) return;
  double now = clock_.NowMs();
  const int64_t passed = TickAt(now);
  if (passed > lastTick_) {
    lastTick_ = passed;
    return;
  }
  const double due = start_ + TickTime(lastTick_ + 1);
  while (now < due) {
    clock_.Sleep(std::max(1, static_cast<int>(std::ceil(due - now))));
    now = clock_.NowMs();
  }
  lastTick_ = TickAt(now);
}

}  // namespace vantor
