/*
 * Keeps named scenes on a stage, one current and at most one overlay above it, and animates the
 * changes between them. A request is reported to observers first, then checked, and effects that
 * stand in its way are brought to their end. It then changes the current scene or overlay and
 * hands start() the view moves plus the notifications to send before and after them. Effects with
 * a duration wait in `running` until step() moves their views or finishes them. Handlers may make
 * requests of their own, so the request methods look at the state again after finishing effects or
 * creating a scene.
 */
#include "platform/scenes.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace platform {

// The switch names each effect and has no default, so a compiler that warns about unhandled
// enumerators points here when one is added. The return after it covers a value outside the
// enumeration.
const char* toString(Effect effect) {
  switch (effect) {
    case Effect::none:
      return "none";
    case Effect::crossFade:
      return "crossFade";
    case Effect::slideLeft:
      return "slideLeft";
    case Effect::slideRight:
      return "slideRight";
    case Effect::fromLeft:
      return "fromLeft";
    case Effect::fromTop:
      return "fromTop";
  }
  return "none";
}

const char* toString(SceneNotice notice) {
  switch (notice) {
    case SceneNotice::create:
      return "create";
    case SceneNotice::willEnter:
      return "willEnter";
    case SceneNotice::didEnter:
      return "didEnter";
    case SceneNotice::willExit:
      return "willExit";
    case SceneNotice::didExit:
      return "didExit";
    case SceneNotice::destroy:
      return "destroy";
  }
  return "create";
}

const char* toString(SceneOpKind kind) {
  switch (kind) {
    case SceneOpKind::gotoScene:
      return "goto";
    case SceneOpKind::showOverlay:
      return "showOverlay";
    case SceneOpKind::hideOverlay:
      return "hideOverlay";
    case SceneOpKind::remove:
      return "remove";
    case SceneOpKind::notify:
      return "notify";
    case SceneOpKind::ignored:
      return "ignored";
  }
  return "notify";
}

namespace {

// Position and opacity of a scene's view. The defaults are the rest pose, so Pose{} means "in its
// place, fully opaque" throughout the code below.
struct Pose {
  double x = 0;
  double y = 0;
  double alpha = 1;
};

void place(Group& view, const Pose& pose) {
  view.x = pose.x;
  view.y = pose.y;
  view.alpha = pose.alpha;
}

// Bigger than any screen: the shield must cover the visible area whatever its shape.
constexpr double shieldSize = 100000;
// Guards against handlers that keep requesting new effects from inside finished ones.
constexpr int maxFinishRounds = 64;

}  // namespace

// All the manager's state; the public methods at the end only forward to it or read it. The stage
// holds the views, which are reached through Ref and may be gone, so each use checks the pointer
// first.
struct SceneManager::Impl {
  // One created scene. It is shared because the steps of an effect's script keep it alive after it
  // has left `scenes`. destroy() moves `scene` out, so code holding an old entry must look at
  // `gone` before it touches `scene`.
  struct Entry {
    std::string name;
    std::unique_ptr<Scene> scene;
    bool overlay = false;
    bool dying = false;  // its destroy notification has started
    bool gone = false;   // destroyed: it hears nothing more
    // True from just before willExit until just before didExit. removeScene reads it to send the
    // didExit that the effect's script can no longer deliver once the scene is gone.
    bool owesDidExit = false;
  };
  using EntryPtr = std::shared_ptr<Entry>;

  // One view's path during an effect. `from` is set when the effect starts, apply() works out the
  // points between, and settle() sets the final pose.
  struct Move {
    Ref<Group> view;
    Pose from;
    Pose to;
    bool hideAtEnd = false;  // a full scene left behind: kept, hidden, back in its place
  };

  // An effect with its notifications as one script: the part before `barrier` runs when it
  // starts, the rest when it ends. Draining by index lets a nested request finish it from
  // inside one of its own notifications without any step running twice or out of order.
  struct Transition {
    std::vector<std::function<void()>> script;
    // Index of the next script step to run. It only grows, which is what keeps a step from running
    // twice.
    std::size_t next = 0;
    std::size_t barrier = 0;
    std::vector<Move> moves;
    // The scenes finishInvolving() looks for. A go-to without a previous scene or overlay leaves
    // empty pointers here, which match no real entry.
    std::vector<std::weak_ptr<Entry>> involves;
    double startMs = 0;
    double timeMs = 0;
    // Set once the whole script has run. Snapshots and claims may still hold the effect after it
    // has left `running`, and they tell by this flag that it is over.
    bool done = false;
  };
  using TransitionPtr = std::shared_ptr<Transition>;

