#include "launcher/dump.hpp"

#include <cmath>

#include "platform/scenes.hpp"
#include "scripts/card.hpp"

namespace launcher {

using nlohmann::json;

json number(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9e15) {
    return static_cast<long long>(value);
  }
  if (!std::isfinite(value)) return nullptr;
  return std::round(value * 1000) / 1000;
}

json color(const platform::Color& c) { return json::array({number(c.r), number(c.g), number(c.b)}); }

namespace {

json fill(const platform::Fill& f) {
  if (f.isGradient()) return json{{"gradient", json::array({color(f.top), color(*f.bottom)})}};
  return color(f.top);
}

// The dump's five kinds; the game's own classes show as the kind they are built on.
const char* kindOf(const platform::DisplayObject& o) {
  if (dynamic_cast<const platform::Group*>(&o)) return "group";
  if (dynamic_cast<const platform::Rect*>(&o)) return "rect";
  if (dynamic_cast<const platform::Image*>(&o)) return "image";
  if (dynamic_cast<const platform::Text*>(&o)) return "text";
  if (dynamic_cast<const platform::Sprite*>(&o)) return "sprite";
  return o.typeName();
}

// Fields the game keeps on its own objects.
void addGameFields(const platform::DisplayObject& o, json& j) {
  if (const auto* card = dynamic_cast<const quilbo::Card*>(&o)) {
    j["num"] = card->num;
    j["isFaceUp"] = card->isFaceUp;
  }
}

json nameOf(const platform::DisplayObject& o) { return o.name.empty() ? json(nullptr) : json(o.name); }

json describe(const platform::DisplayObject& o,
              const std::function<std::string(const platform::DisplayObject&)>& sceneOf) {
  json j;
  j["type"] = kindOf(o);
  j["name"] = nameOf(o);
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
  if (const auto* r = dynamic_cast<const platform::Rect*>(&o)) {
    j["width"] = number(r->width);
    j["height"] = number(r->height);
    j["fill"] = fill(r->fill);
    j["stroke"] = r->stroke ? color(*r->stroke) : json(nullptr);
    j["strokeWidth"] = number(r->strokeWidth);
  } else if (const auto* i = dynamic_cast<const platform::Image*>(&o)) {
    j["width"] = number(i->width);
    j["height"] = number(i->height);
    j["file"] = i->file;
  } else if (const auto* t = dynamic_cast<const platform::Text*>(&o)) {
    j["text"] = t->text;
    j["font"] = t->font;
    j["size"] = number(t->size);
    j["color"] = color(t->color);
    j["align"] = platform::toString(t->align);
    if (t->highlight) j["highlight"] = color(*t->highlight);
    if (t->shadow) j["shadow"] = color(*t->shadow);
  } else if (const auto* s = dynamic_cast<const platform::Sprite*>(&o)) {
    j["file"] = s->sheet().file;
    j["frame"] = s->frame();
  }
  if (const auto* g = dynamic_cast<const platform::Group*>(&o)) {
    json children = json::array();
    for (const auto& child : g->children()) children.push_back(describe(*child, sceneOf));
    j["children"] = std::move(children);
  }
  addGameFields(o, j);
  return j;
}

}  // namespace

json dumpTree(platform::App& app) {
  auto& scenes = app.scenes();
  auto sceneOf = [&scenes](const platform::DisplayObject& o) { return scenes.nameOfView(o); };
  return describe(app.stage(), sceneOf);
}

json objectSummary(const platform::DisplayObject& object) {
  json j;
  j["type"] = kindOf(object);
  j["name"] = nameOf(object);
  j["x"] = number(object.x);
  j["y"] = number(object.y);
  addGameFields(object, j);
  return j;
}

}  // namespace launcher
