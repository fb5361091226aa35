// A task run beside the calling thread.
#pragma once

#include <exception>
#include <system_error>
#include <thread>
#include <utility>

namespace nimtor {

// Runs a task on a thread of its own, or at once when no thread can be had. wait() ends
// it and passes on what it threw; an object that goes without wait() still ends the task
// but drops what it threw.
class BackgroundTask {
 public:
  template <class Task>
  explicit BackgroundTask(Task task) {
    auto guarded = [this, task]() mutable {
      try {
        task();
      } catch (...) {
        failure_ = std::current_exception();
      }
    };
    try {
      thread_ = std::thread(guarded);
    } catch (const std::system_error&) {
      task();
    }
  }
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;
  ~BackgroundTask() {
    if (thread_.joinable()) thread_.join();
  }

  void wait() {
    if (thread_.joinable()) thread_.join();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  std::thread thread_;
  std::exception_ptr failure_;
};

}  // namespace nimtor
