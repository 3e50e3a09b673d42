#include "platform/random.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace platform {
namespace {

TEST(RandomTest, TheSameSeedGivesTheSameDraws) {
  Random a;
  Random b;
  a.seed(42);
  b.seed(42);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(a.real(), b.real());
    EXPECT_EQ(a.whole(10), b.whole(10));
  }
  b.seed(43);
  std::vector<double> first;
  std::vector<double> second;
  a.seed(42);
  for (int i = 0; i < 5; ++i) {
    first.push_back(a.real());
    second.push_back(b.real());
  }
  EXPECT_NE(first, second);
}

TEST(RandomTest, DrawsAreTheSameOnEveryStandardLibrary) {
  // mt19937's sequence is fixed by the standard (its first output for seed 42 is 1608637542);
  // a library distribution would not be, and the web build's library differs from ours.
  Random random;
  random.seed(42);
  EXPECT_EQ(random.real(), 1608637542 / 4294967296.0);
  random.real();
  random.real();
  for (int expected : {2, 8, 8, 6, 6, 2, 5, 2}) EXPECT_EQ(random.whole(10), expected);
}

TEST(RandomTest, DrawsStayInTheirRangesAndCoverThem) {
  Random random;
  random.seed(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const double r = random.real();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    const int w = random.whole(6);
    ASSERT_GE(w, 1);
    ASSERT_LE(w, 6);
    seen.insert(w);
    ASSERT_EQ(random.whole(1), 1);
  }
  EXPECT_EQ(seen.size(), 6U);
}

TEST(RoundHalfUpTest, RoundsToTheNearestWholeNumberHalvesUp) {
  struct Case {
    double in;
    double out;
  };
  const Case cases[] = {{0, 0},
                        {2.5, 3},
                        {-2.5, -2},
                        {-0.5, 0},
                        {1.4999, 1},
                        {1.5, 2},
                        {-1.6, -2},
                        {7, 7},
                        // where x + 0.5 itself rounds: just under a half, and odd numbers past 2^52
                        {0.49999999999999994, 0},
                        {-0.5000000000000001, -1},
                        {4503599627370497.0, 4503599627370497.0}};
  for (const auto& c : cases) EXPECT_EQ(roundHalfUp(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace platform
