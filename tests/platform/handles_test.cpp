// Timer and tween handles own what they name, as a signal's Connection does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/app.hpp"
#include "platform/headless/headless.hpp"
#include "platform/scenes.hpp"

namespace platform {
namespace {

// Options stay at their defaults, so no asset folder is named. The engine sits behind a pointer so
// that a test can destroy it early, as AHandleMayOutliveItsList does.
std::unique_ptr<headless::Runner> freshRunner() { return std::make_unique<headless::Runner>(DeviceProfile{}); }

// One entry of each kind, counting into `runs` when it fires or completes (100 ms from now).
struct TimerKind {
  // The closure keeps a reference to runs, so the counter must outlive the entry.
  static TimerHandle make(App& app, int& runs) {
    return app.timers().performWithDelay(100, [&runs] { ++runs; });
  }
  static void detached(App& app, int& runs) {
    app.timers().performDetached(100, [&runs] { ++runs; });
  }
  static std::size_t live(App& app) { return app.timers().pendingCount(); }
};

struct TweenKind {
  static TweenHandle make(App& app, int& runs) {
    // Each tween gets a rectangle of its own, so two entries in one test never move the same
    // object.
    return app.tweens().to(app.stage().add<Rect>(1, 1), {.x = 1, .time = 100, .onComplete = counter(runs)});
  }
  static void detached(App& app, int& runs) {
    app.tweens().toDetached(app.stage().add<Rect>(1, 1), {.x = 1, .time = 100, .onComplete = counter(runs)});
  }
  static std::size_t live(App& app) { return app.tweens().runningCount(); }
  static std::function<void(DisplayObject&)> counter(int& runs) {
    return [&runs](DisplayObject&) { ++runs; };
  }
};

// Runs each test below once per kind. A kind supplies make, detached and live, so the tests need
// not know whether they hold a timer or a tween.
template <class Kind>
class Handles : public ::testing::Test {
 protected:
  // Must be declared before app, which is initialised from it. Once a test resets runner, app
  // dangles and must not be used.
  std::unique_ptr<headless::Runner> runner = freshRunner();
  App& app = runner->app();
  int runs = 0;
  // Five times the entries' 100 ms, so one that wrongly repeated would count more than once.
  void runOut() { runner->runFor(500); }
};

using Kinds = ::testing::Types<TimerKind, TweenKind>;
TYPED_TEST_SUITE(Handles, Kinds);

TYPED_TEST(Handles, GoingCancelsWhileCancellingARunOutOneDoesNothing) {
  { const auto gone = TypeParam::make(this->app, this->runs); }
  // The handle died at the closing brace, 100 ms before its entry was due, and took the entry out
  // of the list at once.
  EXPECT_EQ(TypeParam::live(this->app), 0U);

  auto ran = TypeParam::make(this->app, this->runs);
  EXPECT_TRUE(ran.pending());
  this->runOut();
  EXPECT_EQ(this->runs, 1) << "only the one whose handle stayed";
  EXPECT_FALSE(ran.pending());
  // A handle's truth value and pending() answer different questions: after the run it still names
  // an entry, but that entry has nothing left to do. Only cancel() empties it.
  EXPECT_TRUE(ran) << "it still names the entry that ran out";
  ran.cancel();
  EXPECT_FALSE(ran);
  decltype(ran) none;
  // A handle that never named an entry must accept cancel() too.
  none.cancel();
}

TYPED_TEST(Handles, AMovedHandleKeepsItsEntry) {
  // decltype does not evaluate its operand, so this line creates no entry.
  std::vector<decltype(TypeParam::make(this->app, this->runs))> handles;
  // Not reserved: the vector moves them as it grows.
  for (int i = 0; i < 5; ++i)
    handles.push_back(TypeParam::make(this->app, this->runs));  // NOLINT(performance-inefficient-vector-operation)
  auto kept = std::move(handles.back());
  EXPECT_FALSE(handles.back().pending());
  // Destroys five handles: four that still own entries, which are cancelled, and the moved-from
  // one, which must not cancel what kept now owns. 5 - 4 leaves the one counted below.
  handles.clear();
  EXPECT_EQ(TypeParam::live(this->app), 1U);
  this->runOut();
  EXPECT_EQ(this->runs, 1);
}

TYPED_TEST(Handles, ReassigningCancelsTheOldOne) {
  int first = 0;
  auto handle = TypeParam::make(this->app, first);
  // The new entry is made before the assignment drops the old one, so both exist for a moment.
  // Separate counters show which of them survived.
  handle = TypeParam::make(this->app, this->runs);
  EXPECT_EQ(TypeParam::live(this->app), 1U);
  this->runOut();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(this->runs, 1);
}

TYPED_TEST(Handles, ADetachedOneRunsOn) {
  TypeParam::detached(this->app, this->runs);
  this->runOut();
  EXPECT_EQ(this->runs, 1);
}

TYPED_TEST(Handles, AHandleMayOutliveItsList) {
  auto handle = TypeParam::make(this->app, this->runs);
  // Destroys the engine and its lists while the handle still names an entry. From here the handle
  // has to notice by itself that its list is gone.
  this->runner.reset();
  EXPECT_FALSE(handle.pending());
  handle.cancel();
}

// A scene that keeps a repeating timer and leaves it to its handle; its timer removes it.
class SelfRemoving : public Scene {
 public:
  SelfRemoving(App& app, int& runs) : app_(app), runs_(runs) {}
  void create(const SceneParams&) override {
    tick_ = app_.timers().performWithDelay(
        100,
        [this] {
          // Counts before the removal, because the scene, and runs_ with it, may be gone once
          // removeScene is called.
          ++runs_;
          app_.scenes().removeScene("self-removing");
        },
        0);
  }