  Impl(Stage& s, const Clock& c, ScreenEdges e) : stage(s), clock(c), edges(e) {}

  Stage& stage;
  const Clock& clock;
  ScreenEdges edges;
  std::map<std::string, Factory> catalogue;
  // Scenes that exist, by name: shown ones, full scenes left hidden, and overlays still on their
  // way out. An entry stays here until destroy().
  std::map<std::string, EntryPtr> scenes;
  EntryPtr current;
  EntryPtr overlay;
  std::vector<TransitionPtr> running;
  // Scene objects already destroyed as far as the game knows, kept until step() so that a handler
  // still on the call stack does not lose its object.
  std::vector<std::unique_ptr<Scene>> retired;
  Signal<const SceneOp&> observers;
  Ref<Rect> shield;
  // Touches that began on the shield during an effect and have not ended. While there are some,
  // the shield stays even if no effect runs.
  std::set<int> heldTouches;
  // The touch whose handlers are running, and the one whose handler started a go-to, with the
  // effects it started: until they and the frame are over, other touches' requests are dropped.
  std::optional<int> touching;
  std::optional<int> claimant;
  std::vector<std::weak_ptr<Transition>> claimed;

  // Counts every change of the current scene or overlay: a touch belongs to the screen it began on.
  std::uint64_t screen = 0;
  // Counts only a real change; setting the same entry again leaves the number alone. A go-to that
  // also drops an overlay raises it twice, say from 4 to 6, so compare it for difference and not
  // for a step of one.
  void setCurrent(const EntryPtr& e) {
    if (current != e) ++screen;
    current = e;
  }
  void setOverlay(const EntryPtr& e) {
    if (overlay != e) ++screen;
    overlay = e;
  }

  double width() const { return edges.right - edges.left; }
  double height() const { return edges.bottom - edges.top; }

  // Called before any check, so observers hear a request even if it is dropped, followed by its
  // "ignored". The notice in the record is only a filler here.
  void request(SceneOpKind kind, const std::string& name, Effect effect = Effect::none, double timeMs = 0,
               const SceneParams& params = {}) const {
    observers.emit({kind, name, effect, timeMs, params, SceneNotice::create, ""});
  }
  void ignored(const std::string& name, const char* why) const {
    observers.emit({SceneOpKind::ignored, name, Effect::none, 0, {}, SceneNotice::create, why});
  }

  EntryPtr find(const std::string& name) const {
    auto it = scenes.find(name);
    return it == scenes.end() ? nullptr : it->second;
  }

  // Observers hear of the notification before the scene does, so a trace shows it ahead of
  // whatever requests its handler makes. Null and destroyed entries are skipped, which lets a
  // script run on after one of its scenes was removed halfway.
  void notify(const EntryPtr& e, SceneNotice notice, const SceneParams* params = nullptr) {
    if (!e || e->gone) return;
    observers.emit({SceneOpKind::notify, e->name, Effect::none, 0, params ? *params : SceneParams{}, notice, ""});
    Scene& scene = *e->scene;
    switch (notice) {
      case SceneNotice::create:
        scene.create(params ? *params : SceneParams{});
        break;
      case SceneNotice::willEnter:
        scene.willEnter();
        break;
      case SceneNotice::didEnter:
        scene.didEnter();
        break;
      case SceneNotice::willExit:
        // Set before the handler runs, because the handler may remove its own scene and
        // removeScene must then find the flag up.
        e->owesDidExit = true;
        scene.willExit();
        break;
      case SceneNotice::didExit:
        e->owesDidExit = false;
        scene.didExit();
        break;
      case SceneNotice::destroy:
        scene.destroy();
        break;
    }
  }

  // --- poses of the effects ---

