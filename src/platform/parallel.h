// Work spread over threads: independent items, each done once, by whichever thread is free.
#pragma once

#include <cstddef>
#include <functional>

namespace vantor {

// The threads a job of many independent items uses: the machine's, 1 to 8.
unsigned DefaultWorkThreads();

// Runs work(thread, item) for the items 0 to count - 1 on up to `threads` threads, this one
// among them (0), each taking the next item left; fewer when no more can be started. An
// exception of any work comes out here, after every thread has ended.
void ForEachItem(size_t count, unsigned threads, const std::function<void(unsigned, size_t)>& work);

}  // namespace vantor
