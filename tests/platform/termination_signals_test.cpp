#include "platform/termination_signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <vector>

namespace vantor {
namespace {

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

// The handler in effect for `signal`.
void (*HandlerOf(int signal))(int) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

// A caught signal is noted, not acted on: the process goes on, the descriptor turns
// readable and stays so, the first signal decides the exit status; the handlers from before
// come back afterwards.
TEST(TerminationSignals, NoteTheFirstSignalAndWakeTheDescriptor) {
  const struct {
    const char* name;
    std::vector<int> raised;
    int status;
  } cases[] = {
      {"none", {}, 7},
      {"SIGTERM", {SIGTERM}, 143},
      {"SIGINT", {SIGINT}, 130},
      {"SIGINT, then SIGTERM", {SIGINT, SIGTERM}, 130},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      const TTerminationSignals signals;
      ASSERT_TRUE(signals.Active());
      ASSERT_GE(signals.WakeDescriptor(), 0);
      EXPECT_FALSE(Readable(signals.WakeDescriptor()));
      for (const int s : c.raised) ASSERT_EQ(std::raise(s), 0);
      EXPECT_EQ(signals.Received(), c.raised.empty() ? 0 : c.raised.front());
      EXPECT_EQ(signals.ExitStatus(7), c.status);
      EXPECT_EQ(Readable(signals.WakeDescriptor()), !c.raised.empty());
      EXPECT_EQ(Readable(signals.WakeDescriptor()), !c.raised.empty()) << "no longer readable";
    }
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
    EXPECT_EQ(HandlerOf(SIGINT), SIG_DFL);
  }
}

// A second object while the first catches the signals catches nothing and leaves the
// first one's handlers in place when it goes.
TEST(TerminationSignals, OnlyOneObjectCatchesAtATime) {
  const TTerminationSignals first;
  ASSERT_TRUE(first.Active());
  {
    const TTerminationSignals second;
    EXPECT_FALSE(second.Active());
    EXPECT_EQ(second.WakeDescriptor(), -1);
  }
  ASSERT_EQ(std::raise(SIGTERM), 0);
  EXPECT_EQ(first.Received(), SIGTERM);
}

}  // namespace
}  // namespace vantor
