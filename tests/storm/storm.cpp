/*
 * Plays the game headlessly under seeded random input and reports the first rule it breaks. A run
 * builds its settings and session from the seed, picks commands from what the screen shows, writes
 * each into a script before carrying it out, then steers back to the title screen and checks the
 * output files. The rules listen through the game's observers and are tested after each frame; the
 * first failure is kept and ends the storm. Replaying a script applies the same frame rules, and
 * shrinking replays ever shorter scripts to drop the steps a fault does not need.
 */
#include "storm/storm.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ifc/catalogue.hpp"
#include "launcher/options.hpp"
#include "launcher/script.hpp"
#include "launcher/scriptrun.hpp"
#include "launcher/session.hpp"
#include "platform/ads.hpp"
#include "platform/scenes.hpp"
#include "platform/sdl/measurer.hpp"
#include "scripts/card.hpp"

namespace storm {

// A counter added to Figures has to be added here as well, or the totals over several seeds leave
// it out.
Figures& Figures::operator+=(const Figures& o) {
  runs += o.runs;
  frames += o.frames;
  boards += o.boards;
  matches += o.matches;
  adverts += o.adverts;
  alerts += o.alerts;
  touchesAcross += o.touchesAcross;
  return *this;
}

namespace {

using platform::App;
using platform::DisplayObject;
using platform::Ref;

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Calls f on every visible object, top-level first.
template <class F>
void eachVisible(DisplayObject& object, F&& f) {
  // Returning before the children are visited means that a hidden or fully transparent group hides
  // everything inside it, whatever the children's own flags say.
  if (!object.visible || object.alpha <= 0) return;
  f(object);
  if (auto* group = platform::as<platform::Group>(&object))
    for (const auto& child : group->children()) eachVisible(*child, f);
}

// The walk does not stop at a match, so of several visible texts with the prefix the last one
// visited is returned, and null when there is none. The pointer is borrowed from the stage.
const platform::Text* textStartingWith(App& app, const std::string& prefix) {
  const platform::Text* found = nullptr;
  eachVisible(app.stage(), [&](DisplayObject& o) {
    if (const auto* t = platform::as<platform::Text>(&o); t && startsWith(t->text, prefix)) found = t;
  });
  return found;
}

// The title screen with its menu, nothing over it and nothing on the way.
bool atTitle(App& app) {
  auto& scenes = app.scenes();
  return !scenes.transitioning() && scenes.currentScene() == quilbo::scene::mainScreen &&
         scenes.currentOverlay() == quilbo::scene::mainMenu && !app.system().alertShown() && !app.ads().shown();
}

// A touch that began on a screen never acts on another: while a touch is delivered whose screen
// (the scene, the overlay, the alert, an advert) has changed since it began, nothing clicks and no
// alert button is pressed. Every button and card clicks when a touch makes it act.
class TouchRule {
 public:
  // The callbacks capture this, so the object must stay where it was built while they are
  // connected. Those that can report an action call look() first, so that the action is judged and
  // named against the screen shown at that moment.
  TouchRule(App& app, std::function<void(const std::string&)> fail) : app_(app), fail_(std::move(fail)) {
    watching_.push_back(app.observeInput([this](const platform::Input& in) { input(in); }));
    watching_.push_back(app.scenes().observe([this](const platform::SceneOp&) { look(); }));
    watching_.push_back(app.system().observe([this](const platform::SystemOp& op) {
      look();
      if (op.op == "alertButton") acted("pressed the alert's " + op.label);
    }));
    watching_.push_back(app.ads().observePanel([this](bool) { look(); }));
    watching_.push_back(app.events().observe([this](const platform::Event& e) {
      look();
      if (e.name == "onSFX" && e.text("sfx") == "click") acted("clicked");
    }));
  }

  // Blame ends with the frame: a click that comes later, with no touch being delivered, is not put
  // down to the last touch.
  void afterFrame() {
    look();
    delivering_.reset();
  }

  long long across = 0;  // events of touches whose screen had changed: the rule was put to the test

