// The page's entry point: the game with the web backend, driven by the browser's frames.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include "config.hpp"
#include "launcher/dump.hpp"
#include "launcher/escape.hpp"
#include "launcher/language.hpp"
#include "launcher/scriptrun.hpp"
#include "launcher/settings.hpp"
#include "launcher/trace.hpp"
#include "platform/assembly.hpp"
#include "platform/scenes.hpp"
#include "platform/web/bridge.hpp"
#include "platform/web/page.hpp"

namespace {

std::optional<std::string> query(const char* name) {
  char* value = quilboQuery(name);
  if (!value) return std::nullopt;
  std::string text = value;
  std::free(value);
  return text;
}

std::string pageLanguage() {
  char* value = quilboLanguage();
  if (!value) return {};
  std::string text = value;
  std::free(value);
  return text;
}

// A language's catalogue as the page holds it: fetched with the first picture, for the language
// the page plays in (every language for a script, whose `lang` line may name any).
std::optional<std::string> pageCatalogue(const std::string& language) {
  int size = 0;
  unsigned char* bytes = quilboCatalogue(language.c_str(), &size);
  if (!bytes) return std::nullopt;
  std::string data(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(std::max(0, size)));
  std::free(bytes);
  return data;
}

// Everything one game in the page needs, made once by main.
struct Game {
  std::unique_ptr<platform::web::Backend> backend;
  platform::Assembly<platform::web::Host> run;
  std::ostringstream traceText;
  std::unique_ptr<launcher::Trace> trace;
  platform::Connection keysHeard;
  platform::Connection scenesShown;
  bool over = false;
};

// A `?script=` run: the headless driver's run on virtual time, carried on between the page's
// frames, its pictures painted on an offscreen canvas.
struct Run {
  platform::web::CanvasTextMeasurer measurer;
  std::ostringstream traceText;
  std::unique_ptr<launcher::ScriptRun> run;
};

// The page's game or script run, owned here for the whole page: the page calls in after main returns.
std::unique_ptr<Game> game;
std::unique_ptr<Run> scripted;
std::string returned;  // what the last call handed the page as a string

// What the page's game tells beyond the game itself: in a traced game the keys it heard, by name,
// so a page's test can tell its keyboard reached the game; and each scene it shows.
void observe(Game& g, platform::App& app, bool traced) {
  if (traced) {
    g.trace = std::make_unique<launcher::Trace>(g.traceText);
    g.trace->attach(app);
    g.keysHeard = app.observeInput([&g, &app](const platform::Input& input) {
      const auto* key = std::get_if<platform::KeyEvent>(&input);
      if (!key) return;
      nlohmann::ordered_json r;
      r["frame"] = app.frameNumber();
      r["t"] = launcher::number(app.now());
      r["kind"] = "key";
      r["name"] = key->keyName;
      r["phase"] = platform::toString(key->phase);
      g.trace->write(std::move(r));
    });
  }
  g.scenesShown = app.scenes().observe([](const platform::SceneOp& op) {
    using Kind = platform::SceneOpKind;
    if (op.op == Kind::gotoScene || op.op == Kind::showOverlay) quilboScene(platform::toString(op.op), op.name.c_str());
  });
}

int startGame(std::optional<unsigned> seed, bool traced) {
  const auto& display = quilbo::config::displayProfile();
  game = std::make_unique<Game>();
  Game& g = *game;
  g.backend = std::make_unique<platform::web::Backend>(display.letterbox, launcher::calendarSeconds(seed));
  platform::web::Renderer& renderer = g.backend->renderer();
  platform::web::fitCanvas(renderer);
  platform::DeviceProfile profile = platform::web::pageProfile(renderer);
  // The screen edges, and the area shown, are the page's first size for the whole game.
  renderer.keepVisibleArea();
  g.run = platform::assemble(*g.backend,
                             {.profile = std::move(profile),
                              .startup =
                                  [&g, traced](platform::App& app) {
                                    observe(g, app, traced);
                                    const std::string language = pageLanguage();
                                    const std::string notice = launcher::useLanguage(app, pageCatalogue, language);
                                    if (!notice.empty()) quilboConsole(1, notice.c_str());
                                    // The same offline house advert as the desktop, with its defaults.
                                    launcher::startGame(app, launcher::RunSettings{});
                                  }},
                             [&renderer] { return std::make_unique<platform::web::Host>(renderer); });
  quilboStarted();
  return 0;
}

bool screenshot(platform::App& app, const std::string& name) {
  // One pixel per content unit over the visible area, as the headless driver's pictures.
  const platform::Size visible = app.device().visible();
  const int w = static_cast<int>(std::lround(visible.width));
  const int h = static_cast<int>(std::lround(visible.height));
  if (w <= 0 || h <= 0) return false;
  platform::web::Renderer renderer(quilbo::config::displayProfile().letterbox);
  renderer.setOutputSize(w, h);
  quilboOffscreenBegin(w, h);
  renderer.paint(platform::drawList(app.stage(), renderer.letterbox()));
  quilboKeepScreenshot(name.c_str());
  quilboOffscreenEnd();
  return true;
}

int startScript(const std::string& file, std::optional<unsigned> seed) {
  char* text = quilboScriptText();
  if (!text) {
    quilboStarted();
    quilboFinish(2, (launcher::echoedName(file) + ": cannot read the script").c_str());
    return 0;
  }
  const std::string script = text;
  std::free(text);
  if (script.size() > launcher::maxScriptBytes) {
    quilboStarted();
    quilboFinish(2, launcher::tooLongForAScript(file).c_str());
    return 0;
  }
  scripted = std::make_unique<Run>();
  Run& r = *scripted;
  launcher::ScriptHooks hooks;
  hooks.measurer = &r.measurer;
  hooks.soundLength = [](const std::string& sound) -> std::optional<double> {
    const double ms = quilboSoundLength(sound.c_str());
    if (ms < 0) return std::nullopt;
    return ms;
  };
  hooks.screenshot = [](platform::App& app, const std::string& name, std::string& why) {
    if (screenshot(app, name)) return true;
    why = "cannot take the screenshot " + name;
    return false;
  };
  hooks.dump = [](platform::App& app, const std::string& name, std::string&) {
    quilboKeepDump(name.c_str(), launcher::dumpText(app).c_str());
    return true;
  };
  hooks.trace = &r.traceText;
  hooks.catalogues = pageCatalogue;
  int exitCode = 0;
  std::string error;
  r.run = launcher::ScriptRun::start(file, script, seed, "", std::move(hooks), exitCode, error);
  quilboStarted();
  if (!r.run)
    quilboFinish(exitCode, error.c_str());
  else if (!r.run->languageNotice().empty())
    quilboConsole(1, r.run->languageNotice().c_str());
  return 0;
}

// Frames of a script per call: small enough that the page stays responsive between calls.
constexpr int scriptFramesPerCall = 30;

// Shows where the run is on the page's canvas, its visible area letterboxed into it.
void showRun(platform::App& app) {
  static platform::web::Renderer screen(quilbo::config::displayProfile().letterbox);
  platform::web::fitCanvas(screen);
  screen.paint(platform::drawList(app.stage(), {app.device().visible(), screen.letterbox().border}));
}

double scriptTick() {
  Run& r = *scripted;
  if (!r.run) return -1;
  const bool goesOn = r.run->advance(scriptFramesPerCall);
  showRun(r.run->app());
  if (goesOn) return 0;
  quilboFinish(r.run->exitCode(), r.run->error().c_str());
  return -1;
}

}  // namespace

