/*
 * Turns the live display tree into JSON by a recursive walk: describe writes the properties shared
 * by all display objects, hands the object to KindFields for what its kind adds, and a group there
 * calls describe again for each child. The game's own fields go in last. One scene lookup, made in
 * dumpTree, is passed down the whole recursion by reference. Numbers and colours go through the
 * same two helpers throughout, so equal values print alike.
 */
#include "launcher/dump.hpp"

#include <cmath>
#include <variant>

#include "platform/scenes.hpp"

namespace launcher {

using nlohmann::json;

json number(double value) {
  // Below 9e15, which is under 2^53, a double holds whole numbers exactly, so the cast loses
  // nothing: 300.0 becomes 300.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9e15) {
    return static_cast<long long>(value);
  }
  // JSON has no NaN or infinity, so they become null.
  if (!std::isfinite(value)) return nullptr;
  // For example 12.3456 is scaled to 12345.6, rounded to 12346 and written as 12.346.
  return std::round(value * 1000) / 1000;
}

json color(const platform::Color& c) { return json::array({number(c.r), number(c.g), number(c.b)}); }

namespace {

json fill(const platform::Fill& f) {
  if (f.isGradient()) return json{{"gradient", json::array({color(f.top), color(*f.bottom)})}};
  return color(f.top);
}

// Fields the game keeps on its own objects.
void addGameFields(const platform::DisplayObject& o, json& j) {
  struct Visit {
    json operator()(bool b) const { return b; }
    json operator()(long long n) const { return n; }
    json operator()(double d) const { return number(d); }
    json operator()(const std::string& s) const { return s; }
  };
  // Assigning by key means a game field that shares a name with a standard one, such as "x",
  // replaces it.
  for (const auto& field : o.fields()) j[field.name] = std::visit(Visit{}, field.value);
}

json nameOf(const platform::DisplayObject& o) { return o.name.empty() ? json(nullptr) : json(o.name); }

using SceneOf = std::function<std::string(const platform::DisplayObject&)>;

// Declared ahead because KindFields and describe call each other.
json describe(const platform::DisplayObject& o, const SceneOf& sceneOf);

// What each kind adds; the game's own classes show as the kind they are built on.
struct KindFields {
  json& j;
  const SceneOf& sceneOf;
  void operator()(const platform::Group& g) const {
    json children = json::array();
    for (const auto& child : g.children()) children.push_back(describe(*child, sceneOf));
    j["children"] = std::move(children);
  }
  void operator()(const platform::Rect& r) const {
    j["width"] = number(r.width);
    j["height"] = number(r.height);
    j["fill"] = fill(r.fill);
    j["stroke"] = r.stroke ? color(*r.stroke) : json(nullptr);
    j["strokeWidth"] = number(r.strokeWidth);
  }
  void operator()(const platform::Image& i) const {
    j["width"] = number(i.width);
    j["height"] = number(i.height);
    j["file"] = i.file;
  }
  void operator()(const platform::Text& t) const {
    j["text"] = t.text;
    j["font"] = t.font;
    j["size"] = number(t.size);
    // Present only when the text is drawn at another size than the one asked for.
    if (t.drawnSize() != t.size) j["drawnSize"] = number(t.drawnSize());
    j["color"] = color(t.color);
    j["align"] = platform::toString(t.align);
    if (t.highlight) j["highlight"] = color(*t.highlight);
    if (t.shadow) j["shadow"] = color(*t.shadow);
  }
  void operator()(const platform::Sprite& s) const {
    j["file"] = s.sheet().file;
    j["frame"] = s.frame();
  }
};

json describe(const platform::DisplayObject& o, const SceneOf& sceneOf) {
  json j;
  j["type"] = o.typeName();
  j["name"] = nameOf(o);
  // The key is left out, not null, for an object that is no scene's view.
  if (auto scene = sceneOf(o); !scene.empty()) j["scene"] = scene;
  j["x"] = number(o.x);
  j["y"] = number(o.y);
  j["xScale"] = number(o.xScale);
  j["yScale"] = number(o.yScale);
  j["alpha"] = number(o.alpha);
  j["visible"] = o.visible;
  auto b = o.contentBounds();
  j["bounds"] = {
      {"xMin", number(b.xMin)}, {"yMin", number(b.yMin)}, {"xMax", number(b.xMax)}, {"yMax", number(b.yMax)}};
  platform::visit(o, KindFields{j, sceneOf});
  addGameFields(o, j);
  return j;
}

}  // namespace

json dumpTree(platform::App& app) {
  auto& scenes = app.scenes();
  auto sceneOf = [&scenes](const platform::DisplayObject& o) { return scenes.nameOfView(o); };
  return describe(app.stage(), sceneOf);
}

std::string dumpText(platform::App& app) {
  // With the default handler dump would throw on a string that is not UTF-8, losing the whole dump
  // for one bad label.
  return dumpTree(app).dump(2, ' ', false, json::error_handler_t::replace) + '\n';
}

json objectSummary(const platform::DisplayObject& object) {
  json j;
  j["type"] = object.typeName();
  j["name"] = nameOf(object);
  j["x"] = number(object.x);
  j["y"] = number(object.y);
  addGameFields(object, j);
  return j;
}

}  // namespace launcher
