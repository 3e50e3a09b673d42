/*
 * Checks the star sheet's frame table and the burst of sixteen stars that the game throws from a
 * point. The burst is random, so the tests seed the app's generator and replay the same draws in a
 * second one, which gives the exact scale, duration and target of each star. Frames are then
 * stepped by hand and positions, fading and removal are compared with the formula. The last tests
 * cover the looping star animation and the clean-up, both when the flights end and when the game
 * is destroyed in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "harness.hpp"
#include "images/star-sheet.hpp"

namespace quilbo {
namespace {

using testing::Harness;

TEST(StarSheetTest, DescriptorHoldsTheSixTrimmedFrames) {
  const int table[6][8] = {
      {2, 2, 58, 53, 18, 18, 94, 94},  {118, 2, 54, 53, 20, 18, 94, 94}, {212, 2, 36, 53, 29, 18, 94, 94},
      {2, 57, 10, 53, 42, 18, 94, 94}, {174, 2, 36, 53, 29, 18, 94, 94}, {62, 2, 54, 53, 20, 18, 94, 94},
  };
  const auto& sheet = starSheet::getSheet();
  EXPECT_EQ(&sheet, &starSheet::sheet);
  EXPECT_EQ(sheet.sheetContentWidth, 256);
  EXPECT_EQ(sheet.sheetContentHeight, 256);
  ASSERT_EQ(sheet.frames.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    const auto& f = sheet.frames[i];
    const int got[8] = {f.x, f.y, f.width, f.height, f.sourceX, f.sourceY, f.sourceWidth, f.sourceHeight};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(got[k], table[i][k]) << "field " << k;
    // The same margin is trimmed left and right: in the first frame 18 + 58 + 18 = 94.
    EXPECT_EQ(f.sourceX * 2 + f.width, 94) << "centred in its frame";
    EXPECT_LE(f.x + f.width, 256);
    EXPECT_LE(f.y + f.height, 256);
  }
}

TEST(StarSheetTest, FrameIndexByName) {
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(starSheet::getFrameIndex("star-" + std::to_string(n)), n);
  for (const char* other : {"star-0", "star-7", "", "Star-1", "star-1 ", "star"})
    EXPECT_EQ(starSheet::getFrameIndex(other), std::nullopt) << other;
  EXPECT_EQ(starSheet::frameIndex.size(), 6u);
}

struct StarBurstTest : ::testing::Test {
  Harness h;
  // Initialised from h.app, so it has to stay declared after h.
  Game& g = game(h.app);
  StarBurstTest() { g.create(nullptr, Preset{"farm", 3, 2, 60}); }
  // Collects the stars in child order, which is also the order they were added. The pointers own
  // nothing and go stale once a star is removed, so tests that step frames keep Refs instead.
  std::vector<platform::Sprite*> stars() const {
    std::vector<platform::Sprite*> out;
    for (const auto& c : g.boardLayers->content->children())
      if (c->name == "starparticle") out.push_back(platform::as<platform::Sprite>(c.get()));
    return out;
  }
};

TEST_F(StarBurstTest, SixteenStarsOnTopAtThePointOnTheFirstFrame) {
  const auto before = g.boardLayers->content->numChildren();
  g.starBurst(123.5, 456.25);
  auto& content = *g.boardLayers->content;
  ASSERT_EQ(content.numChildren(), before + 16);
  auto s = stars();
  ASSERT_EQ(s.size(), 16u);
  for (std::size_t i = 0; i < s.size(); ++i) {
    ASSERT_NE(s[i], nullptr);
    EXPECT_EQ(&content.child(before + i), s[i]) << "above the cards, the Menu button and earlier stars";
    EXPECT_EQ(s[i]->x, 123.5);
    EXPECT_EQ(s[i]->y, 456.25);
    EXPECT_EQ(s[i]->alpha, 1);
    EXPECT_EQ(s[i]->frame(), 1);
    EXPECT_EQ(s[i]->sheetFrame(), 1);
    EXPECT_EQ(s[i]->sequence(), "star");
    EXPECT_TRUE(s[i]->isPlaying());
    EXPECT_EQ(&s[i]->sheet(), g.starSheet.get()) << "one shared sheet";
  }
  EXPECT_EQ(g.starSheet->file, "images/star-sheet.png");
  EXPECT_EQ(g.starSequence.name, "star");
  EXPECT_EQ(g.starSequence.frames, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(g.starSequence.time, 1000);
  EXPECT_EQ(g.starSequence.loopCount, 0);
}

// The draws of one star, in the order they are made.
struct Draws {
  double scale, duration, tx, ty;
};
// Repeats the draws of one burst with a separate generator. The order scale, duration, x, y must
// match starBurst exactly, since one extra or swapped draw shifts all values after it.
std::vector<Draws> expectedDraws(std::uint32_t seed, double x, double y) {
  platform::Random r;
  r.seed(seed);
  // Rounding happens after scaling: a real() of 0.25 turns rr(4, 9) into 5.25, then 5, which
  // becomes a scale of 0.5.
  auto rr = [&](double a, double b) { return platform::roundHalfUp(a + std::abs((b - a) * r.real())); };
  std::vector<Draws> out;
  for (int i = 0; i < 16; ++i) {
    Draws d;
    d.scale = rr(4, 9) / 10;
    d.duration = rr(300, 1000);
    d.tx = rr(x - 190, x + 190);
    d.ty = rr(y - 190, y + 190);
    out.push_back(d);
  }
  return out;
}

TEST_F(StarBurstTest, EachStarFliesToItsDrawnTargetFadingWithQuadraticEaseOut) {
  const double x = 195.75, y = 199.25;
  // Nothing may draw from the app's generator between this seed and starBurst, or the replayed
  // values no longer match.
  h.app.random().seed(77);
  const auto draws = expectedDraws(77, x, y);
  const double start = h.app.now();
  g.starBurst(x, y);
  std::vector<platform::Ref<platform::Sprite>> refs;
  for (auto* s : stars()) refs.emplace_back(s);
  ASSERT_EQ(refs.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_DOUBLE_EQ(refs[i]->xScale, draws[i].scale);
    EXPECT_DOUBLE_EQ(refs[i]->yScale, draws[i].scale);
  }
  std::vector<double> goneAt(16, -1);
  // 40 frames at 30 per second are about 1333 ms, enough for the longest flight of 1000 ms to end
  // inside the loop.
  for (int f = 0; f < 40; ++f) {
    h.runner.step();
    const double t = h.app.now() - start;
    std::set<int> shown;
    for (std::size_t i = 0; i < 16; ++i) {
      if (!refs[i]) {
        if (goneAt[i] < 0) goneAt[i] = t;
        continue;
      }
      const double u = t / draws[i].duration;
      // Quadratic ease-out: at half the time, u = 0.5 gives k = 0.75, so the star has covered
      // three quarters of its way and its alpha is 0.25.
      const double k = u * (2 - u);
      EXPECT_NEAR(refs[i]->x, x + (draws[i].tx - x) * k, 1e-9) << i;
      EXPECT_NEAR(refs[i]->y, y + (draws[i].ty - y) * k, 1e-9) << i;
      EXPECT_NEAR(refs[i]->alpha, 1 - k, 1e-9) << i;
      EXPECT_DOUBLE_EQ(refs[i]->xScale, draws[i].scale) << "the scale is not tweened";
      shown.insert(refs[i]->frame());
    }
    // At most one rather than exactly one, because the set is empty once all stars are gone.
    EXPECT_LE(shown.size(), 1u) << "the stars of a burst turn in step";
  }
  for (std::size_t i = 0; i < 16; ++i) {
    // Removal shows only at a frame step, so it may come up to one frame late: a flight of 510 ms
    // ends at frame 16, about 533 ms.
    EXPECT_GE(goneAt[i], draws[i].duration - 1e-6) << i;
    EXPECT_LT(goneAt[i], draws[i].duration + 1000.0 / 30) << i;
  }
}

TEST_F(StarBurstTest, DrawsStayInTheirRanges) {
  std::map<int, int> scales;
  const int bursts = 200;
  for (int b = 0; b < bursts; ++b) {
    h.app.random().seed(static_cast<std::uint32_t>(1000 + b));
    const double x = 100 + b * 0.37, y = 300 + b * 0.11;
    const auto before = stars().size();
    g.starBurst(x, y);
    auto s = stars();
    for (std::size_t i = before; i < s.size(); ++i) {
      const double v = s[i]->xScale * 10;
      EXPECT_NEAR(v, std::round(v), 1e-9);
      scales[static_cast<int>(std::round(v))]++;
      EXPECT_EQ(s[i]->xScale, s[i]->yScale);
    }
    // A sprite shows neither its duration nor its target, so these ranges are checked on the
    // replayed draws.
    for (const auto& d : expectedDraws(static_cast<std::uint32_t>(1000 + b), x, y)) {
      EXPECT_GE(d.duration, 300);
      EXPECT_LE(d.duration, 1000);
      EXPECT_EQ(d.tx, std::round(d.tx));
      // Rounding the target can add up to 0.5 to the 190.
      EXPECT_LE(std::abs(d.tx - x), 190.5);
      EXPECT_LE(std::abs(d.ty - y), 190.5);
    }
    // Longer than the longest flight, so the next burst starts with no stars left.
    h.runner.runFor(1100);
  }
  // 0.4 and 0.9 each come with probability 0.1, the four between with 0.2 each.
  const double n = bursts * 16;
  for (int v = 4; v <= 9; ++v) {
    const double p = (v == 4 || v == 9) ? 0.1 : 0.2;
    // With 3200 stars, the outer scales expect 320 with a sigma of about 17, the inner ones 640
    // with about 22.6. The seeds are fixed, so the counts do not vary from run to run.
    const double sigma = std::sqrt(n * p * (1 - p));
    EXPECT_NEAR(scales[v], n * p, 5 * sigma) << "scale 0." << v;
  }
  // Reading scales[v] above creates a missing key, so a size of 6 means that no scale outside 4 to
  // 9 came up.
  EXPECT_EQ(scales.size(), 6u);
}

TEST_F(StarBurstTest, TheStarSequencePassesSixFramesInOneSecondAndLoops) {
  auto& star =
      g.boardLayers->content->add<platform::Sprite>(g.starSheet, std::vector<platform::SpriteSequence>{g.starSequence});
  star.setSequence("star");
  star.play();
  std::vector<int> shown;
  // 60 frames span two loops of 1000 ms. Each image stays for about five frames, and only changes
  // are recorded.
  for (int f = 0; f < 60; ++f) {
    h.runner.step();
    if (shown.empty() || shown.back() != star.sheetFrame()) shown.push_back(star.sheetFrame());
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6}));
}

TEST_F(StarBurstTest, AllGoneOneSecondAndOneFrameLater) {
  g.starBurst(300, 512);
  g.starBurst(100, 200);
  h.runner.step(31);
  EXPECT_TRUE(stars().empty());
  EXPECT_EQ(h.app.tweens().runningCount(), 0u);
}

TEST_F(StarBurstTest, DestroyTakesStarsInFlightAndRunsNoCompletion) {
  g.starBurst(300, 512);
  // Five frames are about 167 ms, less than the shortest flight of 300 ms, so every star is still
  // on its way.
  h.runner.step(5);
  std::vector<platform::Ref<platform::Sprite>> refs;
  for (auto* s : stars()) refs.emplace_back(s);
  ASSERT_FALSE(refs.empty());
  g.destroy();
  EXPECT_EQ(h.app.tweens().runningCount(), 0u);
  for (const auto& r : refs) EXPECT_FALSE(r);
  // Runs past the time when the longest flight would have ended, so a tween left behind would get
  // its chance to act on the destroyed game.
  h.runner.step(40);
}

}  // namespace
}  // namespace quilbo
