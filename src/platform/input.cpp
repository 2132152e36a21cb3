/*
 * Serves two of the interfaces from the process's own standard error and the C++ steady clock.
 */
#include "platform/input.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace vantor {

// ---- dialogs -------------------------------------------------------------------------

void TConsoleDialogs::Notify(const std::string& /*caption*/, const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

// ---- clocks --------------------------------------------------------------------------

void TSteadyClock::Sleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

double TSteadyClock::NowMs() {
  using namespace std::chrono;
  // Steady time never runs backwards when the wall clock is set, so the difference of two readings
  // is an elapsed time.
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace vantor