  Pose enterFrom(Effect effect) const {
    // The pose an entering view starts from, as an offset from its rest pose. With edges from -40
    // to 520 the width is 560, so slideLeft starts at x = 560 and what belongs at the left edge
    // begins at 520, just past the right one.
    switch (effect) {
      case Effect::crossFade:
        return {0, 0, 0};
      case Effect::slideLeft:
        return {width(), 0, 1};
      case Effect::slideRight:
      case Effect::fromLeft:
        return {-width(), 0, 1};
      case Effect::fromTop:
        return {0, -height(), 1};
      case Effect::none:
        break;
    }
    return {};
  }

  // Where a full scene (and an overlay leaving with it) goes when another one enters.
  Pose leaveTo(Effect effect) const {
    switch (effect) {
      case Effect::crossFade:
        return {0, 0, 0};
      case Effect::slideLeft:
        return {-width(), 0, 1};
      case Effect::slideRight:
        return {width(), 0, 1};
      // These effects leave the old scene where it is while the new one comes in over it; settle()
      // hides it at the end.
      case Effect::fromLeft:
      case Effect::fromTop:
      case Effect::none:
        break;
    }
    return {};
  }

  // Where a hidden overlay goes: the slides as above, the entries back the way they came.
  Pose hideTo(Effect effect) const {
    switch (effect) {
      case Effect::fromLeft:
        return {-width(), 0, 1};
      case Effect::fromTop:
        return {0, -height(), 1};
      default:
        return leaveTo(effect);
    }
  }

  // --- lifetime of scenes ---

  EntryPtr create(const std::string& name, const SceneParams& params, bool asOverlay) {
    // Makes the scene and its view, registers the entry, and only then calls the create handler,
    // so that the handler can use its view and find its scene by name. Returns null when no scene
    // could be made. The entry may already be gone on return if the handler removed it.
    auto it = catalogue.find(name);
    if (it == catalogue.end() || !it->second) return nullptr;
    std::unique_ptr<Scene> scene = it->second();
    if (!scene) {
      ignored(name, "unknown");
      return nullptr;
    }
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->overlay = asOverlay;
    entry->scene = std::move(scene);
    Group& view = stage.add<Group>();
    view.name = name;
    view.modal = asOverlay;
    entry->scene->view_ = Ref<Group>(&view);
    scenes[name] = entry;
    // The new view has just been added to the stage, so a shield left by a running effect or a
    // held touch is put back above it.
    raiseShield();
    notify(entry, SceneNotice::create, &params);
    return entry;
  }

  // Runs at most once per scene. `dying` goes up before the handler, so a removal made inside it
  // does nothing, while `gone` goes up after it, since notify() would otherwise skip the destroy
  // notice itself.
  void destroy(const EntryPtr& e) {
    if (!e || e->dying) return;
    e->dying = true;
    notify(e, SceneNotice::destroy);
    e->gone = true;
    auto it = scenes.find(e->name);
    // The destroy handler may have shown an overlay of the same name, which puts a new entry under
    // it; that one must stay.
    if (it != scenes.end() && it->second == e) scenes.erase(it);
    if (current == e) setCurrent(nullptr);
    if (overlay == e) setOverlay(nullptr);
    if (Group* view = e->scene->view_.get()) view->removeSelf();
    // A handler of this scene may be running right now; delete it only in the next step.
    retired.push_back(std::move(e->scene));
  }

  // --- effects ---

  void apply(const Transition& t, double progress) {
    for (const Move& m : t.moves) {
      Group* view = m.view.get();
      if (!view) continue;
      view->x = m.from.x + (m.to.x - m.from.x) * progress;
      view->y = m.from.y + (m.to.y - m.from.y) * progress;
      view->alpha = m.from.alpha + (m.to.alpha - m.from.alpha) * progress;
    }
  }

  // Sets the final poses directly instead of calculating them, so no rounding remains. A full
  // scene left behind is hidden and returned to the rest pose. It runs as a script step between
  // the two groups of notifications, so didExit and didEnter handlers find the views already in
  // place.
  void settle(const Transition& t) {
    for (const Move& m : t.moves) {
      Group* view = m.view.get();
      if (!view) continue;
      if (m.hideAtEnd) {
        view->visible = false;
        place(*view, Pose{});
      } else {
        place(*view, m.to);
      }
    }
  }

  // `next` moves on before the action runs. If step 1 of 5 makes a request that finishes this same
  // effect, the inner call runs steps 2 to 4, and the outer loop then finds nothing left to do.
  void drain(const TransitionPtr& t, std::size_t upTo) {
    while (t->next < upTo) {
      std::function<void()> action = t->script[t->next++];
      action();
    }
  }

