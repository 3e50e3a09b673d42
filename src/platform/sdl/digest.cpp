/*
 * Walks the display tree depth first, parent before children, and feeds what it finds into one
 * running hash, so the order of children and of fields counts as much as their values.
 */
#include "platform/sdl/digest.hpp"

#include <cstring>
#include <string>

namespace platform::sdl {

namespace {

// FNV-1a, 64 bits.
class Hash {
 public:
  void bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      value_ ^= p[i];
      value_ *= 0x100000001b3ULL;
    }
  }
  // The raw bytes are hashed, so 0.0 and -0.0 give different digests although they compare equal.
  void add(double v) { bytes(&v, sizeof v); }
  void add(int v) { bytes(&v, sizeof v); }
  void add(bool v) { add(v ? 1 : 0); }
  void add(const std::string& s) {
    // The length goes first so neighbouring strings cannot run together: "ab" then "c" differs
    // from "a" then "bc".
    add(static_cast<int>(s.size()));
    bytes(s.data(), s.size());
  }
  void add(const Color& c) {
    add(c.r);
    add(c.g);
    add(c.b);
  }
  void add(const std::optional<Color>& c) {
    // The flag keeps a missing colour distinct from a present one, whatever is hashed next.
    add(c.has_value());
    if (c) add(*c);
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

void visit(const DisplayObject& o, Hash& h) {
  // A bare char pointer would convert to bool and hash as 1, hence the explicit string.
  h.add(std::string(o.typeName()));
  h.add(o.visible);
  // What is hidden cannot change the picture.
  if (!o.visible || o.alpha <= 0) return;
  h.add(o.x);
  h.add(o.y);
  h.add(o.xScale);
  h.add(o.yScale);
  h.add(o.alpha);
  if (auto* group = dynamic_cast<const Group*>(&o)) {
    // The count marks where a group ends, so moving a child out to become its sibling changes the
    // digest.
    h.add(static_cast<int>(group->numChildren()));
    for (const auto& child : group->children()) visit(*child, h);
  } else if (auto* rect = dynamic_cast<const Rect*>(&o)) {
    h.add(rect->width);
    h.add(rect->height);
    h.add(rect->fill.top);
    h.add(rect->fill.bottom);
    h.add(rect->stroke);
    h.add(rect->strokeWidth);
  } else if (auto* image = dynamic_cast<const Image*>(&o)) {
    h.add(image->file);
    h.add(image->width);
    h.add(image->height);
  } else if (auto* text = dynamic_cast<const Text*>(&o)) {
    h.add(text->text);
    h.add(text->font);
    h.add(text->size);
    h.add(text->color);
    h.add(static_cast<int>(text->align));
    h.add(text->highlight);
    h.add(text->shadow);
  } else if (auto* sprite = dynamic_cast<const Sprite*>(&o)) {
    h.add(sprite->sheet().file);
    h.add(sprite->sheetFrame());
  }
}

}  // namespace

std::uint64_t displayDigest(const Stage& stage) {
  Hash h;
  visit(stage, h);
  return h.value();
}

}  // namespace platform::sdl
