/*
 * Runs numbered items through runOrdered with several counts, thread numbers and windows, and
 * checks that they finish one at a time, in order. The work callback leaves a result in a ring of
 * slots, and the finish callback reads it back. A second test throws from either callback and
 * expects the exception in the caller.
 */
#include "runtime/ordered_work.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace nimtor {
namespace {

struct Shape {
  std::size_t count;
  unsigned threads;
  std::size_t window;
};

class RunOrdered : public testing::TestWithParam<Shape> {};

TEST_P(RunOrdered, FinishesEveryItemInOrderWithItsOwnResult) {
  const Shape shape = GetParam();
  // One slot per item of the window: with a window of 3, items 4 and 7 share slot 1, so 7 must not
  // start before 4 is finished. A window of 0 gets one slot, since k % 0 is undefined.
  std::vector<std::size_t> slots(shape.window == 0 ? 1 : shape.window);
  std::vector<std::size_t> finished;
  std::atomic<int> overlapping{0};
  bool finishesOverlapped = false;
  runOrdered(
      shape.count, shape.threads, shape.window,
      [&](std::size_t k) { slots[k % slots.size()] = k * k + 1; },
      [&](std::size_t k) {
        // fetch_add returns the count before this call, so anything but 0 means another finish is
        // still inside.
        if (overlapping.fetch_add(1) != 0) finishesOverlapped = true;
        // A slot reused before its item was finished would hold another item's result.
        EXPECT_EQ(slots[k % slots.size()], k * k + 1) << "item " << k;
        finished.push_back(k);
        overlapping.fetch_sub(1);
      });
  EXPECT_FALSE(finishesOverlapped);
  ASSERT_EQ(finished.size(), shape.count);
  for (std::size_t k = 0; k < shape.count; ++k) EXPECT_EQ(finished[k], k);
}

INSTANTIATE_TEST_SUITE_P(Shapes, RunOrdered,
                         testing::Values(Shape{0, 2, 4}, Shape{1, 4, 8}, Shape{1000, 1, 1},
                                         Shape{1000, 2, 1}, Shape{1000, 2, 4}, Shape{1000, 4, 3},
                                         Shape{5, 8, 16}, Shape{300, 3, 0}));

TEST(RunOrdered, AFailureStopsTheRunAndReachesTheCaller) {
  for (const bool inWork : {true, false}) {
    std::vector<std::size_t> finished;
    const auto fail = [](std::size_t k) {
      if (k == 40) throw std::runtime_error("item 40");
    };
    EXPECT_THROW(runOrdered(
                     1000, 3, 6,
                     [&](std::size_t k) {
                       if (inWork) fail(k);
                     },
                     [&](std::size_t k) {
                       if (!inWork) fail(k);
                       finished.push_back(k);
                     }),
                 std::runtime_error);
    // Everything before the failing item was finished, nothing after it.
    ASSERT_EQ(finished.size(), 40u) << (inWork ? "work" : "finish");
    EXPECT_EQ(finished.back(), 39u);
  }
}

}  // namespace
}  // namespace nimtor
