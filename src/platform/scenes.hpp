#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/clock.hpp"
#include "platform/display.hpp"

namespace platform {

// Transition effects as data, interpreted by the scene manager.
enum class Effect { none, crossFade, slideLeft, slideRight, fromLeft, fromTop };
const char* toString(Effect effect);

using SceneParams = nlohmann::json;  // null when a go-to carries none

// One scene of the catalogue. The manager makes its view and calls these at the moments named.
class Scene {
 public:
  virtual ~Scene() = default;
  Group& view() const { return *view_.get(); }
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
};

// One request or notification, as a trace records it.
struct SceneOp {
  std::string op;  // "goto", "showOverlay", "hideOverlay", "remove", "notify"
  std::string name;
  Effect effect = Effect::none;
  double time = 0;
  SceneParams params;
  std::string what;  // for "notify": "create", "willEnter", ...
};

class SceneManager {
 public:
  using Factory = std::function<std::unique_ptr<Scene>()>;
  SceneManager(Stage& stage, const Clock& clock);
  ~SceneManager();

  void add(const std::string& name, Factory factory);
  void gotoScene(const std::string& name, Effect effect = Effect::none, double timeMs = 0, SceneParams params = {});
  // Overlays are always modal.
  void showOverlay(const std::string& name, Effect effect = Effect::none, double timeMs = 0);
  void hideOverlay(Effect effect = Effect::none, double timeMs = 0);
  void removeScene(const std::string& name);

  std::string currentScene() const;
  std::string currentOverlay() const;
  Scene* find(const std::string& name) const;
  bool transitioning() const;

  // Advances the effects; called once per frame.
  void step();
  void setObserver(std::function<void(const SceneOp&)> observer);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
