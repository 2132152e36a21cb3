/*
 * Hands out item numbers from one shared atomic counter, so a faster thread simply takes more of
 * them.
 */
#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

namespace vantor {

namespace {

constexpr unsigned kMostThreads = 8;

}  // namespace

unsigned DefaultWorkThreads() {
  // hardware_concurrency() may return 0 when the number is unknown; the clamp makes that 1.
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

void ForEachItem(size_t count, unsigned threads,
                 const std::function<void(unsigned, size_t)>& work) {
  std::atomic<size_t> next{0};
  auto run = [&](unsigned thread) {
    for (size_t i = next++; i < count; i = next++) work(thread, i);
  };
  std::vector<std::future<void>> helpers;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      helpers.push_back(std::async(std::launch::async, run, t));
    } catch (const std::system_error&) {
      break;
    }
  }
  run(0);
  // get() rethrows a helper's exception; the futures still left then wait for their threads in
  // their destructors.
  for (std::future<void>& helper : helpers) helper.get();
}

}  // namespace vantor