 private:
  // The screen as one comparable string: scene "a" under overlay "b" with the alert up gives
  // "a/b/alert".
  std::string now() const {
    const auto& scenes = app_.scenes();
    return scenes.currentScene() + "/" + scenes.currentOverlay() + (app_.system().alertShown() ? "/alert" : "") +
           (app_.ads().shown() ? "/advert" : "");
  }
  // Numbers the screens as they change instead of comparing names. Going from one screen to
  // another and back gives 1, 2, 3, so a touch begun on the first visit still counts as begun
  // elsewhere after the return.
  void look() {
    if (const std::string s = now(); s != shown_) {
      shown_ = s;
      ++screen_;
    }
  }
  // Runs for each input before what it causes is judged. The previous delivery is dropped first,
  // so an action caused by a key, or by a touch that stays on its own screen, is not blamed on an
  // older touch.
  void input(const platform::Input& in) {
    look();
    delivering_.reset();
    const auto* touch = std::get_if<platform::TouchInput>(&in);
    if (!touch) return;
    if (touch->phase == platform::TouchPhase::began) {
      began_[touch->id] = {screen_, shown_};
      return;
    }
    auto it = began_.find(touch->id);
    // The storm also sends moves and lifts that had no start; with no starting screen to compare,
    // they are passed over.
    if (it == began_.end()) return;
    if (it->second.first != screen_) {
      delivering_ = touch->id;
      from_ = it->second.second;
      ++across;
    }
    if (touch->phase == platform::TouchPhase::ended || touch->phase == platform::TouchPhase::cancelled)
      began_.erase(it);
  }
  // Harmless unless the touch now being delivered began on another screen; only then is
  // delivering_ set.
  void acted(const std::string& what) {
    if (delivering_)
      fail_("touch " + std::to_string(*delivering_) + " began on " + from_ + " and " + what + " on " + shown_);
  }

  App& app_;
  std::function<void(const std::string&)> fail_;
  std::string shown_;
  long long screen_ = 0;
  std::map<int, std::pair<long long, std::string>> began_;
  std::optional<int> delivering_;
  std::string from_;
  std::vector<platform::Connection> watching_;
};

// The rules every frame keeps, from what the game's observers hear, not from its own state.
class Rules {
 public:
  explicit Rules(App& app) : app_(app) {
    watching_.push_back(app.scenes().observe([this](const platform::SceneOp& op) { scene(op); }));
    watching_.push_back(app.events().observe([this](const platform::Event& e) { event(e); }));
    watching_.push_back(app.ads().observe([this](const platform::AdOp& op) { advert(op); }));
    watching_.push_back(app.ads().observePanel([this](bool shown) { figures.adverts += shown ? 1 : 0; }));
  }

  void afterFrame() {
    touches_.afterFrame();
    figures.touchesAcross = touches_.across;
    ++figures.frames;
    const double now = app_.now();
    // Equal times fail too, so this may run only once per new frame. Starting from -1 lets a first
    // frame at time 0 pass.
    if (now <= lastTime_) fail("time went back from " + std::to_string(lastTime_) + " to " + std::to_string(now));
    lastTime_ = now;
    const bool alert = app_.system().alertShown();
    // Counts the moment the alert appears: one that stays up for fifty frames counts once.
    if (alert && !alertUp_) ++figures.alerts;
    alertUp_ = alert;

    auto& scenes = app_.scenes();
    // Judged only once a transition is over, when the current scene and overlay say what may show.
    // Children with an empty name are not scene views and are ignored.
    if (!scenes.transitioning()) {
      const std::string current = scenes.currentScene(), overlay = scenes.currentOverlay();
      for (const auto& child : app_.stage().children()) {
        const std::string name = scenes.nameOfView(*child);
        if (!name.empty() && child->visible && name != current && name != overlay)
          fail("the scene " + name + " shows over " + current + (overlay.empty() ? "" : " and " + overlay));
      }
    }
    if (const platform::Text* counter = textStartingWith(app_, "Matches: "); counter && onBoard_) {
      // "Matches: " is nine characters long, so "Matches: 3" leaves "3" to compare with the pairs
      // judged from the flip events.
      const std::string shown = counter->text.substr(9);
      if (shown != std::to_string(judged_))
        fail("the counter shows " + shown + " after " + std::to_string(judged_) + " pairs matched");
    }
    if (app_.ads().shown() && app_.audio().isActive(1) && !app_.audio().isPaused(1))
      fail("the music plays under an advert");
  }

  // Later failures are dropped, since they may merely follow from the first. The frame number put
  // in front is cut off again by what() when faults are compared.
  void fail(const std::string& what) {
    if (broken.empty()) broken = "frame " + std::to_string(app_.frameNumber()) + ": " + what;
  }

  std::string broken;
  Figures figures;