  // Runs whatever is left of the script, opening notifications included. Finishing an effect from
  // inside one of its own steps is fine: the outer call finds the script used up, and the second
  // erase removes nothing.
  void finish(const TransitionPtr& t) {
    TransitionPtr keep = t;  // NOLINT(performance-unnecessary-copy-initialization): outlives its erasure
    drain(keep, keep->script.size());
    keep->done = true;
    running.erase(std::remove(running.begin(), running.end(), keep), running.end());
  }

  // Takes the first effect anew each round, because the handlers it runs may finish others or
  // start new ones. After the last permitted round some may still be running.
  void finishAll() {
    for (int round = 0; !running.empty() && round < maxFinishRounds; ++round) finish(running.front());
  }

  // Works on a copy, since finish() changes `running`, and skips effects that an earlier one's
  // handlers have finished meanwhile.
  void finishInvolving(const EntryPtr& e) {
    std::vector<TransitionPtr> snapshot = running;
    for (const TransitionPtr& t : snapshot) {
      if (t->done) continue;
      bool involved = std::any_of(t->involves.begin(), t->involves.end(),
                                  [&](const std::weak_ptr<Entry>& w) { return w.lock() == e; });
      if (involved) finish(t);
    }
  }

  // `before` runs now, `after` once the effect has ended; poses are set before either.
  TransitionPtr start(Effect effect, double timeMs, std::vector<Move> moves, std::vector<EntryPtr> involves,
                      std::vector<std::function<void()>> before, std::vector<std::function<void()>> after) {
    auto t = std::make_shared<Transition>();
    t->moves = std::move(moves);
    for (const EntryPtr& e : involves) t->involves.push_back(e);
    t->startMs = clock.now();
    // Effect::none ignores the time given, and a negative time counts as 0; both end before
    // start() returns.
    t->timeMs = effect == Effect::none ? 0 : std::max(0.0, timeMs);
    Transition* raw = t.get();
    t->script = std::move(before);
    t->barrier = t->script.size();
    // Captures a plain pointer because the transition owns this script: a shared one would make it
    // own itself and never be freed. The pointer is good whenever the step runs, as whoever drains
    // the script holds the transition.
    t->script.emplace_back([this, raw] { settle(*raw); });
    for (auto& a : after) t->script.push_back(std::move(a));

    for (const Move& m : t->moves) {
      if (Group* view = m.view.get()) place(*view, m.from);
    }
    // Listed before its opening notifications run, so that a request made in one of them can find
    // this effect and finish it. That is why `done` is checked below before finishing it here.
    running.push_back(t);
    drain(t, t->barrier);
    if (!t->done && t->timeMs <= timeTolerance) finish(t);
    updateShield();
    return t;
  }

  // --- touches during effects ---

  void raiseShield() {
    if (Rect* s = shield.get()) stage.toFront(*s);
  }

  // Brings the shield in line with the effects and held touches. It is made for the first running
  // effect, raised while any runs, and taken away once none runs and no held touch remains.
  void updateShield() {
    if (!running.empty()) {
      if (!shield) {
        Rect& s = stage.add<Rect>(shieldSize, shieldSize);
        s.name = "sceneShield";
        s.x = (edges.left + edges.right) / 2;
        s.y = (edges.top + edges.bottom) / 2;
        // Not drawn, but marked hit-testable so that it still receives touches.
        s.visible = false;
        s.isHitTestable = true;
        s.touchHandler = [this](TouchEvent& event) { return onShieldTouch(event); };
        shield = Ref<Rect>(&s);
      }
      raiseShield();
    } else if (heldTouches.empty()) {
      if (Rect* s = shield.get()) s->removeSelf();
      shield = {};
    }
  }

  // Returning true swallows the event. A touch is held from its beginning during an effect until
  // it ends or is cancelled, and that last event is swallowed too, so nothing below sees half a
  // touch. Touches that did not begin here pass through.
  bool onShieldTouch(const TouchEvent& event) {
    if (event.phase == TouchPhase::began) {
      if (running.empty()) {
        // A stale touch (its end went elsewhere) must not hold the game back.
        heldTouches.erase(event.id);
        return false;
      }
      heldTouches.insert(event.id);
      return true;
    }
    if (heldTouches.count(event.id) == 0) return false;
    if (event.phase == TouchPhase::ended || event.phase == TouchPhase::cancelled) heldTouches.erase(event.id);
    return true;
  }

