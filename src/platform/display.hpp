#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/color.hpp"

namespace platform {

class DisplayObject;
class Group;
class Stage;
class TouchListener;

// The platform's own font; a backend maps this name to a real font.
inline const std::string systemFont = "systemFont";

struct Point {
  double x = 0;
  double y = 0;
};

// Axis-aligned bounds on screen, in content units.
struct Bounds {
  double xMin = 0;
  double yMin = 0;
  double xMax = 0;
  double yMax = 0;
  bool contains(double x, double y) const { return xMin <= x && x <= xMax && yMin <= y && y <= yMax; }
  double width() const { return xMax - xMin; }
  double height() const { return yMax - yMin; }
};

// The closed set of things the display tree holds; consumers switch on it through visit().
enum class DisplayKind { group, rect, image, text, sprite };
const char* toString(DisplayKind kind);

enum class TouchPhase { began, moved, ended, cancelled };
const char* toString(TouchPhase phase);

struct TouchEvent {
  TouchPhase phase = TouchPhase::began;
  int id = 1;
  double x = 0;
  double y = 0;
  double xStart = 0;
  double yStart = 0;
  double time = 0;
  DisplayObject* target = nullptr;  // the object whose handler is called
};

// Returns true when the touch is handled; handled touches go no further.
using TouchHandler = std::function<bool(TouchEvent&)>;

// A value a game keeps on a display object of its own class, by name, for dumps and traces.
struct Field {
  std::string name;
  std::variant<bool, long long, double, std::string> value;
};

// Where an object stands. Kept up to date as the tree changes (an object reaching the stage,
// being removed, going away) and shared with every Ref, so that reading a Ref is one load
// rather than a walk to the root.
enum class Presence : std::uint8_t { offStage, onStage, gone };

// A non-owning reference that knows when its object has left the display tree.
// get() is null once the object was removed (or destroyed), so nothing dangles.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* object);  // NOLINT(google-explicit-constructor)
  T* get() const { return presence_ && *presence_ == Presence::onStage ? object_ : nullptr; }
  bool onStage() const { return get() != nullptr; }
  explicit operator bool() const { return onStage(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  friend bool operator==(const Ref& a, const Ref& b) { return a.object_ == b.object_; }

 private:
  T* object_ = nullptr;
  // Outlives the object, which marks it gone as it goes.
  std::shared_ptr<const Presence> presence_;
};

// Node of the retained display tree. A parent owns its children; removal
// detaches an object at once and destroys it at the end of the frame, so
// a handler that removes its own object is safe.
class DisplayObject {
 public:
  virtual ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  double x = 0;
  double y = 0;
  double xScale = 1;
  double yScale = 1;
  double alpha = 1;
  bool visible = true;
  bool isHitTestable = false;  // receives touches while invisible
  bool focusable = false;      // the keyboard's focus ring may land on it (a button, a card)
  std::string name;
  TouchHandler touchHandler;  // empty: touches pass through
  // Hears the touches when there is no handler (with neither, they pass through). Held, and so kept
  // alive, for as long as the object lives.
  std::shared_ptr<TouchListener> touchListener;

  // Kept as a value rather than asked of a virtual: touches and drawing ask it of every object.
  DisplayKind kind() const { return kind_; }
  const char* typeName() const { return toString(kind()); }
  // Tells objects apart for as long as the program runs; never reused, never 0.
  std::uint64_t id() const { return id_; }
  // The game's own fields on a class it derives (a card's number, say); the engine's have none.
  virtual std::vector<Field> fields() const { return {}; }
  // Size before any transform, centred on the object's position.
  virtual Bounds localBounds() const = 0;

  Group* parent() const { return parent_; }
  // The stage at the root of this object's tree, or null when it is not on one.
  Stage* stage() const;
  // Attached, through every parent, to a stage, and never removed.
  bool onStage() const;
  // Bounds on screen through every parent's position and scale.
  Bounds contentBounds() const;
  // Maps a point of this object's own space (its centre is 0,0) to content units.
  Point localToContent(Point p) const;
  // Product of alpha through all parents, and whether it and all parents are visible.
  double worldAlpha() const;
  bool worldVisible() const;

  // Detaches from the tree with all children at once; every Ref to them reads null from
  // then on. The objects live until the stage collects them at the end of the frame.
  // Removing twice does nothing.
  void removeSelf();

 protected:
  explicit DisplayObject(DisplayKind kind);

 private:
  friend class Group;
  friend class Stage;
  template <class T>
  friend class Ref;
  void markRemoved();
  void arrive(Stage& stage);
  Group* parent_ = nullptr;
  std::shared_ptr<Presence> presence_;
  std::uint64_t id_;
  DisplayKind kind_;
};

class Group : public DisplayObject {
 public:
  // A modal group lets no touch through to what lies beneath it.
  bool modal = false;

  static constexpr DisplayKind staticKind = DisplayKind::group;
  Group() : DisplayObject(staticKind) {}
  // Union of all children (visible or not), in this group's space; an empty group is a
  // zero-size box at its position.
  Bounds localBounds() const override;

  template <class T, class... Args>
  T& add(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *child;
    insert(std::move(child));
    return ref;
  }
  // Appends on top; takes ownership. Sprites reaching the stage start being advanced.
  virtual void insert(std::unique_ptr<DisplayObject> child);
  // Moves an existing child to the top of this group.
  virtual void toFront(DisplayObject& child);

  std::size_t numChildren() const { return children_.size(); }
  DisplayObject& child(std::size_t i) const { return *children_[i]; }
  const std::vector<std::unique_ptr<DisplayObject>>& children() const { return children_; }

 protected:
  std::vector<std::unique_ptr<DisplayObject>> children_;
  // Takes `child` as this group's at `index` of the drawing order.
  void adopt(std::unique_ptr<DisplayObject> child, std::size_t index);

 private:
  friend class DisplayObject;
  std::unique_ptr<DisplayObject> detach(DisplayObject& child);
};

class Rect : public DisplayObject {
 public:
  Rect(double w, double h) : DisplayObject(staticKind), width(w), height(h) {}
  double width;
  double height;
  Fill fill{Color{255, 255, 255}};
  std::optional<Color> stroke;
  double strokeWidth = 0;

  static constexpr DisplayKind staticKind = DisplayKind::rect;
  Bounds localBounds() const override { return {-width / 2, -height / 2, width / 2, height / 2}; }
};

class Image : public DisplayObject {
 public:
  Image(std::string path, double w, double h) : DisplayObject(staticKind), file(std::move(path)), width(w), height(h) {}
  std::string file;  // relative to the asset folder, e.g. "images/back-main.png"
  double width;
  double height;

  static constexpr DisplayKind staticKind = DisplayKind::image;
  Bounds localBounds() const override { return {-width / 2, -height / 2, width / 2, height / 2}; }
};

enum class TextAlign { center, left, right };
const char* toString(TextAlign align);

struct TextMetrics {
  double width = 0;
  double height = 0;
};

// Measures one line of text; the backend supplies real font metrics.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual TextMetrics measure(const std::string& font, double size, const std::string& text) = 0;
};

// A stand-in measure for when no fonts are loaded: 0.55 em per character, 1.2 em high.
class PlaceholderTextMeasurer : public TextMeasurer {
 public:
  TextMetrics measure(const std::string& font, double size, const std::string& text) override;
};

// One line of text. x is its centre, or its left or right end by `align`; y is its vertical centre.
class Text : public DisplayObject {
 public:
  Text(std::string label, std::string fontName, double fontSize)
      : DisplayObject(staticKind), text(std::move(label)), font(std::move(fontName)), size(fontSize) {}
  std::string text;
  std::string font;  // a font file name, or the system font's name
  double size;
  Color color{0, 0, 0};
  TextAlign align = TextAlign::center;
  // Embossed text: drawn with a highlight below-right and a shadow above-left of the fill.
  std::optional<Color> highlight;
  std::optional<Color> shadow;
  // The room the text has (0: no limit). A text that would be wider or taller is drawn at the
  // largest size that fits, so a long translation shrinks instead of spilling out of its place.
  double maxWidth = 0;
  double maxHeight = 0;