 private:
  void scene(const platform::SceneOp& op) {
    // Only the notice before entering counts, so one entry is handled once. Entering the board
    // clears everything kept for the previous one; a result scene then raises results_ to 1, and a
    // second without a new board raises it to 2 and fails.
    if (op.op != platform::SceneOpKind::notify || op.notice != platform::SceneNotice::willEnter) return;
    if (op.name == quilbo::scene::playGUI) {
      ++figures.boards;
      onBoard_ = true;
      decided_ = false;
      results_ = 0;
      judged_ = 0;
      matched_.clear();
      turned_.clear();
    } else if ((op.name == quilbo::scene::won || op.name == quilbo::scene::lost) && ++results_ > 1) {
      fail("a second result for one board: " + op.name);
    }
  }

  void event(const platform::Event& e) {
    // Once the game is decided, further flips no longer count as pairs until a new board is
    // entered.
    if (e.name == "onGameOver") decided_ = true;
    if (e.name != "onFlippedCard" || !onBoard_ || decided_) return;
    auto* card = e.object<quilbo::Card>("card");
    if (!card) return;
    turned_.emplace_back(card);
    if (turned_.size() < 2) return;
    const Ref<quilbo::Card> a = turned_[0], b = turned_[1];
    // Emptied before the pair is judged, so every way out below starts the next pair afresh. The
    // copies in a and b keep the references; if either is empty by now, the pair is left
    // uncounted.
    turned_.clear();
    if (!a || !b || a->num != b->num) return;
    // The insertion reports false for a number already in the set, which means that a pair taken
    // earlier on this board was matched again.
    if (!matched_.insert(a->num).second) fail("the animal " + std::to_string(a->num) + " was matched twice");
    ++judged_;
    ++figures.matches;
  }

  // A load passes only while the last setAgeRestricted operation heard carried a true value.
  void advert(const platform::AdOp& op) {
    if (op.op == "setAgeRestricted") ageFlag_ = op.value;
    if (op.op == "load" && !ageFlag_) fail("an advert was loaded before the age flag was set");
  }

