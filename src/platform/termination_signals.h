// SIGTERM and SIGINT as a request to end the program: the handler only notes the signal and
// makes a descriptor readable, and the program winds down through its own paths (an open box
// or chooser is cancelled, the main loop ends as on a close request), so that no file it
// writes is left half-written. Its exit status is then 128 + the signal (143, 130).
#pragma once

#include <signal.h>

namespace vantor {

class TTerminationSignals {
 public:
  // Catches SIGTERM and SIGINT until destroyed, when the handlers from before come back.
  // There is one signal handler per process: while another object catches them this one
  // catches nothing and is not Active().
  TTerminationSignals();
  ~TTerminationSignals();
  TTerminationSignals(const TTerminationSignals&) = delete;
  TTerminationSignals& operator=(const TTerminationSignals&) = delete;

  bool Active() const { return active_; }
  // The first signal caught, 0 while none has been.
  int Received() const;
  // 128 + the signal caught, or `otherwise` while none has been.
  int ExitStatus(int otherwise) const;
  // A descriptor that becomes readable when a signal is caught and stays readable, for an
  // event loop to watch (nothing is to read from it); -1 when not Active().
  int WakeDescriptor() const { return active_ ? wake_[0] : -1; }

 private:
  bool active_ = false;
  int wake_[2] = {-1, -1};
  struct sigaction previousTerm_ {};
  struct sigaction previousInt_ {};
};

}  // namespace vantor
