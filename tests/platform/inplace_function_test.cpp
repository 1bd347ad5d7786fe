// The fixed-capacity function: holds callables in place, copies and moves
// them, and destroys what it holds exactly once.
#include "platform/inplace_function.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/alloc_counter.h"

namespace {

TEST(InplaceFunction, HoldsCopiesMovesAndDestroysItsCallableWithoutAllocating) {
  auto counter = std::make_shared<int>(0);
  {
    ampora::test::ScopedAllocationCounter scope;
    vl::inplace_function<int(int), 32> add = [counter](int x) { return ++*counter + x; };
    vl::inplace_function<int(int), 32> copy = add;
    EXPECT_EQ(add(10), 11);
    EXPECT_EQ(copy(10), 12);
    vl::inplace_function<int(int), 32> moved = std::move(add);
    EXPECT_FALSE(add);
    EXPECT_EQ(moved(0), 3);
    EXPECT_EQ(counter.use_count(), 3);
    copy = nullptr;
    EXPECT_EQ(counter.use_count(), 2);
    EXPECT_EQ(scope.allocations(), 0u);
  }
  EXPECT_EQ(counter.use_count(), 1);
  vl::inplace_function<void()> empty;
  EXPECT_FALSE(empty);
}

}  // namespace