  App& app_;
  double lastTime_ = -1;
  bool alertUp_ = false;
  bool ageFlag_ = false;
  bool onBoard_ = false;
  bool decided_ = false;
  int results_ = 0;
  int judged_ = 0;
  std::set<int> matched_;
  std::vector<Ref<quilbo::Card>> turned_;
  std::vector<platform::Connection> watching_;
  // Declared last, so that app_ and broken exist before it subscribes and can report, and so that
  // it is taken down before them.
  TouchRule touches_{app_, [this](const std::string& what) { fail(what); }};
};

// Writes a command as one line of the script language, so that what was carried out can be
// replayed as text. A new kind of command needs an overload here, or std::visit does not compile.
std::string line(const launcher::Command& command) {
  struct Print {
    std::string operator()(const launcher::Wait& c) { return "wait " + std::to_string(static_cast<long long>(c.ms)); }
    std::string operator()(const launcher::Frames& c) { return "frames " + std::to_string(c.count); }
    std::string operator()(const launcher::Tap& c) { return "tap " + num(c.x) + " " + num(c.y); }
    std::string operator()(const launcher::Touch& c) {
      return std::string("touch ") + platform::toString(c.phase) + " " + num(c.x) + " " + num(c.y) + " " +
             std::to_string(c.id);
    }
    std::string operator()(const launcher::Key& c) { return "key " + c.name + " " + platform::toString(c.phase); }
    std::string operator()(const launcher::AlertPress& c) { return "alert " + c.label; }
    std::string operator()(const launcher::AdClose&) { return "ad close"; }
    std::string operator()(const launcher::Screenshot& c) { return "screenshot " + c.name; }
    std::string operator()(const launcher::Dump& c) { return "dump " + c.name; }
    static std::string num(double v) { return std::to_string(static_cast<long long>(v)); }
  };
  return std::visit(Print{}, command);
}

// The storm's outputs: a folder holding a file the run did not make, the run's trace, and a dump
// written over and over beside it. At the end the file from before is as it was, the trace and the
// dump are whole, and nothing hidden is left: no output is torn or removed that the run did not make.
class Outputs {
 public:
  explicit Outputs(unsigned seed)
      : dir_(std::filesystem::temp_directory_path() /
             ("quilbo-storm-" + std::to_string(::getpid()) + "-" + std::to_string(seed))) {
    // Clears whatever an earlier process with the same id and seed left behind. The trace is given
    // old text on purpose: that text is not JSON, so a trace the run never replaced fails the
    // final check.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "before.txt") << before;
    std::ofstream(dir_ / "trace.jsonl") << before;
  }
  ~Outputs() {
    // With an error code the removal reports trouble without throwing a filesystem error out of
    // the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // A copy would remove the folder while the other object still uses it.
  Outputs(const Outputs&) = delete;
  Outputs& operator=(const Outputs&) = delete;
  std::string dir() const { return dir_.string(); }
  std::string trace() const { return (dir_ / "trace.jsonl").string(); }

  // Every so many frames, so a storm writes a few dozen.
  void afterFrame(launcher::Session& session, Rules& rules) {
    // A storm of 300 frames writes at frames 97, 194 and 291, each time over the same file.
    if (++frames_ % 97 != 0) return;
    std::string why;
    if (!session.dump("storm.json", why)) rules.fail("the storm's dump could not be written: " + why);
  }

  void finalCheck(launcher::Session& session, Rules& rules) {
    // The trace has to be finished before it is read, or its last lines might not be in the file
    // yet.
    if (!session.finishTrace()) rules.fail("the storm's trace could not be written");
    const auto read = [&](const char* name) {
      std::ifstream in(dir_ / name, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    };
    if (read("before.txt") != before) rules.fail("a file the run did not make was changed");
    // Before frame 97 no dump has been written; reading the missing file would give an empty
    // string, which is not valid JSON.
    if (frames_ >= 97 && !nlohmann::json::accept(read("storm.json"))) rules.fail("the storm's dump is torn");
    std::istringstream lines(read("trace.jsonl"));
    for (std::string line; std::getline(lines, line);)
      if (!nlohmann::json::accept(line)) return rules.fail("the storm's trace is torn: " + line.substr(0, 80));
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().filename().string().rfind('.', 0) == 0) rules.fail("left beside the outputs: " + e.path().string());
  }

 private:
  static constexpr const char* before = "made before the run\n";
  std::filesystem::path dir_;
  long long frames_ = 0;
};

// The game under a storm: the headless driver's session, the rules heard after every frame.
class Live {
 public:
  // The rules and the hook after each frame are in place before the session starts, so that they
  // also hear what start-up does, such as setting the age flag before an advert loads.
  Live(const launcher::RunSettings& settings, const std::string& assets)
      : outputs_(settings.seed.value_or(0)),
        session_(settings, assets, outputs_.dir(), outputs_.trace()),
        rules_(session_.app()) {
    session_.runner().setAfterFrame([this](App&) {
      rules_.afterFrame();
      outputs_.afterFrame(session_, rules_);
    });
    session_.app().console().setQuiet(true);  // thousands of runs; what they print is not the point
    session_.start();
  }

  App& app() { return session_.app(); }
  // True once a rule has broken or the game was left; the loops that feed commands test it before
  // going on.
  bool over() { return !rules_.broken.empty() || session_.exited(); }
  Rules& rules() { return rules_; }

  // As the headless driver carries a command out; false when it cannot be.
  bool perform(const launcher::Command& command) {
    struct Perform {
      launcher::Session& s;
      bool operator()(const launcher::Wait& c) { return s.wait(c.ms), true; }
      bool operator()(const launcher::Frames& c) { return s.frames(c.count), true; }
      bool operator()(const launcher::Tap& c) { return s.runner().tap(c.x, c.y), true; }
      bool operator()(const launcher::Touch& c) { return s.runner().touch(c.phase, c.x, c.y, c.id), true; }
      bool operator()(const launcher::Key& c) { return s.runner().key(c.name, c.phase), true; }
      bool operator()(const launcher::AlertPress& c) { return s.app().system().pressAlertButton(c.label); }
      bool operator()(const launcher::AdClose&) { return s.app().ads().close(), true; }
      // Accepted without doing anything: the generator makes neither screenshots nor dumps, and
      // Outputs writes its own dump.
      bool operator()(const launcher::Screenshot&) { return true; }
      bool operator()(const launcher::Dump&) { return true; }
    };
    return std::visit(Perform{session_}, command);
  }

  // At the end the title screen with its menu, unless the game was left.
  void finalCheck() {
    // After a broken rule or an exit the title screen is not asked for, but the output files are
    // checked either way.
    if (!over() && !atTitle()) rules_.fail("the title screen was not reached at the end");
    outputs_.finalCheck(session_, rules_);
  }

  // The qualified name is needed because this member hides the free function of the same name.
  bool atTitle() { return storm::atTitle(app()); }