extern "C" {

// One pass of the loop, from an animation frame or a timeout. Returns the ms until the next
// frame is due, negated and less one when the game has ended; 0 asks for the next animation
// frame straight away (a picture was painted, so more probably follow).
double quilbo_tick() {
  if (scripted) return scriptTick();
  if (!game || game->over) return -1;
  Game& g = *game;
  if (!g.run.loop->iterate()) {
    g.over = true;
    quilboSoundStopAll();
    quilboGoodbye();
    return -1;
  }
  if (g.run.host->takePresented()) return 0;
  return std::max(0.0, g.run.loop->nextDue() - g.run.host->realMs());
}

// A pointer at canvas device pixels: phase 0 down, 1 move, 2 up, 3 cancelled.
void quilbo_pointer(int phase, int id, double x, double y) {
  if (!game) return;
  static const platform::TouchPhase phases[] = {platform::TouchPhase::began, platform::TouchPhase::moved,
                                                platform::TouchPhase::ended, platform::TouchPhase::cancelled};
  if (phase < 0 || phase > 3) return;
  game->run.host->pointer(phases[phase], id, x, y);
}

// A key by its name (one lowercase word, as the desktop names it); down 1 or up 0.
void quilbo_key(const char* name, int down) {
  if (game && name) game->run.host->key(name, down != 0);
}

void quilbo_resized() {
  if (game) game->run.host->resized();
}

void quilbo_visibility(int visible) {
  if (game) game->run.host->visible(visible != 0);
}

void quilbo_repaint() {
  if (game) game->run.host->repaint();
}

// Paints the picture on the canvas again, whole, at once: after the canvas lost its contents, and
// for tests, which compare it with the picture the changed areas built.
void quilbo_repaint_whole() {
  if (game) game->backend->renderer().repaintWhole();
}

const char* quilbo_trace() {
  returned = game ? game->traceText.str() : scripted ? scripted->traceText.str() : std::string();
  return returned.c_str();
}

const char* quilbo_dump() {
  platform::App* app = game ? game->run.app.get() : scripted && scripted->run ? &scripted->run->app() : nullptr;
  returned = app ? launcher::dumpTree(*app).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                 : std::string("null");
  return returned.c_str();
}

// A content point in canvas device pixels.
double* quilbo_to_page(double x, double y) {
  static double out[2];
  out[0] = x;
  out[1] = y;
  if (game) {
    const platform::Point p = game->backend->renderer().mapping().toOutput(x, y);
    out[0] = p.x;
    out[1] = p.y;
  }
  return out;
}

}  // extern "C"

int main() {
  std::optional<unsigned> seed;
  if (auto text = query("seed")) {
    seed = launcher::parseSeed(*text);
    if (!seed) {
      quilboFail(("?seed= must be a whole number from 0 to 4294967295, not \"" + *text + "\"").c_str());
      return 0;
    }
  }
  if (auto script = query("script")) return startScript(*script, seed);
  const auto trace = query("trace");
  return startGame(seed, trace && *trace == "1");
}
