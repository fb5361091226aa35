// Work on numbered items spread over several threads, with each item's result taken in
// ascending order while later items are still being worked on.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace nimtor {

// The threads a run may use: `wanted`, or when 0 as many as the machine runs at once.
inline unsigned workerThreads(unsigned wanted) {
  if (wanted != 0) return wanted;
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// Calls work(k) for every k below `count` on up to `threads` threads (the caller's among
// them), and finish(k) for each k in ascending order, never two at once. At most
// `window` items are between the start of their work and the end of their finish, so
// results can live in `window` slots, k % window. The first exception thrown by work or
// finish stops the rest and is rethrown to the caller.
template <class Work, class Finish>
void runOrdered(std::size_t count, unsigned threads, std::size_t window, Work&& work,
                Finish&& finish) {
  window = std::max<std::size_t>(window, 1);
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<bool> done(count, false);
  std::size_t nextStart = 0;
  std::size_t nextFinish = 0;
  bool finishing = false;
  std::exception_ptr failure;

  // Runs one step without the lock; false, with the failure recorded, when it threw.
  const auto attempt = [&](std::unique_lock<std::mutex>& lock, auto& step, std::size_t k) {
    lock.unlock();
    try {
      step(k);
    } catch (...) {
      lock.lock();
      if (!failure) failure = std::current_exception();
      return false;
    }
    lock.lock();
    return true;
  };

  const auto loop = [&] {
    std::unique_lock lock(mutex);
    while (!failure && nextFinish < count) {
      if (!finishing && done[nextFinish]) {
        // Finishing comes first: it frees the slots that later work needs.
        finishing = true;
        while (!failure && nextFinish < count && done[nextFinish]) {
          if (!attempt(lock, finish, nextFinish)) break;
          ++nextFinish;
          changed.notify_all();
        }
        finishing = false;
        changed.notify_all();
      } else if (nextStart < count && nextStart < nextFinish + window) {
        const std::size_t k = nextStart++;
        if (!attempt(lock, work, k)) break;
        done[k] = true;
        changed.notify_all();
      } else {
        changed.wait(lock);
      }
    }
    changed.notify_all();
  };

  std::vector<std::thread> helpers;
  const std::size_t wanted = std::min<std::size_t>(threads, count);
  try {
    for (std::size_t i = 1; i < wanted; ++i) helpers.emplace_back(loop);
  } catch (...) {
    // No more threads to be had: the ones running, and this one, do the work.
  }
  loop();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace nimtor