 private:
  // The order of these members matters. The folder exists before the session receives its paths,
  // and the rules attach to the session's game; on the way out the rules let go first, then the
  // session ends, and the folder is removed last.
  Outputs outputs_;
  launcher::Session session_;
  Rules rules_;
};

// A snapshot of something that can be touched, at its centre. The card pointer is null for
// anything else and borrowed from the stage, so targets are gathered anew for each choice.
struct Target {
  double x = 0;
  double y = 0;
  const quilbo::Card* card = nullptr;
  std::string label;  // of a button
};

std::vector<Target> targets(App& app) {
  std::vector<Target> out;
  eachVisible(app.stage(), [&](DisplayObject& o) {
    const auto* card = dynamic_cast<const quilbo::Card*>(&o);
    if (!card && !o.touchListener) return;
    const platform::Bounds b = o.contentBounds();
    Target t{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, card, {}};
    // A button carries no name of its own, so its label is taken from a text that shares its
    // parent; with several such texts the last one wins.
    if (!card && o.parent())
      for (const auto& sibling : o.parent()->children())
        if (const auto* text = platform::as<platform::Text>(sibling.get())) t.label = text->text;
    out.push_back(t);
  });
  return out;
}

// Picks the next few commands from what is on the screen now.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  // Remainders are used because the standard fixes the numbers of mt19937 but not those of its
  // distributions, so a seed gives the same draws with any library. n must be above 0.
  int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  // Both ends are included: between(1, 3) gives 1, 2 or 3.
  int between(int a, int b) { return a + below(b - a + 1); }
  template <class T>
  const T& pick(const std::vector<T>& v) {
    // The list must not be empty, and the reference lasts only as long as the list.
    return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))];
  }

  std::vector<launcher::Command> next(App& app) {
    using namespace launcher;
    using platform::TouchPhase;
    const std::vector<Target> all = targets(app);
    // Comes before the roll, so a long hold can begin or end whatever else is on the screen.
    if (auto held = holdOrLift(all)) return *held;
    // One roll runs down the ordered limits below. A branch whose condition fails passes its share
    // on: a 20 with no alert, advert or face-down pair becomes a tap on some target.
    const int roll = below(100);
    if (app.system().alertShown() && roll < 35) return {AlertPress{below(12) == 0 ? "YES" : "NO"}};
    if (app.ads().shown() && roll < 35) return {AdClose{}};
    if (auto pair = facedownPair(all); pair && roll < 30) {
      // Often against the end of the countdown, so the last pair and the time run out together.
      std::vector<Command> out;
      // "Time Left: " is eleven characters long. With 12 seconds shown the wait is between 11100
      // and 12300 ms; near zero the maximum keeps it from going negative.
      if (const platform::Text* left = textStartingWith(app, "Time Left: "); left && below(3) == 0)
        out.emplace_back(Wait{std::max(0.0, std::stoi(left->text.substr(11)) * 1000.0 + between(-900, 300))});
      out.emplace_back(Tap{pair->first.x, pair->first.y});
      if (below(4) != 0) out.emplace_back(Frames{between(1, 3)});
      out.emplace_back(Tap{pair->second.x, pair->second.y});
      return out;
    }
    if (roll < 55 && !all.empty()) {
      const Target& t = pick(all);
      // The tap lands up to 8 units from the centre. Braces matter here: they evaluate from left
      // to right, so the two draws come in the same order with every compiler, which function
      // arguments would not promise.
      return {Tap{t.x + between(-8, 8), t.y + between(-8, 8)}, Wait{effectEnd()}};
    }
    // Reaches far beyond the content area, so that touches which hit nothing are part of the storm
    // too.
    if (roll < 62) return {Tap{static_cast<double>(between(-3000, 3600)), static_cast<double>(between(-3000, 4000))}};
    // Ids stay apart by kind: 1 to 6 here, 11 to 16 for a second finger, 21 to 26 for phases out
    // of order, and 9 for the long hold. Sharing them would let one gesture end another.
    const int id = between(1, 6);
    const auto at = [&](bool offScreen) -> std::pair<double, double> {
      if (offScreen || all.empty()) return {between(-2000, 2600), between(-2000, 3000)};
      const Target& t = pick(all);
      return {t.x, t.y};
    };
    if (roll < 72) {
      // A finger that starts on one thing and ends on another, off the screen, or cancelled.
      auto [x0, y0] = at(false);
      auto [x1, y1] = at(below(4) == 0);
      std::vector<Command> out{Touch{TouchPhase::began, x0, y0, id}};
      if (below(2)) out.emplace_back(Frames{between(0, 10)});
      out.emplace_back(Touch{TouchPhase::moved, (x0 + x1) / 2, (y0 + y1) / 2, id});
      out.emplace_back(Touch{below(4) == 0 ? TouchPhase::cancelled : TouchPhase::ended, x1, y1, id});
      return out;
    }
    if (roll < 80) {
      // Two fingers at once, lifted in the same frame or apart.
      auto [x0, y0] = at(false);
      auto [x1, y1] = at(false);
      std::vector<Command> out{Touch{TouchPhase::began, x0, y0, id}, Touch{TouchPhase::began, x1, y1, id + 10}};
      if (below(2)) out.emplace_back(Frames{between(1, 20)});
      out.emplace_back(Touch{TouchPhase::ended, x0, y0, id});
      if (below(2)) out.emplace_back(Frames{between(1, 5)});
      out.emplace_back(Touch{below(5) == 0 ? TouchPhase::cancelled : TouchPhase::ended, x1, y1, id + 10});
      return out;
    }
    if (roll < 84) {
      // Phases out of order: a lift or a move with no touch down, a second touch down.
      auto [x, y] = at(below(3) == 0);
      // Both phases are drawn separately, so two starts, or a lift followed by a move, can come
      // out for the same id.
      static const TouchPhase phases[] = {TouchPhase::began, TouchPhase::moved, TouchPhase::ended,
                                          TouchPhase::cancelled};
      return {Touch{phases[below(4)], x, y, id + 20}, Touch{phases[below(4)], x, y, id + 20}};
    }
    if (roll < 87) {
      std::vector<Command> out{Key{"back", platform::KeyPhase::down}};
      // One time in five the key is never released.
      if (below(5) != 0) out.emplace_back(Key{"back", platform::KeyPhase::up});
      return out;
    }
    if (roll < 90) {
      // The keyboard: the ring moved and presses, keys held across others or never let go.
      static const std::vector<std::string> keys = {"up", "down", "left", "right", "tab", "shift", "enter", "space"};
      std::vector<Command> out;
      for (int i = between(1, 4); i > 0; --i) {
        const std::string& k = pick(keys);
        out.emplace_back(Key{k, platform::KeyPhase::down});
        if (below(6) != 0) out.emplace_back(Key{k, platform::KeyPhase::up});
      }
      return out;
    }
    static const std::vector<double> waits = {0, 33, 100, 467, 500, 533, 1000, 1500, 2500, 5000, 12000, 30000};
    if (roll < 97) return {Wait{pick(waits)}};
    return {Frames{between(0, 3)}};
  }

  // A finger put down on something and held over the next steps, whatever they change (a go-to, an
  // overlay, the alert, an advert), then lifted over whatever is shown there by then.
  std::optional<std::vector<launcher::Command>> holdOrLift(const std::vector<Target>& all) {
    using launcher::Touch;
    using platform::TouchPhase;
    constexpr int heldId = 9;  // no other finger of the storm has it
    // Starts on about one step in twenty. While it lasts, the usual commands carry on around it.
    if (!holding_ && !all.empty() && below(20) == 0) {
      holding_ = true;
      const Target& t = pick(all);
      return std::vector<launcher::Command>{Touch{TouchPhase::began, t.x, t.y, heldId}};
    }
    // Each step has one chance in five to lift the finger, so a hold lasts five steps on average.
    if (!holding_ || below(5) != 0) return std::nullopt;
    holding_ = false;
    double x = between(-100, 700);
    double y = between(-100, 1100);
    // Three times in four the lift is aimed at something shown now, which is what tests a touch
    // that crosses from one screen to another.
    if (!all.empty() && below(4) != 0) {
      const Target& t = pick(all);
      x = t.x;
      y = t.y;
    }
    std::vector<launcher::Command> out;
    if (below(2)) out.emplace_back(Touch{TouchPhase::moved, x, y, heldId});
    out.emplace_back(Touch{below(6) == 0 ? TouchPhase::cancelled : TouchPhase::ended, x, y, heldId});
    return out;
  }

  // Close to when a scene effect or a turned pair ends.
  double effectEnd() {
    static const std::vector<double> ends = {0, 467, 500, 533, 1000, 1033};
    return pick(ends);
  }

 private:
  std::optional<std::pair<Target, Target>> facedownPair(const std::vector<Target>& all) {
    // An ordered map keeps the pairs in the order of their numbers, so the pick depends only on
    // the seed and the screen.
    std::map<int, std::vector<Target>> byNum;
    for (const Target& t : all)
      if (t.card && !t.card->isFaceUp) byNum[t.card->num].push_back(t);
    std::vector<std::pair<Target, Target>> pairs;
    // A number counts only when both its cards are shown face down; with one already turned up, no
    // pair is offered.
    for (const auto& [num, cards] : byNum)
      if (cards.size() == 2) pairs.emplace_back(cards[0], cards[1]);
    if (pairs.empty()) return std::nullopt;
    return pick(pairs);
  }

  std::mt19937 rng_;
  bool holding_ = false;
};

