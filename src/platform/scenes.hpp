#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/clock.hpp"
#include "platform/device.hpp"
#include "platform/display.hpp"
#include "platform/signal.hpp"

namespace platform {

// Transition effects as data, interpreted by the scene manager. W and H are the width and
// height of the visible area (the screen edges), so "beyond an edge" is off the real screen.
//
//   effect      entering view starts at     view left behind goes to   hidden overlay goes to
//   none        its place, at once          hidden at once             removed at once
//   crossFade   alpha 0                     alpha 0                    alpha 0
//   slideLeft   x = +W                      x = -W                     x = -W
//   slideRight  x = -W                      x = +W                     x = +W
//   fromLeft    x = -W                      stays still                x = -W (back out)
//   fromTop     y = -H                      stays still                y = -H (back up)
//
// Views move linearly; at the end every position and alpha is set exactly.
enum class Effect { none, crossFade, slideLeft, slideRight, fromLeft, fromTop };
const char* toString(Effect effect);

using SceneParams = nlohmann::json;  // null when a go-to carries none

// One scene of the catalogue. The manager makes its view and calls these at the moments named.
class Scene {
 public:
  virtual ~Scene() = default;
  // The view while it is on the stage. Once it has gone (a handler still running after its scene
  // was removed), a loose group of the scene's own that nobody sees, so late writes go nowhere.
  Group& view() const {
    if (Group* view = view_.get()) return *view;
    if (!loose_) loose_ = std::make_unique<Group>();
    return *loose_;
  }
  bool hasView() const { return view_.onStage(); }

  virtual void create(const SceneParams& params) { (void)params; }
  virtual void willEnter() {}
  virtual void didEnter() {}
  virtual void willExit() {}
  virtual void didExit() {}
  virtual void destroy() {}

 private:
  friend class SceneManager;
  Ref<Group> view_;
  mutable std::unique_ptr<Group> loose_;
};

// The moments a scene hears about, named as its handlers are.
enum class SceneNotice { create, willEnter, didEnter, willExit, didExit, destroy };
const char* toString(SceneNotice notice);

// gotoScene, showOverlay, hideOverlay, remove: a request, as made.
// notify: a notification sent to scene `name`.
// ignored: the request just reported was dropped.
enum class SceneOpKind { gotoScene, showOverlay, hideOverlay, remove, notify, ignored };
// As traces name them: "goto", "showOverlay", "hideOverlay", "remove", "notify", "ignored".
const char* toString(SceneOpKind kind);

// One request or notification, as a trace records it.
struct SceneOp {
  SceneOpKind op = SceneOpKind::notify;
  std::string name;
  Effect effect = Effect::none;
  double time = 0;
  SceneParams params;
  SceneNotice notice = SceneNotice::create;  // for notify
  // For ignored: "unknown" (no such scene in the catalogue), "current" (already shown or being
  // entered), "overlay" (a go-to to a shown overlay), "fullScene" (an overlay request for a
  // full scene), "noOverlay" (nothing to hide), "absent" (nothing to remove), "otherTouch"
  // (another touch's handler has already started a go-to).
  std::string why;
};

// Runs the scenes: one current full scene, at most one modal overlay above it.
//
// Timing: every effect runs on the manager's own animation, advanced by step(); cancelling the
// application's tweens never touches it. An effect of time T requested at time t ends on the
// first step whose clock reads t + T (within timeTolerance); Effect::none or a time of 0 ends
// inside the request, so didEnter / didExit / destroy have run when the call returns.
//
// Order of a go-to from A (with overlay O shown) to B:
//   B.create (first entry only), A.willExit, O.willExit, B.willEnter, [effect],
//   A.didExit, O.didExit, O.destroy, B.didEnter.
// The overlay leaves together with A, moved the way A is, and is destroyed once the effect has
// ended: it is never left on screen. A hears willExit before O, so an overlay's fade started
// in its willExit survives a cancel-all made in A's willExit. A's view is hidden, not destroyed.
//
// Choices:
// - Touches: while any effect runs, a transparent shield above the scenes swallows every touch
//   that begins, and the rest of that touch, even after the effect has ended, unless the touch
//   is taken away for everything first (forgetTouch). A child tapping fast cannot press a
//   button that is still sliding, nor press twice.
// - A go-to to the scene that is current or being entered is ignored (reported as "ignored")
//   and leaves any running effect alone, as is showing the overlay already shown or entering.
// - Any go-to first brings every running effect to its end at once (with its notifications),
//   then starts. Showing or hiding an overlay finishes only that overlay's own entry.
// - Hiding an overlay and showing another in the same step: the leaving one keeps sliding out
//   while the new one enters; it is destroyed when its own effect ends.
// - Showing an overlay while another is shown replaces it at once: the old one hears willExit,
//   didExit and destroy, then the new one is created and enters.
// - Removing the current scene or overlay sends its hide notifications first; removing a scene
//   that is not shown only destroys it. A scene may remove itself in any of its handlers.
// - Touches that end together: once one touch's handler starts a go-to, every request made by
//   another touch's handler is dropped (reported as "otherTouch") until the step that ends the
//   frame, or the go-to's effect if that lasts longer. That handler's own further requests, and
//   those the notifications make, still run. Two fingers lifted at once cannot leave a menu
//   over the scene being entered.
// - Unknown names are a fault of the build: nothing happens, observers hear "ignored".
// - Scene objects that were removed are deleted in the next step(), never while one of their
//   handlers may still be running.
// Every request made from inside a notification is handled at once, in the order made.
class SceneManager {
 public:
  using Factory = std::function<std::unique_ptr<Scene>()>;
  // `edges` are the visible area's edges in content units (App passes Device::edges()).
  SceneManager(Stage& stage, const Clock& clock, ScreenEdges edges = {});
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  ScreenEdges edges() const;

  void add(const std::string& name, Factory factory);
  void gotoScene(const std::string& name, Effect effect = Effect::none, double timeMs = 0, SceneParams params = {});
  // Overlays are always modal: their view lets no touch through to the scene below.
  void showOverlay(const std::string& name, Effect effect = Effect::none, double timeMs = 0);
  void hideOverlay(Effect effect = Effect::none, double timeMs = 0);
  void removeScene(const std::string& name);
  // Requests made between these come from the handlers of touch `id` (App brackets each touch
  // it delivers); requests made outside come from no touch.
  void beginTouch(int id);
  void endTouch();
  // A number that changes whenever the current scene or overlay does (a go-to starts, an overlay
  // is shown, hidden or removed): the screen a touch began on is gone once it differs.
  std::uint64_t screen() const;
  // Touch `id` was taken away for everything: the shield no longer waits for its end.
  void forgetTouch(int id);

  // The full scene that is current or being entered; "" before the first go-to.
  std::string currentScene() const;
  // The overlay shown or entering; "" when none (one that is leaving no longer counts).
  std::string currentOverlay() const;
  // The scene object while it exists (created and not yet destroyed), else null.
  Scene* find(const std::string& name) const;
  // The name of the scene whose view this is, or "" (dumps label each view with its scene).
  std::string nameOfView(const DisplayObject& view) const;
  bool transitioning() const;
  // Whether touches are being held back (an effect runs, or a touch begun during one goes on).
  bool blockingTouches() const;

  // Advances the effects; called once per frame.
  void step();
  // Observers see every request and notification as it happens (traces, tests).
  Connection observe(std::function<void(const SceneOp&)> observer);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
