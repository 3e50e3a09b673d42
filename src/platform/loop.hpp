#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/app.hpp"
#include "platform/drawlist.hpp"
#include "platform/schedule.hpp"

namespace platform {

class Loop;

// What a backend gives the frame loop: input, real time, sleep and pictures. The loop decides
// when frames run and when a picture is worth showing; the host only carries it out.
class Host {
 public:
  virtual ~Host() = default;
  // Queues the input that arrived since the last call into loop.app(); it is delivered in the
  // next frame. This is also where the host calls loop.repaint(), suspend() and resume().
  virtual void poll(Loop& loop) = 0;
  // Real ms since the loop started.
  virtual double realMs() = 0;
  // Waits until realMs() reaches `ms` (or not at all when it has), or until input arrives if the
  // host can tell; waking early or late only moves when frames run in real time, never the game
  // time they run at.
  virtual void sleepUntil(double ms) = 0;
  // The letterbox of the output a picture would go to now; none: the host shows nothing, and
  // no draw list is made.
  virtual std::optional<Letterbox> output() = 0;
  virtual void present(const DrawList& list) = 0;
  // The host's own reason to end (its window was closed).
  virtual bool stopRequested() const = 0;
};

struct LoopOptions {
  int maxFrames = 0;   // ends the run after this frame (0: no bound)
  int maxCatchUp = 5;  // frames run to catch up with real time before the lag is dropped
  // Whether the game asking to exit ends the loop; a test harness that decides for itself turns it off.
  bool endsOnExitRequest = true;
  // When nothing moves and no timer is due, run() sleeps until the next due time (or input)
  // instead of waking every frame; the frames slept through run on waking, in order, before
  // the new input, so they are the frames that would have run, all empty.
  bool sleepsWhenQuiet = false;
  std::function<void(App&)> afterFrame{};  // after every frame that ran (pictures, traces, recordings)
};

// The one frame loop of every backend. Frame n runs at n * 1000 / 30 ms of game time, however
// the host sleeps, so a recording replays frame for frame. Each pass: poll the host's input;
// stop if asked; run the frames now due, each followed by the after-frame hook; present the
// stage's draw list if its digest changed or a repaint was asked for. A host with a blocking
// sleep calls run(); one called back by its platform (a browser's animation frames) calls
// iterate() each time and may look at nextDue().
class Loop {
 public:
  Loop(App& app, Host& host, LoopOptions options = {});

  // Passes and sleeps until the loop is over.
  void run();
  // One pass; returns whether the loop goes on.
  bool iterate();
  bool over() const;
  // The real time to wake for the next pass.
  double nextDue();
  // The real time run() sleeps until: nextDue(), or later while the game is quiet.
  double wakeAt();

  // The next picture is presented whatever its digest (the output was resized or exposed).
  void repaint() { repaint_ = true; }
  // Real time stops counting as game time until resume(): no frame runs and nothing is shown
  // meanwhile, and the time is dropped rather than caught up (a hidden page, a minimised window).
  // The app hears of it, so the music pauses for as long.
  void suspend();
  void resume();

  App& app() { return app_; }

 private:
  void show();
  void runFrame(int n);
  bool runQuietFrames();
  void noteQuiet();

  App& app_;
  Host& host_;
  LoopOptions options_;
  FrameSchedule schedule_;
  bool ended_ = false;   // maxFrames reached
  bool repaint_ = true;  // the output has never been painted
  std::optional<std::uint64_t> shown_;
  // The last frame that can do nothing without new input, while sleeping when quiet.
  std::optional<int> quietThrough_;
};

}  // namespace platform