// Back to the title screen by the alert's "NO", closing adverts, the back key and the "Back" and
// "Menu" buttons, each carried out (and written down) like any other command.
template <class Do>
void goHome(Live& live, Do&& perform) {
  using namespace launcher;
  // Bounded, so a game that cannot get back ends here and is then reported by the final check.
  for (int attempt = 0; attempt < 40 && !live.over() && !live.atTitle(); ++attempt) {
    App& app = live.app();
    if (app.system().alertShown()) {
      perform(AlertPress{"NO"});
    } else if (app.ads().shown()) {
      perform(AdClose{});
    } else if (app.scenes().transitioning()) {
      perform(Wait{500});
      // Skips the longer wait below, though the turn still counts as one of the forty.
      continue;
    } else {
      const std::vector<Target> all = targets(app);
      const auto button =
          std::find_if(all.begin(), all.end(), [](const Target& t) { return t.label == "Back" || t.label == "Menu"; });
      // Every third attempt uses the back key even when a button is found, so a button that leads
      // nowhere cannot use up all the attempts.
      if (button != all.end() && attempt % 3 != 2) {
        perform(Tap{button->x, button->y});
      } else {
        perform(Key{"back", platform::KeyPhase::down});
        perform(Key{"back", platform::KeyPhase::up});
      }
    }
    perform(Wait{1200});
  }
}