  // --- requests ---

  bool fromOtherTouch(const std::string& name) const {
    // Only a request from a second touch is dropped. If touch 1 started a go-to, a request from
    // touch 2's handler stops here, while one from touch 1 or from outside any touch goes on.
    if (!claimant || !touching || *touching == *claimant) return false;
    ignored(name, "otherTouch");
    return true;
  }

  // Called from step() only. An instant go-to is already done when it is claimed, yet its claim
  // holds until then, which covers another finger lifted in the same frame.
  void releaseClaim() {
    const bool over = std::all_of(claimed.begin(), claimed.end(), [](const std::weak_ptr<Transition>& w) {
      TransitionPtr t = w.lock();
      return !t || t->done;
    });
    if (!over) return;
    claimant.reset();
    claimed.clear();
  }

  // The order matters: report, drop what does not apply, finish running effects, create the scene
  // if needed, and only then read and change the current scene and overlay. The steps before that
  // can run handlers that change both.
  void gotoScene(const std::string& name, Effect effect, double timeMs, const SceneParams& params) {
    request(SceneOpKind::gotoScene, name, effect, timeMs, params);
    if (fromOtherTouch(name)) return;
    if (catalogue.count(name) == 0) return ignored(name, "unknown");
    // Asked again for the scene being entered (the splash tapped twice): its effect goes on.
    if (current && current->name == name) return ignored(name, "current");
    // The handlers this runs may themselves go to `name`, hence the same check again on the next
    // line.
    finishAll();
    if (current && current->name == name) return ignored(name, "current");
    EntryPtr next = find(name);
    if (next && next->overlay) return ignored(name, "overlay");
    if (!next) {
      next = create(name, params, false);
      if (!next) return;
      // The create handler may itself have made requests; let them settle first.
      finishAll();
      // The create handler may have removed its own scene, or gone to it already; either way
      // nothing is left to enter.
      if (next->gone || current == next) return;
    }

    EntryPtr prev = current;
    EntryPtr over = overlay;
    // Changed before the effect starts, so handlers that ask see the new scene as current, and a
    // repeated go-to to it is ignored.
    setCurrent(next);
    setOverlay(nullptr);

    std::vector<Move> moves;
    if (Group* view = next->scene->view_.get()) {
      // A scene that was left earlier is still hidden from settle(). Bringing it to the front
      // could put it over a shield that is still there, so the shield is raised again after it.
      view->visible = true;
      stage.toFront(*view);
      raiseShield();
      moves.push_back({Ref<Group>(view), enterFrom(effect), Pose{}, false});
    }
    if (prev) {
      if (Group* view = prev->scene->view_.get()) moves.push_back({Ref<Group>(view), Pose{}, leaveTo(effect), true});
    }
    if (over) {
      if (Group* view = over->scene->view_.get()) {
        // Starts from where the overlay is now and not from the rest pose, so a view its scene has
        // moved does not jump.
        moves.push_back({Ref<Group>(view), Pose{view->x, view->y, view->alpha}, leaveTo(effect), false});
      }
    }

    std::vector<std::function<void()>> before;
    std::vector<std::function<void()>> after;
    if (prev) before.emplace_back([this, prev] { notify(prev, SceneNotice::willExit); });
    if (over) before.emplace_back([this, over] { notify(over, SceneNotice::willExit); });
    before.emplace_back([this, next] { notify(next, SceneNotice::willEnter); });
    if (prev) after.emplace_back([this, prev] { notify(prev, SceneNotice::didExit); });
    if (over) {
      after.emplace_back([this, over] { notify(over, SceneNotice::didExit); });
      after.emplace_back([this, over] { destroy(over); });
    }
    after.emplace_back([this, next] { notify(next, SceneNotice::didEnter); });
    TransitionPtr t = start(effect, timeMs, std::move(moves), {prev, over, next}, std::move(before), std::move(after));
    // The touch is still set during requests made from notifications, so a go-to started by one of
    // those joins the same claim.
    if (touching) {
      claimant = touching;
      claimed.push_back(t);
    }
  }

