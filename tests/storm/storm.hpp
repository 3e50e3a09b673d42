#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class App;
}

namespace storm {

// What one storm run is: its seed picks the device, the advert mode and every input.
struct Plan {
  unsigned seed = 1;
  int steps = 200;                    // inputs and waits generated
  std::optional<std::string> device;  // a device table name; empty: picked by the seed
};

struct Figures {
  long long runs = 0;
  long long frames = 0;
  long long boards = 0;
  long long matches = 0;
  long long adverts = 0;
  long long alerts = 0;
  long long touchesAcross = 0;  // events of touches held while their screen changed
  Figures& operator+=(const Figures& o);
};

struct Outcome {
  std::string script;  // what ran, in the scripted-run language, header first
  std::string broken;  // the first rule broken ("frame N: what"), empty when none
  Figures figures;
};

// Drives the real game through a seeded stream of touches, keys, alert answers, advert closes and
// waits, checking the rules after every frame and, at the end, that the title screen can still be
// reached. Every input is chosen from what is on the screen at that moment.
Outcome run(const Plan& plan, const std::string& assetDir);

// Runs a script as the headless driver would, with the same checks; a step that cannot be carried
// out (an alert answer with no alert) counts as not breaking anything.
Outcome replay(const std::string& script, const std::string& assetDir);

// The rules a storm checks after every frame, for a run driven some other way (a fuzzed script):
// call afterFrame() after each frame the app runs.
class FrameRules {
 public:
  explicit FrameRules(platform::App& app);
  ~FrameRules();
  FrameRules(const FrameRules&) = delete;
  FrameRules& operator=(const FrameRules&) = delete;
  void afterFrame();
  // The first rule broken, "frame N: what"; empty when none.
  const std::string& broken() const;

 private:
  struct Rules;
  std::unique_ptr<Rules> rules_;
};

// The shortest script found, dropping steps while the same rule still breaks.
std::string shrink(const std::string& script, const std::string& assetDir);

}  // namespace storm