// Writes only the fields that are set. Shrinking recognises the header by these same prefixes, so
// the two have to change together.
std::string headerOf(const launcher::Header& h) {
  std::string out;
  if (h.seed) out += "seed " + std::to_string(*h.seed) + "\n";
  if (h.device) out += "device " + *h.device + "\n";
  if (h.ads) out += "ads " + *h.ads + "\n";
  if (h.adDelay) out += "ad-delay " + *h.adDelay + "\n";
  return out;
}

// "frame N: what" -> "what": the same fault found at another frame.
std::string what(const std::string& broken) {
  // Only the first colon is cut at, so "frame 12: a: b" becomes "a: b". An empty string stays
  // empty, which stands for no fault.
  const auto colon = broken.find(": ");
  return colon == std::string::npos ? broken : broken.substr(colon + 2);
}

}  // namespace

// Gives the nested type that FrameRules points to a body here, so that users of the class do not
// need the rules themselves.
struct FrameRules::Rules : storm::Rules {
  using storm::Rules::Rules;
};

FrameRules::FrameRules(platform::App& app) : rules_(std::make_unique<Rules>(app)) {}
// Defined here because the unique_ptr needs the complete Rules type to destroy it.
FrameRules::~FrameRules() = default;
void FrameRules::afterFrame() { rules_->afterFrame(); }
// Empty while no rule has broken. The reference is valid as long as this object lives.
const std::string& FrameRules::broken() const { return rules_->broken; }

