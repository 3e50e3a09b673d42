/*
 * Runs the game headless on a virtual clock and writes what its observers report into one ordered
 * list of text lines for tests to search. The constructor connects the observers before it starts
 * the game, so the launch is in the list too. Input helpers find a label on the stage, tap its
 * origin and step the runner. Waiting for scene changes to finish is a separate step, settle,
 * which belongs before the next label is looked up.
 */
#include "ifc/session.hpp"

#include <cstdio>
#include <map>
#include <utility>

#include "main.hpp"
#include "platform/system.hpp"

namespace quilbo::testing {

namespace {

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Gives lines such as "goto mainScreen crossFade 500", or "mainScreen.didEnter" for a
// notification. Tests compare these strings whole, so new wording here breaks them.
std::string describe(const platform::SceneOp& op) {
  const std::string effect = std::string(" ") + platform::toString(op.effect) + " " + number(op.time);
  using Kind = platform::SceneOpKind;
  if (op.op == Kind::notify) return op.name + "." + platform::toString(op.notice);
  if (op.op == Kind::ignored) return "ignored " + op.name + " " + op.why;
  if (op.op == Kind::remove) return "remove " + op.name;
  std::string text = platform::toString(op.op) + (" " + op.name) + effect;
  if (op.op == Kind::gotoScene && !op.params.is_null()) text += " " + op.params.dump();
  return text;
}

std::string describe(const platform::AudioOp& op) {
  std::string text = "audio " + op.op;
  if (op.channel) text += " " + std::to_string(op.channel);
  if (!op.file.empty()) text += " " + op.file;
  if (op.op == "play") text += " " + std::to_string(op.loops) + " " + number(op.fadeIn);
  return text;
}

std::string describe(const platform::AdOp& op) {
  std::string text = "ad " + op.op;
  if (op.op == "setAgeRestricted") text += op.value ? " true" : " false";
  if (op.op == "event") text += " " + op.phase;
  if (op.op == "load" || op.op == "show") text += " " + op.type;
  return text;
}

// Goes depth first and lets a later match overwrite an earlier one, so `last` ends as the label
// drawn on top. An invisible object hides its whole subtree, while alpha is tested on the matching
// text alone.
void collectLabels(const platform::DisplayObject& o, const std::string& text, platform::Text*& last) {
  if (!o.visible) return;
  if (auto* t = platform::as<platform::Text>(&o); t && t->text == text && o.worldAlpha() > 0)
    last = const_cast<platform::Text*>(t);
  if (auto* g = platform::as<platform::Group>(&o))
    for (const auto& c : g->children()) collectLabels(*c, text, last);
}

// A button's parts are neighbours in their parent: unselected rectangle, selected rectangle,
// label. With the label at index 2, `back` 2 gives index 0 and `back` 1 gives index 1. A neighbour
// that is no Rect gives null.
platform::Rect* sibling(platform::Text* label, std::size_t back) {
  if (!label || !label->parent()) return nullptr;
  const auto& children = label->parent()->children();
  // Starting at `back` keeps the unsigned i - back from wrapping below zero.
  for (std::size_t i = back; i < children.size(); ++i)
    if (children[i].get() == label) return platform::as<platform::Rect>(children[i - back].get());
  return nullptr;
}

}  // namespace

Session::Session(Setup setup)
    : runner(setup.profile, {.assetDir = QUILBO_ASSET_DIR, .calendarSeconds = 1700000000}), app(runner.app()) {
  app.console().setQuiet(true);
  app.ads().setMode(setup.ads);
  app.ads().setLoadDelay(setup.adLoadMs);
  observing_.push_back(app.scenes().observe([this](const platform::SceneOp& op) { record(describe(op)); }));
  // Sound effects get a prefix of their own, which lets steps() pick out clicks without the other
  // events.
  observing_.push_back(app.events().observe(
      [this](const platform::Event& e) { record(e.name == "onSFX" ? "sfx " + e.text("sfx") : "event " + e.name); }));
  observing_.push_back(app.console().observe([this](const std::string& line) { record("console " + line); }));
  observing_.push_back(app.audio().observe([this](const platform::AudioOp& op) { record(describe(op)); }));
  observing_.push_back(app.ads().observe([this](const platform::AdOp& op) { record(describe(op)); }));
  observing_.push_back(app.system().observe(
      [this](const platform::SystemOp& op) { record("system " + op.op + (op.mode.empty() ? "" : " " + op.mode)); }));
  // Comes last so that requests made during startup are recorded: the splash tests look for "goto
  // splash none 0" at time 0.
  startup(app);
}

void Session::record(std::string text) { log.push_back({std::move(text), app.frameNumber(), app.now()}); }

void Session::settle() {
  EXPECT_TRUE(runner.runUntil([this] { return !app.scenes().transitioning(); }, 300));
  runner.step();
}

void Session::toTitle() {
  // Both conditions are needed: the splash can be at rest with no menu yet, and the menu can be
  // the current overlay while still moving in.
  EXPECT_TRUE(runner.runUntil(
      [this] { return app.scenes().currentOverlay() == "mainMenu" && !app.scenes().transitioning(); }, 300));
  runner.step();
}

platform::Text* Session::label(const std::string& text) const {
  platform::Text* last = nullptr;
  collectLabels(app.stage(), text, last);
  return last;
}

platform::Rect* Session::unselRect(const std::string& text) const { return sibling(label(text), 2); }
platform::Rect* Session::selRect(const std::string& text) const { return sibling(label(text), 1); }

// A label that is not found fails the test without ending it, and no tap is sent. Otherwise the
// label's own origin, in content coordinates, is the point tapped.
void Session::press(const std::string& text) {
  auto* l = label(text);
  if (!l) {
    ADD_FAILURE() << "no button labelled \"" << text << "\" on screen";
    return;
  }
  const auto c = l->localToContent({0, 0});
  tapAt(c.x, c.y);
}

void Session::tapAt(double x, double y) {
  runner.tap(x, y);
  runner.step();
}

void Session::openMenu(const std::string& difficulty) {
  press(difficulty);
  settle();
}

// The menu must have settled before the second press, since press looks its label up at once and
// does not wait.
void Session::play(const std::string& difficulty, const std::string& presetLabel) {
  openMenu(difficulty);
  press(presetLabel);
  settle();
}

std::vector<Card*> Session::cards() const {
  std::vector<Card*> out;
  for (const auto& c : game(app).liveCards)
    if (c) out.push_back(c.get());
  return out;
}

// Groups the cards by num and plays the groups in ascending order, wherever they lie on the board.
// Both taps of a pair are queued before the one frame that delivers them, so 6 cards in pairs take
// three rounds of a frame and 600 ms.
void Session::clearBoard() {
  std::map<int, std::vector<platform::Ref<Card>>> byNum;
  for (Card* c : cards()) byNum[c->num].emplace_back(c);
  for (auto& [num, pair] : byNum) {
    for (auto& card : pair) {
      if (!card) continue;
      const auto c = card->localToContent({0, 0});
      runner.tap(c.x, c.y);
    }
    runner.step();
    runner.runFor(600);  // both turns end and the pair is judged
  }
}

std::vector<std::string> Session::since(std::size_t from, const std::vector<std::string>& prefixes) const {
  std::vector<std::string> out;
  for (std::size_t i = from; i < log.size(); ++i) {
    bool keep = prefixes.empty();
    // rfind from position 0 can match at the start of the text alone, so "goto " does not pick up
    // a console line that mentions it.
    for (const auto& p : prefixes) keep = keep || log[i].text.rfind(p, 0) == 0;
    if (keep) out.push_back(log[i].text);
  }
  return out;
}

int Session::count(const std::string& text, std::size_t from) const {
  int n = 0;
  for (std::size_t i = from; i < log.size(); ++i) n += log[i].text == text;
  return n;
}

// The pointer leads into `log`, and the next entry recorded may move the list, so read it before
// running the game on.
const Entry* Session::find(const std::string& text, std::size_t from) const {
  const auto i = indexOf(text, from);
  return i < log.size() ? &log[i] : nullptr;
}

// No match gives log.size(), one past the last entry, which find turns into null.
std::size_t Session::indexOf(const std::string& text, std::size_t from) const {
  for (std::size_t i = from; i < log.size(); ++i)
    if (log[i].text == text) return i;
  return log.size();
}

std::vector<std::string> Session::console(std::size_t from) const {
  std::vector<std::string> out;
  for (const auto& e : since(from, {"console "})) out.push_back(e.substr(8));
  return out;
}

void expectSkyAndGround(const platform::Group& view, const std::string& groundFile) {
  ASSERT_GE(view.numChildren(), 2u);
  auto* sky = platform::as<platform::Rect>(&view.child(0));
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(sky->width, 768);
  EXPECT_EQ(sky->height, 1400);
  EXPECT_EQ(sky->x, 300);
  EXPECT_EQ(sky->y, 512);
  // One gradient carried on past (162, 218, 233) at row -138 and (81, 176, 209) at row 1162, the
  // rows the sky covered before it grew, so those rows keep their colours.
  ASSERT_TRUE(sky->fill.isGradient());
  const platform::Color top = sky->fill.top;
  const platform::Color bottom = *sky->fill.bottom;
  // The sky's 1400 rows centred on 512 run from -188 to 1212, so row -138 lies 50/1400 of the way
  // down and row 1162 lies 1350/1400.
  auto at = [&](double row) {
    const double k = (row + 188) / 1400;
    return platform::Color{top.r + (bottom.r - top.r) * k, top.g + (bottom.g - top.g) * k,
                           top.b + (bottom.b - top.b) * k};
  };
  for (auto [row, expected] :
       {std::pair{-138.0, platform::Color{162, 218, 233}}, std::pair{1162.0, platform::Color{81, 176, 209}}}) {
    const platform::Color c = at(row);
    EXPECT_NEAR(c.r, expected.r, 1e-9) << row;
    EXPECT_NEAR(c.g, expected.g, 1e-9) << row;
    EXPECT_NEAR(c.b, expected.b, 1e-9) << row;
  }
  auto* ground = platform::as<platform::Image>(&view.child(1));
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->file, groundFile);
  EXPECT_EQ(ground->width, 768);
  EXPECT_EQ(ground->height, 700);
  EXPECT_EQ(ground->x, 300);
  EXPECT_EQ(ground->contentBounds().yMin, 512);
  EXPECT_EQ(ground->contentBounds().yMax, sky->contentBounds().yMax);
}

}  // namespace quilbo::testing