 private:
  App& app_;
  int& runs_;
  // Goes with the scene and so cancels the timer. Without that the repeats would go on calling
  // into a destroyed scene.
  TimerHandle tick_;
};

struct InsideCase {
  const char* name;
  // Arms what the case is about in `app` and counts every callback that runs into `runs`.
  std::function<void(App& app, int& runs)> arm;
  // The expected total. Callbacks that must not run add 100, so a stray one cannot pass for the
  // single expected call.
  int runs;
};

// Each case ends with nothing left behind: no timer pending, no tween running.
TEST(HandlesInsideCallbacks, DroppingOrDestroyingFromInsideACallbackIsSafe) {
  const InsideCase cases[] = {
      {"a repeating timer drops its own handle",
       [](App& app, int& runs) {
         // The closure below holds this only weakly. A strong pointer would make a ring: the
         // handle owns the timer, the timer its closure, and the closure the handle.
         auto self = std::make_shared<TimerHandle>();
         auto alive = std::make_shared<std::string>("closure");
         *self = app.timers().performWithDelay(
             100,
             [self = std::weak_ptr<TimerHandle>(self), alive, &runs] {
               if (auto h = self.lock()) *h = {};
               // Reads a captured string after the handle has dropped the running timer, so a
               // closure destroyed too early would show here.
               runs += *alive == "closure" ? 1 : 100;  // the closure must outlive the drop
             },
             0);
         // Without this second owner the handle would die when arm returns, cancelling the timer
         // before its first run. It lasts 1000 ms, long enough for further repeats to show if the
         // drop failed.
         app.timers().performDetached(1000, [self] {});  // keeps the handle until then
       },
       1},
      {"a timer drops the handle of one due in the same iteration",
       [](App& app, int& runs) {
         auto other = std::make_shared<TimerHandle>();
         // Frames fall at 33.3 and 66.7 ms, so the timers for 40 and 50 ms both come due in the
         // second frame. The first must still be able to stop the second, although its time has
         // already passed.
         app.timers().performDetached(40, [other, &runs] {
           ++runs;
           *other = {};
         });
         *other = app.timers().performWithDelay(50, [&runs] { runs += 100; });
       },
       1},
      {"a timer destroys the owner of its own handle",
       [](App& app, int& runs) {
         // Two levels of ownership let the callback destroy the handle object itself, not just
         // empty it. The closure's raw pointer stays good because the 1000 ms timer keeps the
         // outer shared pointer.
         auto owner = std::make_shared<std::unique_ptr<TimerHandle>>(std::make_unique<TimerHandle>());
         **owner = app.timers().performWithDelay(
             100,
             [owner = owner.get(), &runs] {
               ++runs;
               owner->reset();
             },
             0);
         app.timers().performDetached(1000, [owner] {});
       },
       1},
      {"a cancelled timer's closure owns another timer's handle",
       [](App& app, int& runs) {
         auto inner = std::make_shared<TimerHandle>(app.timers().performWithDelay(200, [&runs] { runs += 100; }));
         auto outer = std::make_shared<TimerHandle>();
         *outer = app.timers().performWithDelay(1000, [inner] {});
         // Leaves the outer timer's closure as the sole owner of the inner handle. Dropping outer
         // at 100 ms then destroys that closure, which cancels the 200 ms timer in the middle of
         // the first cancellation.
         inner.reset();
         app.timers().performDetached(100, [outer, &runs] {
           ++runs;
           *outer = {};  // its closure goes, and with it the inner handle
         });
       },
       1},
      {"a scene removed by its own timer, its handle going with it",
       [](App& app, int& runs) {
         app.scenes().add("self-removing", [&app, &runs] { return std::make_unique<SelfRemoving>(app, runs); });
         app.scenes().gotoScene("self-removing");
       },
       1},
      {"a completion drops its own tween's handle",
       [](App& app, int& runs) {
         // Held weakly by the completion for the same reason as in the first case: a strong
         // pointer would keep handle, tween and closure alive in a ring.
         auto self = std::make_shared<TweenHandle>();
         *self = app.tweens().to(
             app.stage().add<Rect>(1, 1),
             {.x = 1, .time = 100, .onComplete = [self = std::weak_ptr<TweenHandle>(self), &runs](DisplayObject&) {
                if (auto h = self.lock()) *h = {};
                ++runs;
              }});
         app.timers().performDetached(1000, [self] {});
       },
       1},
      {"a completion drops another running tween's handle",
       [](App& app, int& runs) {
         auto other = std::make_shared<TweenHandle>();
         app.tweens().toDetached(app.stage().add<Rect>(1, 1),
                                 {.x = 1, .time = 100, .onComplete = [other, &runs](DisplayObject&) {
                                    // At 100 ms the other tween is halfway through its 200 ms, so
                                    // this drops it while the tween list is being worked through.
                                    ++runs;
                                    *other = {};
                                  }});
         *other = app.tweens().to(app.stage().add<Rect>(1, 1),
                                  {.x = 1, .time = 200, .onComplete = [&runs](DisplayObject&) { runs += 100; }});
       },
       1},
      {"a pruned tween's completion owns another tween's handle",
       [](App& app, int& runs) {
         auto inner = std::make_shared<TweenHandle>(
             app.tweens().to(app.stage().add<Rect>(1, 1),
                             {.x = 1, .time = 200, .onComplete = [&runs](DisplayObject&) { runs += 100; }}));
         auto outer = std::make_shared<TweenHandle>();
         *outer = app.tweens().to(app.stage().add<Rect>(1, 1),
                                  {.x = 1, .time = 1000, .onComplete = [inner](DisplayObject&) {}});
         // Now only the outer tween's completion owns the inner handle. Dropping outer at 100 ms
         // destroys that completion unrun, and the inner tween goes with it, 100 ms before it
         // would have added 100.
         inner.reset();
         app.timers().performDetached(100, [outer, &runs] {
           ++runs;
           *outer = {};
         });
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, so entries left by one cannot change the counts of the next.
    auto runner = freshRunner();
    App& app = runner->app();
    int runs = 0;
    c.arm(app, runs);
    // Goes well past the 1000 ms timers that keep handles alive, so those have run out too and the
    // lists can be expected empty.
    runner->runFor(2000);
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(app.timers().pendingCount(), 0U);
    EXPECT_EQ(app.tweens().runningCount(), 0U);
  }
}

}  // namespace
}  // namespace platform