  // Takes the shown overlay away at once, with its hide notifications.
  void replaceOverlay() {
    // Goes round again because the old overlay's handlers may show another one, which has to leave
    // as well. The number of rounds is bounded in case they keep doing so.
    for (int round = 0; overlay && round < maxFinishRounds; ++round) {
      EntryPtr old = overlay;
      finishInvolving(old);
      // Finishing its entry ran didEnter, which may have hidden or replaced the overlay; look
      // again at what is shown now.
      if (overlay != old) continue;
      setOverlay(nullptr);
      start(Effect::none, 0, {}, {old}, {[this, old] { notify(old, SceneNotice::willExit); }},
            {[this, old] { notify(old, SceneNotice::didExit); }, [this, old] { destroy(old); }});
    }
  }

  void showOverlay(const std::string& name, Effect effect, double timeMs) {
    request(SceneOpKind::showOverlay, name, effect, timeMs);
    if (fromOtherTouch(name)) return;
    if (catalogue.count(name) == 0) return ignored(name, "unknown");
    if (overlay && overlay->name == name) return ignored(name, "current");
    // An entry of this name that is not the shown overlay is either a full scene, which is
    // refused, or an overlay on its way out. Finishing that one's effect normally destroys it, and
    // the destroy() after it then does nothing.
    if (EntryPtr existing = find(name)) {
      if (!existing->overlay) return ignored(name, "fullScene");
      // The same overlay still sliding out: it goes now, so the new showing is a fresh one.
      finishInvolving(existing);
      destroy(existing);
    }
    replaceOverlay();

    EntryPtr entry = create(name, {}, true);
    if (!entry) return;
    // The create handler can remove the new overlay, which ends the request, or show a different
    // one, which is replaced before this one takes its place.
    if (entry->gone) return;
    if (overlay && overlay != entry) replaceOverlay();
    setOverlay(entry);

    std::vector<Move> moves;
    if (Group* view = entry->scene->view_.get()) moves.push_back({Ref<Group>(view), enterFrom(effect), Pose{}, false});
    start(effect, timeMs, std::move(moves), {entry}, {[this, entry] { notify(entry, SceneNotice::willEnter); }},
          {[this, entry] { notify(entry, SceneNotice::didEnter); }});
  }

  void hideOverlay(Effect effect, double timeMs) {
    request(SceneOpKind::hideOverlay, overlay ? overlay->name : "", effect, timeMs);
    if (fromOtherTouch(overlay ? overlay->name : "")) return;
    if (!overlay) return ignored("", "noOverlay");
    EntryPtr o = overlay;
    // An overlay still entering has arrived before it leaves.
    finishInvolving(o);
    // Its didEnter handler may have hidden, removed or replaced it, and then there is nothing left
    // to hide.
    if (overlay != o) return;
    // Cleared at the start of the effect and not at its end, so another overlay can be shown while
    // this one leaves.
    setOverlay(nullptr);

    std::vector<Move> moves;
    if (Group* view = o->scene->view_.get()) {
      moves.push_back({Ref<Group>(view), Pose{view->x, view->y, view->alpha}, hideTo(effect), false});
    }
    start(effect, timeMs, std::move(moves), {o}, {[this, o] { notify(o, SceneNotice::willExit); }},
          {[this, o] { notify(o, SceneNotice::didExit); }, [this, o] { destroy(o); }});
  }

  // A shown scene goes through an instant effect, which gives it willExit, didExit and destroy in
  // that order before the call returns. One that is not shown is destroyed directly.
  void removeScene(const std::string& name) {
    request(SceneOpKind::remove, name);
    if (fromOtherTouch(name)) return;
    EntryPtr e = find(name);
    if (!e) return ignored(name, "absent");
    if (e == overlay || e == current) {
      // A shown scene hears that it leaves before it is destroyed.
      finishInvolving(e);
      if (e->gone) return;
      if (e == overlay) setOverlay(nullptr);
      const bool wasCurrent = e == current;
      if (wasCurrent) setCurrent(nullptr);
      std::vector<Move> moves;
      if (Group* view = e->scene->view_.get()) moves.push_back({Ref<Group>(view), Pose{}, Pose{}, wasCurrent});
      start(Effect::none, 0, std::move(moves), {e}, {[this, e] { notify(e, SceneNotice::willExit); }},
            {[this, e] { notify(e, SceneNotice::didExit); }, [this, e] { destroy(e); }});
      return;
    }
    // Removed while it leaves (from its own willExit, say): it still hears that it has gone.
    if (e->owesDidExit) notify(e, SceneNotice::didExit);
    destroy(e);
  }

