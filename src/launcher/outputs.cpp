/*
 * Turns the name a run gives for a screenshot or a dump into a file under one output folder. Both
 * kinds take the same path: prepare resolves and checks the name, the bytes are made, and write
 * puts them in place. A step that fails returns false with its reason in `why`, and the later ones
 * are not reached. hook hands both operations to a scripted run as callbacks.
 */
#include "launcher/outputs.hpp"

#include <algorithm>
#include <filesystem>

#include "config.hpp"
#include "launcher/atomicfile.hpp"
#include "launcher/dump.hpp"
#include "launcher/escape.hpp"
#include "launcher/trace.hpp"

namespace launcher {

OutputFolder::OutputFolder(std::string dir, std::string assets) : dir_(std::move(dir)), assets_(std::move(assets)) {}

OutputFolder::~OutputFolder() = default;

namespace {

namespace fs = std::filesystem;

bool inside(const fs::path& folder, const fs::path& p) {
  auto [f, q] = std::mismatch(folder.begin(), folder.end(), p.begin(), p.end());
  return f == folder.end() && q != p.end();
}

}  // namespace

bool OutputFolder::prepare(const std::string& name, std::string& path, std::string& why) const {
  const fs::path p = fs::path(dir_) / name;
  std::error_code ec;
  fs::create_directories(dir_, ec);
  // canonical resets ec when it succeeds, so it is skipped after a failed create_directories;
  // otherwise the first error would be lost.
  const fs::path folder = ec ? fs::path() : fs::canonical(dir_, ec);
  if (ec) {
    why = "cannot make the folder " + shortened(dir_, maxEchoedName) + ": " + ec.message();
    return false;
  }
  const auto outside = [&] {
    why = shortened(name, maxEchoedName) + ": the path leads outside the output folder " +
          shortened(folder.string(), maxEchoedName);
    return false;
  };
  // Checked before making any folder, so a link cannot get one made elsewhere either.
  if (fs::path parent = landing(p.parent_path(), ec); ec || !inside(folder, parent / p.filename())) return outside();
  fs::create_directories(p.parent_path(), ec);
  if (ec) {
    why = "cannot make the folder " + shortened(p.parent_path().string(), maxEchoedName) + ": " + ec.message();
    return false;
  }
  // Resolved again now that the parent folders exist, this time with the file name included, so a
  // link at the last component counts too. The caller gets this resolved path, not the one it
  // asked for.
  const fs::path real = landing(p, ec);
  if (ec || !inside(folder, real)) return outside();
  path = real.string();
  return true;
}

bool OutputFolder::screenshot(platform::App& app, const std::string& name, std::string& why) {
  std::string path;
  // A bare name gets the picture's own extension, so the file opens as what it is.
  const std::string file = std::filesystem::path(name).has_extension() ? name : name + ".png";
  if (!prepare(file, path, why)) return false;
  // Made at the first screenshot and kept for later ones, so a run that only dumps never builds a
  // Screenshotter.
  if (!shots_)
    shots_ = std::make_unique<platform::sdl::Screenshotter>(assets_, quilbo::config::displayProfile().letterbox);
  const std::string png = platform::sdl::encodePng(shots_->render(app.stage(), app.device().visible()));
  if (png.empty()) {
    why = "cannot make the screenshot " + shortened(path, maxEchoedName);
    return false;
  }
  return write(path, png, "screenshot", why);
}

bool OutputFolder::dump(platform::App& app, const std::string& name, std::string& why) {
  std::string path;
  if (!prepare(name, path, why)) return false;
  return write(path, dumpText(app), "dump", why);
}

bool OutputFolder::write(const std::string& path, const std::string& bytes, const char* what, std::string& why) {
  OutputFile file;
  // A failed open and a failed commit both fall through to the one message below; the result of
  // the stream's write is not looked at here.
  if (file.open(path)) {
    file.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (file.commit()) return true;
  }
  why = std::string("cannot write the ") + what + " " + shortened(path, maxEchoedName) + writeFault(file.error());
  return false;
}

void OutputFolder::hook(ScriptHooks& hooks) {
  hooks.screenshot = [this](platform::App& app, const std::string& name, std::string& why) {
    return screenshot(app, name, why);
  };
  hooks.dump = [this](platform::App& app, const std::string& name, std::string& why) { return dump(app, name, why); };
}

}  // namespace launcher
