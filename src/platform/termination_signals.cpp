#include "platform/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace vantor {

namespace {

// A signal handler has no context of its own: what it writes to lives here, set while a
// TTerminationSignals object is active.
volatile std::sig_atomic_t gReceived = 0;
volatile std::sig_atomic_t gWakeWrite = -1;
std::atomic<bool> gInstalled{false};

extern "C" void OnTerminationSignal(int signal) {
  const int saved = errno;
  if (gReceived == 0) gReceived = signal;
  const char byte = 1;
  // The pipe does not block: once it is readable, more bytes add nothing.
  [[maybe_unused]] const ssize_t written = ::write(gWakeWrite, &byte, 1);
  errno = saved;
}

bool MakePipe(int (&fds)[2]) {
  if (::pipe(fds) != 0) return false;
  for (const int fd : fds) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 ||
        ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      return false;
    }
  }
  return true;
}

}  // namespace

TTerminationSignals::TTerminationSignals() {
  bool expected = false;
  if (!gInstalled.compare_exchange_strong(expected, true)) return;
  if (!MakePipe(wake_)) {
    gInstalled = false;
    return;
  }
  gReceived = 0;
  gWakeWrite = wake_[1];
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // Calls the signal interrupts go on; the waits that are to end watch the descriptor.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, &previousTerm_);
  sigaction(SIGINT, &action, &previousInt_);
  active_ = true;
}

TTerminationSignals::~TTerminationSignals() {
  if (!active_) return;
  sigaction(SIGTERM, &previousTerm_, nullptr);
  sigaction(SIGINT, &previousInt_, nullptr);
  gWakeWrite = -1;
  ::close(wake_[0]);
  ::close(wake_[1]);
  gInstalled = false;
}

int TTerminationSignals::Received() const {
  return active_ ? static_cast<int>(gReceived) : 0;
}

int TTerminationSignals::ExitStatus(int otherwise) const {
  const int signal = Received();
  return signal != 0 ? 128 + signal : otherwise;
}

}  // namespace vantor