Outcome run(const Plan& plan, const std::string& assetDir) {
  Generator gen(plan.seed);
  static const std::vector<std::string> modes = {"auto", "manual", "fail-load", "fail-show", "silent", "off"};
  static const std::vector<std::string> delays = {"0", "1", "33", "500", "1000", "3000"};
  launcher::Header header;
  header.seed = plan.seed;
  std::vector<std::string> devices;
  for (const auto& d : launcher::deviceTable()) devices.push_back(d.name);
  // A device fixed by the plan takes no draw, so every later draw shifts: the same seed then plays
  // a different storm.
  header.device = plan.device ? *plan.device : gen.pick(devices);
  header.ads = gen.pick(modes);
  header.adDelay = gen.pick(delays);
  const launcher::Resolved resolved = launcher::resolveSettings(header, {});
  Outcome outcome;
  if (!resolved.settings) {
    outcome.broken = "the storm's own header was refused: " + resolved.error;
    return outcome;
  }
  outcome.script = headerOf(header);
  Live live(*resolved.settings, assetDir);
  const auto perform = [&](const launcher::Command& c) {
    // Written down before it is carried out, so the command that breaks a rule is in the script
    // too.
    outcome.script += line(c) + "\n";
    live.perform(c);
  };
  for (int step = 0; step < plan.steps && !live.over(); ++step)
    for (const launcher::Command& c : gen.next(live.app())) {
      // The commands of one step are chosen together; the rest are dropped as soon as one of them
      // ends the storm.
      if (live.over()) break;
      perform(c);
    }
  goHome(live, perform);
  live.finalCheck();
  // Read only after the final check, which can still add a failure of its own.
  outcome.broken = live.rules().broken;
  outcome.figures = live.rules().figures;
  outcome.figures.runs = 1;
  return outcome;
}

Outcome replay(const std::string& script, const std::string& assetDir) {
  Outcome outcome;
  outcome.script = script;
  // The headless driver itself, so a saved storm means what `quilbo --headless --script` makes of it.
  platform::sdl::TtfTextMeasurer measurer(assetDir);
  launcher::ScriptHooks hooks;
  hooks.measurer = &measurer;
  int code = 0;
  std::string error;
  auto run = launcher::ScriptRun::start("storm.txt", script, std::nullopt, assetDir, std::move(hooks), code, error);
  // A script that cannot start reports no fault, so shrinking does not take it for a smaller form
  // of the storm.
  if (!run) return outcome;
  run->app().console().setQuiet(true);
  Rules rules(run->app());
  for (bool going = true; going && rules.broken.empty();) {
    const int frame = run->app().frameNumber();
    going = run->advance(1);
    // An advance need not produce a new frame. Judging the same frame twice would fail the rule
    // that time moves forward.
    if (run->app().frameNumber() != frame) rules.afterFrame();
  }
  // A step that cannot be carried out (an alert answer with no alert) means this shorter script is
  // another storm; what broke before it still counts.
  if (rules.broken.empty() && run->exitCode() == 0 && !run->app().exitRequested()) {
    if (!atTitle(run->app())) rules.fail("the title screen was not reached at the end");
  }
  outcome.broken = rules.broken;
  outcome.figures = rules.figures;
  outcome.figures.runs = 1;
  return outcome;
}

// Returns the shortest script found that still shows the same fault, compared by its text without
// the frame number. Numbers inside the text count: "shows 3 after 2" and "shows 4 after 3" are
// different faults.
std::string shrink(const std::string& script, const std::string& assetDir) {
  const std::string fault = what(replay(script, assetDir).broken);
  // Some faults are found only by run, such as a torn dump. Replay cannot show them, and the
  // script then comes back unshortened.
  if (fault.empty()) return script;
  std::istringstream in(script);
  std::vector<std::string> header, steps;
  for (std::string l; std::getline(in, l);) {
    const bool isHeader = steps.empty() && (startsWith(l, "seed ") || startsWith(l, "device ") ||
                                            startsWith(l, "ads ") || startsWith(l, "ad-delay "));
    (isHeader ? header : steps).push_back(l);
  }
  const auto join = [&](const std::vector<std::string>& body) {
    std::string out;
    for (const auto& l : header) out += l + "\n";
    for (const auto& l : body) out += l + "\n";
    return out;
  };
  // Drops ever smaller runs of steps while the same fault still shows.
  int budget = 400;
  // Eight steps are tried in runs of 4, then 2, then 1. Large runs go first because one success
  // saves many replays.
  for (std::size_t chunk = std::max<std::size_t>(1, steps.size() / 2); chunk >= 1 && budget > 0; chunk /= 2) {
    for (std::size_t at = 0; at < steps.size() && budget > 0;) {
      std::vector<std::string> fewer = steps;
      // The minimum shortens the last run: with five steps, runs of 2 and a start at 4, only one
      // step is removed.
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(at),
                  fewer.begin() + static_cast<std::ptrdiff_t>(std::min(steps.size(), at + chunk)));
      --budget;
      if (what(replay(join(fewer), assetDir).broken) == fault) {
        // The position stays put, since the steps after the removed run have moved up into its
        // place; only a failed removal moves on.
        steps = std::move(fewer);
      } else {
        at += chunk;
      }
    }
    if (chunk == 1) break;
  }
  return join(steps);
}

}  // namespace storm
