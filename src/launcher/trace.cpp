/*
 * Writes what the game does as JSON Lines, one record to a line. attach puts an observer on the
 * console, events, audio, scenes, adverts and system of the app; each builds a record with begin,
 * adds the fields that its operation has and hands it to write. The first failure of the stream
 * sets failed_, which is not cleared again: later records are dropped, and flush tells the owner.
 */
#include "launcher/trace.hpp"

#include <cerrno>
#include <cstring>
#include <sstream>

#include "launcher/dump.hpp"
#include "platform/ads.hpp"
#include "platform/scenes.hpp"

namespace launcher {

using nlohmann::ordered_json;

namespace {

// Both an empty value and a reference whose object is gone become null, so the two look alike in a
// trace.
nlohmann::json valueJson(const platform::Value& v) {
  struct Visit {
    nlohmann::json operator()(std::monostate) const { return nullptr; }
    nlohmann::json operator()(bool b) const { return b; }
    nlohmann::json operator()(double d) const { return number(d); }
    nlohmann::json operator()(const std::string& s) const { return s; }
    nlohmann::json operator()(const platform::Ref<platform::DisplayObject>& ref) const {
      auto* object = ref.get();
      return object ? objectSummary(*object) : nlohmann::json(nullptr);
    }
  };
  return std::visit(Visit{}, v);
}

}  // namespace

// The result is appended to a message as it stands, so each text brings its own leading space or
// colon, and an unknown error (0) adds nothing.
std::string writeFault(int error) {
  if (error == 0) return "";
  if (error == ENOSPC || error == EDQUOT) return " (is the disk full?)";
  if (error == ENXIO) return ": nothing is reading from it";  // a FIFO opened before its reader
  return std::string(": ") + std::strerror(error);
}

// ordered_json keeps the order of insertion, so every record opens with frame, t and kind. Before
// attach there is no app to ask, and both numbers are 0.
ordered_json Trace::begin(const char* kind) const {
  ordered_json r;
  r["frame"] = app_ ? app_->frameNumber() : 0;
  r["t"] = number(app_ ? app_->now() : 0);
  r["kind"] = kind;
  return r;
}

// Text that is not UTF-8 is written with replacement characters rather than ending the run.
void Trace::write(ordered_json record) {
  if (failed_) return;
  out_ << record.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << '\n';
  // The stream may buffer, so a full disk can show up only at a later record or in flush.
  if (!out_) failed_ = true;
}

bool Trace::flush() {
  if (!failed_ && !out_.flush()) failed_ = true;
  return !failed_;
}

void Trace::attach(platform::App& app) {
  // Set before the observers, whose records take the frame and time from it. They capture this, so
  // the Trace must stay at its address while they can still be called.
  app_ = &app;
  observing_.push_back(app.console().observe([this](const std::string& text) {
    // A multi-line print gives one record per line.
    std::istringstream lines(text);
    std::string line;
    // A final newline adds no record, and an empty print gives none: "a\n\nb\n" gives three, the
    // middle one with empty text.
    while (std::getline(lines, line)) {
      auto r = begin("console");
      r["text"] = line;
      write(std::move(r));
    }
  }));
  observing_.push_back(app.events().observe([this](const platform::Event& e) {
    auto r = begin("event");
    r["name"] = e.name;
    ordered_json fields = ordered_json::object();
    for (const auto& [key, value] : e.fields) fields[key] = valueJson(value);
    r["fields"] = std::move(fields);
    write(std::move(r));
  }));
  observing_.push_back(app.audio().observe([this](const platform::AudioOp& op) {
    auto r = begin("audio");
    r["op"] = op.op;
    bool play = op.op == "play";
    // Loading a sound is not tied to a channel, so the field is left out rather than given a
    // meaningless number.
    if (op.op != "loadSound" && op.op != "loadStream") r["channel"] = op.channel;
    if (play || op.op == "loadSound" || op.op == "loadStream") r["file"] = op.file;
    if (play) {
      r["loops"] = op.loops;
      r["fadeIn"] = number(op.fadeIn);
    }
    write(std::move(r));
  }));
  observing_.push_back(app.scenes().observe([this](const platform::SceneOp& op) {
    using Kind = platform::SceneOpKind;
    if (op.op == Kind::ignored) return;  // a request the manager dropped; the request itself is traced
    auto r = begin("scene");
    r["op"] = platform::toString(op.op);
    if (op.op == Kind::notify) {
      r["scene"] = op.name;
      r["what"] = platform::toString(op.notice);
    } else {
      r["name"] = op.name;
      if (op.op != Kind::remove) {
        r["effect"] = platform::toString(op.effect);
        r["time"] = number(op.time);
      }
      if (op.op == Kind::gotoScene && !op.params.is_null()) r["params"] = op.params;
    }
    write(std::move(r));
  }));
  observing_.push_back(app.ads().observe([this](const platform::AdOp& op) {
    // The viewer's own close is not a call the game makes.
    if (op.op == "close") return;
    auto r = begin("ad");
    r["op"] = op.op;
    if (op.op == "event") {
      r["phase"] = op.phase;
      r["isError"] = op.isError;
    }
    if (op.op == "setAgeRestricted") r["value"] = op.value;
    if (!op.type.empty()) r["type"] = op.type;
    write(std::move(r));
  }));
  observing_.push_back(app.system().observe([this](const platform::SystemOp& op) {
    auto r = begin("system");
    r["op"] = op.op;
    if (op.op == "uiMode") r["mode"] = op.mode;
    if (op.op == "alert") {
      r["title"] = op.title;
      r["message"] = op.message;
      r["buttons"] = op.buttons;
    }
    if (op.op == "alertButton") r["label"] = op.label;
    write(std::move(r));
  }));
}

}  // namespace launcher
