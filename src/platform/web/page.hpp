#pragma once

#include <deque>
#include <optional>
#include <string>

#include "platform/app.hpp"
#include "platform/backend.hpp"
#include "platform/loop.hpp"
#include "platform/web/audio.hpp"
#include "platform/web/measurer.hpp"
#include "platform/web/renderer.hpp"

namespace platform::web {

class Backend : public platform::Backend {
 public:
  Backend(LetterboxSettings letterbox, long long calendarSeconds)
      : renderer_(letterbox), calendarSeconds_(calendarSeconds) {}
  AudioDevice& audioDevice() override { return audio_; }
  TextMeasurer& textMeasurer() override { return measurer_; }
  long long calendarSeconds() override { return calendarSeconds_; }
  Renderer& renderer() { return renderer_; }

 private:
  WebAudio audio_;
  CanvasTextMeasurer measurer_;
  Renderer renderer_;
  long long calendarSeconds_;
};

// Sizes the canvas to the page's device pixels and tells the renderer; true when that changed.
bool fitCanvas(Renderer& renderer);

// The device the page is: platform "web", the screen cut to the visible area in device pixels,
// and the page's safe-area insets in content units from the edges of that area.
DeviceProfile pageProfile(const Renderer& renderer);

// The loop's host in a page: the browser calls the loop back (animation frames, timeouts), so
// nothing here sleeps. Input comes from the page's event handlers as it arrives and is queued at
// the next pass.
class Host final : public platform::Host {
 public:
  explicit Host(Renderer& renderer);

  void poll(Loop& loop) override;
  double realMs() override;
  void sleepUntil(double ms) override { (void)ms; }
  std::optional<platform::Letterbox> output() override { return renderer_.letterbox(); }
  void present(const DrawList& list) override;
  bool stopRequested() const override { return false; }
  // Whether the last pass painted: the page then keeps to animation frames.
  bool takePresented();

  // From the page: a pointer at canvas device pixels, a key by its name, a resize, going out of
  // sight. A name that is not one lowercase word is dropped.
  void pointer(TouchPhase phase, int id, double x, double y);
  void key(const std::string& name, bool down);
  void resized() { resized_ = true; }
  void visible(bool shown) { visible_ = shown; }
  // A picture came in: painted where it was waiting.
  void repaint() { repaint_ = true; }

 private:
  Renderer& renderer_;
  double start_;
  std::deque<Input> pending_;
  bool resized_ = false;
  bool repaint_ = false;
  bool presented_ = false;
  std::optional<bool> visible_;
};

}  // namespace platform::web