  static constexpr DisplayKind staticKind = DisplayKind::text;
  Bounds localBounds() const override;
  TextMetrics metrics() const;  // at the drawn size
  double drawnSize() const;     // `size`, or smaller to fit the room

 private:
  TextMeasurer& measurer() const;
  // The last fit, so a text that did not change is not measured again every frame.
  struct Fit {
    std::string text;
    std::string font;
    double size = 0;
    double maxWidth = 0;
    double maxHeight = 0;
    const TextMeasurer* measurer = nullptr;
    double drawn = 0;
  };
  mutable std::optional<Fit> fit_;
};

// A frame of an image sheet, trimmed: the rectangle (x, y, width, height) of the image is
// shown at (sourceX, sourceY) inside an untrimmed frame of sourceWidth by sourceHeight.
struct SheetFrame {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int sourceX = 0;
  int sourceY = 0;
  int sourceWidth = 0;
  int sourceHeight = 0;
};

struct ImageSheet {
  std::string file;
  std::vector<SheetFrame> frames;  // frame n is frames[n - 1]
  double sheetContentWidth = 0;
  double sheetContentHeight = 0;
};

struct SpriteSequence {
  std::string name;
  std::vector<int> frames;  // frame numbers from 1
  double time = 1000;       // ms for one pass over all frames
  int loopCount = 0;        // 0: without end
};

// Plays a sequence of sheet frames; advanced on the per-frame event.
class Sprite : public DisplayObject {
 public:
  Sprite(std::shared_ptr<const ImageSheet> sheet, std::vector<SpriteSequence> sequences);
  static constexpr DisplayKind staticKind = DisplayKind::sprite;
  Bounds localBounds() const override;  // the untrimmed frame, centred