  // Works on a copy of the list, so an effect started by a handler during this step gets its first
  // movement in the next one.
  void step() {
    retired.clear();
    std::vector<TransitionPtr> snapshot = running;
    const double now = clock.now();
    for (const TransitionPtr& t : snapshot) {
      // Skips effects finished by an earlier one's handlers, and those whose opening notifications
      // are not through yet.
      if (t->done || t->next < t->barrier) continue;
      const double elapsed = now - t->startMs;
      if (elapsed + timeTolerance >= t->timeMs) {
        finish(t);
      } else {
        // An effect of 400 ms begun at 1000 is a quarter done at 1100: with a width of 480,
        // slideLeft has the new view at x = 360 and the old one at -120. A clock reading before
        // the start counts as no progress. start() has already finished the effects too short to
        // divide by.
        apply(*t, std::max(0.0, elapsed / t->timeMs));
      }
    }
    updateShield();
    releaseClaim();
    // Nothing of a removed scene can be running here: the loop called us directly.
    retired.clear();
  }
};

SceneManager::SceneManager(Stage& stage, const Clock& clock, ScreenEdges edges)
    : impl_(std::make_unique<Impl>(stage, clock, edges)) {}

SceneManager::~SceneManager() {
  // No notifications: the game's modules may already be gone. Views go with the stage,
  // or now if the stage outlives us.
  for (auto& [name, entry] : impl_->scenes) {
    if (Group* view = entry->scene->view_.get()) view->removeSelf();
  }
  // The shield's touch handler points into this object, so it must not stay on a stage that lives
  // longer.
  if (Rect* s = impl_->shield.get()) s->removeSelf();
}

ScreenEdges SceneManager::edges() const { return impl_->edges; }

// Adding a name again replaces its factory, but a scene already created from the old one stays as
// it is.
void SceneManager::add(const std::string& name, Factory factory) { impl_->catalogue[name] = std::move(factory); }

void SceneManager::gotoScene(const std::string& name, Effect effect, double timeMs, SceneParams params) {
  impl_->gotoScene(name, effect, timeMs, params);
}

void SceneManager::showOverlay(const std::string& name, Effect effect, double timeMs) {
  impl_->showOverlay(name, effect, timeMs);
}

void SceneManager::hideOverlay(Effect effect, double timeMs) { impl_->hideOverlay(effect, timeMs); }

void SceneManager::removeScene(const std::string& name) { impl_->removeScene(name); }

void SceneManager::beginTouch(int id) { impl_->touching = id; }

void SceneManager::endTouch() { impl_->touching.reset(); }

std::uint64_t SceneManager::screen() const { return impl_->screen; }

// The shield itself goes at the next updateShield(), in step() or when another effect starts,
// provided nothing else holds it.
void SceneManager::forgetTouch(int id) { impl_->heldTouches.erase(id); }

std::string SceneManager::currentScene() const { return impl_->current ? impl_->current->name : ""; }

std::string SceneManager::currentOverlay() const { return impl_->overlay ? impl_->overlay->name : ""; }

// Null as soon as the destroy notification begins, although the entry is still listed while that
// handler runs.
Scene* SceneManager::find(const std::string& name) const {
  auto e = impl_->find(name);
  return e && !e->dying ? e->scene.get() : nullptr;
}

std::string SceneManager::nameOfView(const DisplayObject& view) const {
  for (const auto& [name, e] : impl_->scenes)
    if (e && e->scene && !e->gone && e->scene->view_.get() == &view) return name;
  return "";
}

bool SceneManager::transitioning() const { return !impl_->running.empty(); }

// Asks whether the shield is on the stage and not whether an effect runs, so it stays true after
// the last held touch has ended, until updateShield() removes the shield.
bool SceneManager::blockingTouches() const { return impl_->shield.onStage(); }

void SceneManager::step() { impl_->step(); }

Connection SceneManager::observe(std::function<void(const SceneOp&)> observer) {
  return impl_->observers.connect(std::move(observer));
}

}  // namespace platform
