/*
 * Pushes the same rising numbers into a windowed history and into one told to keep everything,
 * then compares what each still holds.
 */
#include "platform/history.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(HistoryTest, KeepsTheLatestWindowUnlessAskedForTheWhole) {
  // More than ten windows' worth, so old entries must have been dropped along the way.
  constexpr int total = 10 * static_cast<int>(History<int>::window) + 7;
  History<int> latest;
  History<int> whole;
  whole.keepWhole();
  for (int i = 0; i < total; ++i) {
    latest.push(i);
    whole.push(i);
    // The limit is twice the window, which leaves room to drop old entries in batches.
    ASSERT_LE(latest.entries().size(), 2 * History<int>::window);
  }
  ASSERT_GE(latest.entries().size(), History<int>::window);
  EXPECT_EQ(latest.entries().back(), total - 1);
  // What is kept runs on without a gap up to the latest.
  for (std::size_t i = 1; i < latest.entries().size(); ++i) ASSERT_EQ(latest.entries()[i], latest.entries()[i - 1] + 1);
  ASSERT_EQ(whole.entries().size(), static_cast<std::size_t>(total));
  EXPECT_EQ(whole.entries().front(), 0);
}

}  // namespace
}  // namespace platform