  void setSequence(const std::string& name);
  void play();
  void pause();
  bool isPlaying() const { return playing_; }
  int frame() const { return frame_; }  // index into the sequence, from 1
  int sheetFrame() const;               // frame number of the sheet, from 1
  const std::string& sequence() const;
  const ImageSheet& sheet() const { return *sheet_; }
  // Called once per frame by the stage. A pass takes the sequence's `time`; with a
  // loopCount the sprite stops on the last frame after that many passes.
  void advance(double nowMs);

 private:
  const SpriteSequence& current() const;
  std::shared_ptr<const ImageSheet> sheet_;
  std::vector<SpriteSequence> sequences_;
  std::size_t sequence_ = 0;
  int frame_ = 1;
  bool playing_ = false;
  std::optional<double> startMs_;  // set at the first advance after play()
  double elapsedMs_ = 0;           // play time so far, kept across a pause
};

// The engine's own layer (advert panels), with the system alert's layer always above them.
class SystemLayer : public Group {
 public:
  SystemLayer();
  // New children go below the alert layer.
  void insert(std::unique_ptr<DisplayObject> child) override;
  void toFront(DisplayObject& child) override;
  Group& alertLayer() { return *alert_; }

 private:
  Group* alert_ = nullptr;
};

// The root of the display tree. It keeps the engine's own layer (alert, advert
// panel) above everything the game adds, and destroys removed objects once
// no callback can still be using them.
class Stage : public Group {
 public:
  Stage();
  ~Stage() override;
  // New children go below the system layer.
  void insert(std::unique_ptr<DisplayObject> child) override;
  void toFront(DisplayObject& child) override;
  Group& systemLayer() { return *system_; }
  // Above everything, the system alert included in nothing else: no panel covers it.
  Group& alertLayer() { return system_->alertLayer(); }

  void setTextMeasurer(TextMeasurer* measurer) { measurer_ = measurer; }
  TextMeasurer& textMeasurer() const { return *measurer_; }

  // The stage's own bookkeeping, driven by the application's loop.
  void bury(std::unique_ptr<DisplayObject> object) { graveyard_.push_back(std::move(object)); }
  // Destroys what was removed; destructors may remove further objects.
  void collectRemoved();
  // Sprites register themselves when they get onto the stage; calling it again does nothing.
  void watchSprite(Sprite& sprite);
  void advanceSprites(double nowMs);
  // Whether a sprite may show another frame at the next advance.
  bool spritesPlaying() const;

 private:
  SystemLayer* system_ = nullptr;
  PlaceholderTextMeasurer placeholder_;
  TextMeasurer* measurer_ = &placeholder_;
  std::vector<std::unique_ptr<DisplayObject>> graveyard_;
  std::vector<Ref<Sprite>> sprites_;
};

// Calls `f` with the object as what its kind says it is. The one place where the five kinds are
// told apart: renderers, digests and dumps switch here instead of trying casts one by one.
template <class F>
decltype(auto) visit(const DisplayObject& object, F&& f) {
  switch (object.kind()) {
    case DisplayKind::group:
      return f(static_cast<const Group&>(object));
    case DisplayKind::rect:
      return f(static_cast<const Rect&>(object));
    case DisplayKind::image:
      return f(static_cast<const Image&>(object));
    case DisplayKind::text:
      return f(static_cast<const Text&>(object));
    case DisplayKind::sprite:
      break;
  }
  return f(static_cast<const Sprite&>(object));
}

// The object as a T (Group, Rect, Image, Text or Sprite) when that is its kind, else null.
template <class T>
const T* as(const DisplayObject* object) {
  return object && object->kind() == T::staticKind ? static_cast<const T*>(object) : nullptr;
}
template <class T>
T* as(DisplayObject* object) {
  return object && object->kind() == T::staticKind ? static_cast<T*>(object) : nullptr;
}

template <class T>
Ref<T>::Ref(T* object) : object_(object) {
  if (object) presence_ = object->presence_;
}

}  // namespace platform
