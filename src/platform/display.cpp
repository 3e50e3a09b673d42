/*
 * Keeps the tree of things on show, in which groups own their children and positions, scales and
 * alphas combine along the parent chain. Every insertion goes through adopt, which links the child
 * and, on a stage, marks its whole subtree as present and has the stage watch its sprites. Removal
 * is final: the subtree is marked gone and, if it was on the stage, kept in a graveyard until
 * collectRemoved runs. Text fits its size to its limits on demand, and sprites pick their frame
 * from the time the stage passes on.
 */
#include "platform/display.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace platform {

const char* toString(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::began:
      return "began";
    case TouchPhase::moved:
      return "moved";
    case TouchPhase::ended:
      return "ended";
    case TouchPhase::cancelled:
      return "cancelled";
  }
  return "";
}

const char* toString(DisplayKind kind) {
  switch (kind) {
    case DisplayKind::group:
      return "group";
    case DisplayKind::rect:
      return "rect";
    case DisplayKind::image:
      return "image";
    case DisplayKind::text:
      return "text";
    case DisplayKind::sprite:
      return "sprite";
  }
  return "";
}

const char* toString(TextAlign align) {
  switch (align) {
    case TextAlign::center:
      return "center";
    case TextAlign::left:
      return "left";
    case TextAlign::right:
      return "right";
  }
  return "";
}

namespace {

// A negative scale mirrors the box and swaps its edges: 0..10 at x = 5 with scale -1 gives 5 and
// -5, returned as -5..5.
Bounds mapBounds(const Bounds& b, double x, double y, double xScale, double yScale) {
  double x1 = x + b.xMin * xScale;
  double x2 = x + b.xMax * xScale;
  double y1 = y + b.yMin * yScale;
  double y2 = y + b.yMax * yScale;
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Ids only tell objects apart and decide nothing, so one count for the whole program will do.
std::uint64_t nextId() {
  // Atomic, so two threads cannot draw the same id. The first id is 1.
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

// Counts code points, so a UTF-8 label measures by its letters rather than its bytes.
std::size_t letters(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

// --- DisplayObject ---

DisplayObject::DisplayObject(DisplayKind kind)
    : presence_(std::make_shared<Presence>(Presence::offStage)), id_(nextId()), kind_(kind) {}

// The presence is held through a shared pointer, so whoever still holds it can read that the
// object is gone after its memory is freed.
DisplayObject::~DisplayObject() { *presence_ = Presence::gone; }

Stage* DisplayObject::stage() const {
  if (!onStage()) return nullptr;
  // Only a stage is on the stage with no parent.
  const DisplayObject* root = this;
  while (root->parent_) root = root->parent_;
  return static_cast<Stage*>(const_cast<DisplayObject*>(root));
}

bool DisplayObject::onStage() const { return *presence_ == Presence::onStage; }

Point DisplayObject::localToContent(Point p) const {
  // Goes from the object outwards, applying its own scale and place first. Point x = 2 in an
  // object at 10 with scale 3 becomes 16, and a parent at 100 with scale 0.5 makes that 108.
  for (const DisplayObject* o = this; o; o = o->parent_) p = {o->x + p.x * o->xScale, o->y + p.y * o->yScale};
  return p;
}

Bounds DisplayObject::contentBounds() const {
  Bounds local = localBounds();
  // Both corners in one walk up the tree, each mapped step by step as localToContent maps it.
  Point a{local.xMin, local.yMin};
  Point b{local.xMax, local.yMax};
  for (const DisplayObject* o = this; o; o = o->parent_) {
    a = {o->x + a.x * o->xScale, o->y + a.y * o->yScale};
    b = {o->x + b.x * o->xScale, o->y + b.y * o->yScale};
  }
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Alphas multiply up the tree, so 0.5 inside 0.5 shows as 0.25.
double DisplayObject::worldAlpha() const { return parent_ ? alpha * parent_->worldAlpha() : alpha; }

bool DisplayObject::worldVisible() const { return visible && (!parent_ || parent_->worldVisible()); }

void DisplayObject::removeSelf() {
  // An object without a parent, such as the stage itself, cannot be removed, and a second removal
  // does nothing.
  if (!parent_ || *presence_ == Presence::gone) return;
  // Fetched before the removal, because stage() answers null once the object is marked gone.
  Stage* root = stage();
  // The engine's own layers stay for the whole run.
  if (root && (this == &root->systemLayer() || this == &root->alertLayer())) return;
  // From here `owned` is what keeps this object alive. Without a stage it is destroyed when the
  // method returns, so the caller must not use the object afterwards.
  std::unique_ptr<DisplayObject> owned = parent_->detach(*this);
  markRemoved();
  // Off the stage no handler can be running on it, so it may go at once.
  if (root) root->bury(std::move(owned));
}

void DisplayObject::markRemoved() {
  *presence_ = Presence::gone;
  // Children stay in their removed group and are freed with it, but each has to read as gone from
  // now on.
  if (auto* group = as<Group>(this)) {
    for (auto& child : group->children_) child->markRemoved();
  }
}

// --- Group ---

Bounds Group::localBounds() const {
  // An empty group is a point at its own origin.
  if (children_.empty()) return {};
  // The flag keeps the initial all-zero box out of the union, which would otherwise stretch to the
  // group's origin. Hidden children count as well, since visibility is not looked at.
  bool first = true;
  Bounds all;
  for (const auto& child : children_) {
    Bounds b = mapBounds(child->localBounds(), child->x, child->y, child->xScale, child->yScale);
    if (first) {
      all = b;
      first = false;
    } else {
      all = {std::min(all.xMin, b.xMin), std::min(all.yMin, b.yMin), std::max(all.xMax, b.xMax),
             std::max(all.yMax, b.yMax)};
    }
  }
  return all;
}

void Group::insert(std::unique_ptr<DisplayObject> child) {
  std::size_t end = children_.size();
  adopt(std::move(child), end);
}

// Marks the whole subtree as on the stage before a sprite in it asks to be watched.
void DisplayObject::arrive(Stage& stage) {
  if (*presence_ == Presence::gone) return;  // removal is for good
  *presence_ = Presence::onStage;
  if (auto* sprite = as<Sprite>(this)) stage.watchSprite(*sprite);
  if (auto* group = as<Group>(this)) {
    for (const auto& child : group->children_) child->arrive(stage);
  }
}

void Group::adopt(std::unique_ptr<DisplayObject> child, std::size_t index) {
  if (!child) return;
  // Taken before the pointer is moved into the list; the object itself stays at the same address.
  DisplayObject& object = *child;
  object.parent_ = this;
  // An index past the end is cut to the end, which is the front of the stacking order.
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(std::min(index, children_.size())),
                   std::move(child));
  // Whatever joins a removed group is removed with it.
  if (*presence_ == Presence::gone) {
    object.markRemoved();
    return;
  }
  // In a group that is off the stage nothing is marked yet; the child arrives together with that
  // group later.
  if (Stage* root = stage()) object.arrive(*root);
}

void Group::toFront(DisplayObject& child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
  // Rotating keeps the order of the others: bringing B forward in A, B, C, D gives A, C, D, B. An
  // object that is not a child here changes nothing.
  if (it != children_.end()) std::rotate(it, it + 1, children_.end());
}

// Hands ownership to the caller and clears the parent link, but leaves the presence alone;
// removeSelf marks it afterwards. Null if the object is not a child of this group.
std::unique_ptr<DisplayObject> Group::detach(DisplayObject& child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<DisplayObject> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  return owned;
}

// --- Text ---

TextMetrics PlaceholderTextMeasurer::measure(const std::string& /*font*/, double size, const std::string& text) {
  // An estimate from the letter count alone: "café" at size 20 has four letters and measures 44 by
  // 24.
  return {0.55 * size * static_cast<double>(letters(text)), 1.2 * size};
}

TextMeasurer& Text::measurer() const {
  static PlaceholderTextMeasurer placeholder;
  // Off the stage a text is measured by the placeholder, so its bounds may change once it arrives.
  if (Stage* root = stage()) return root->textMeasurer();
  return placeholder;
}

TextMetrics Text::metrics() const { return measurer().measure(font, drawnSize(), text); }

double Text::drawnSize() const {
  if ((maxWidth <= 0 && maxHeight <= 0) || size <= 0 || text.empty()) return size;
  TextMeasurer& m = measurer();
  // The remembered fit holds only while every input is unchanged. The measurer is one of them, so
  // a text that moves from the placeholder to a stage's measurer is fitted anew.
  if (fit_ && fit_->text == text && fit_->font == font && fit_->size == size && fit_->maxWidth == maxWidth &&
      fit_->maxHeight == maxHeight && fit_->measurer == &m)
    return fit_->drawn;
  auto within = [&](const TextMetrics& got) {
    // A limit of zero or less means no limit on that side.
    return (maxWidth <= 0 || got.width <= maxWidth) && (maxHeight <= 0 || got.height <= maxHeight);
  };
  auto fits = [&](double s) { return within(m.measure(font, s, text)); };
  const TextMetrics full = m.measure(font, size, text);
  double drawn = size;
  if (!within(full)) {
    // Widths grow about in proportion to the size, but measures round to whole pixels: start
    // from the proportion and step down until the text really fits.
    double ratio = 1;
    // The tighter of the two limits decides. A text 200 wide at size 40 with a maximum width of
    // 100 gets ratio 0.5 and starts at size 20.
    if (maxWidth > 0 && full.width > maxWidth) ratio = std::min(ratio, maxWidth / full.width);
    if (maxHeight > 0 && full.height > maxHeight) ratio = std::min(ratio, maxHeight / full.height);
    drawn = size * ratio;
    // Steps are 0.25 up to size 25 and one percent above it. The search gives up after 100 steps
    // or at size 1, so a very tight limit may still be exceeded.
    for (int i = 0; i < 100 && drawn > 1 && !fits(drawn); ++i) drawn -= std::max(0.25, drawn * 0.01);
    drawn = std::max(drawn, 1.0);
  }
  fit_ = Fit{text, font, size, maxWidth, maxHeight, &m, drawn};
  return drawn;
}

Bounds Text::localBounds() const {
  TextMetrics m = metrics();
  // The object's y is the vertical middle of the line, and the alignment decides which part of the
  // text lies at its x.
  double h = m.height / 2;
  switch (align) {
    case TextAlign::left:
      return {0, -h, m.width, h};
    case TextAlign::right:
      return {-m.width, -h, 0, h};
    case TextAlign::center:
      break;
  }
  return {-m.width / 2, -h, m.width / 2, h};
}

// --- Sprite ---

Sprite::Sprite(std::shared_ptr<const ImageSheet> sheet, std::vector<SpriteSequence> sequences)
    : DisplayObject(staticKind),
      sheet_(sheet ? std::move(sheet) : std::make_shared<const ImageSheet>()),
      sequences_(std::move(sequences)) {
  // Without sequences, or with one that names no frames, the whole sheet plays in order.
  if (sequences_.empty()) sequences_.push_back(SpriteSequence{"default", {}, 1000, 0});
  for (auto& sequence : sequences_) {
    if (!sequence.frames.empty()) continue;
    // Frame numbers count from 1, so a sheet of three frames gives 1, 2, 3. An empty sheet leaves
    // the sequence without frames, which the methods below allow for.
    for (std::size_t i = 0; i < sheet_->frames.size(); ++i) sequence.frames.push_back(static_cast<int>(i + 1));
  }
}

// The constructor leaves at least one sequence, and setSequence stores only an index it has found.
const SpriteSequence& Sprite::current() const { return sequences_[sequence_]; }

const std::string& Sprite::sequence() const { return current().name; }

int Sprite::sheetFrame() const {
  const auto& frames = current().frames;
  // Must come before the clamp, whose upper bound would otherwise be 0 and lie below its lower
  // bound of 1.
  if (frames.empty()) return 1;
  return frames[static_cast<std::size_t>(std::clamp(frame_, 1, static_cast<int>(frames.size())) - 1)];
}

Bounds Sprite::localBounds() const {
  int n = sheetFrame();
  // A sequence may name a frame the sheet does not have; the sprite then has an empty box.
  if (n < 1 || n > static_cast<int>(sheet_->frames.size())) return {};
  const SheetFrame& f = sheet_->frames[static_cast<std::size_t>(n - 1)];
  // Untrimmed descriptors may leave the source size out.
  double w = f.sourceWidth > 0 ? f.sourceWidth : f.width;
  double h = f.sourceHeight > 0 ? f.sourceHeight : f.height;
  return {-w / 2, -h / 2, w / 2, h / 2};
}

// The first sequence of that name is taken, from its start, and an unknown name changes nothing.
// Whether the sprite is playing stays as it was.
void Sprite::setSequence(const std::string& sequenceName) {
  for (std::size_t i = 0; i < sequences_.size(); ++i) {
    if (sequences_[i].name != sequenceName) continue;
    sequence_ = i;
    frame_ = 1;
    elapsedMs_ = 0;
    startMs_.reset();
    return;
  }
}

void Sprite::play() {
  if (playing_) return;
  const SpriteSequence& s = current();
  // A finished sequence starts over.
  if (s.loopCount > 0 && elapsedMs_ >= s.time * s.loopCount) {
    elapsedMs_ = 0;
    frame_ = 1;
  }
  playing_ = true;
  startMs_.reset();
}

void Sprite::pause() {
  playing_ = false;
  startMs_.reset();
}

void Sprite::advance(double nowMs) {
  if (!playing_) return;
  // Sets the start so that time spent paused does not count. With 400 ms played and a resume at
  // 5000, the start becomes 4600 and playing goes on from 400.
  if (!startMs_) startMs_ = nowMs - elapsedMs_;
  elapsedMs_ = nowMs - *startMs_;
  const SpriteSequence& s = current();
  int n = static_cast<int>(s.frames.size());
  if (n == 0) return;
  // Without a time of its own a sequence shows 30 frames a second, so six frames take 200 ms.
  double pass = s.time > 0 ? s.time : 1000.0 / 30 * n;
  // A little slack so a frame time that lands a hair under a boundary still counts.
  constexpr double slack = 1e-6;
  // A finished sequence stops on its last frame. With a loop count of 0 this is never reached and
  // the sequence repeats until paused.
  if (s.loopCount > 0 && elapsedMs_ + slack >= pass * s.loopCount) {
    frame_ = n;
    playing_ = false;
    return;
  }
  // Four frames in 1000 ms last 250 ms each: at 600 ms the step is 2 and frame 3 shows, at 1100 ms
  // the step is 4 and wraps to frame 1.
  auto step = static_cast<long long>(std::floor(elapsedMs_ / (pass / n) + slack));
  frame_ = static_cast<int>(step % n) + 1;
}

// --- Stage ---

SystemLayer::SystemLayer() {
  name = "systemLayer";
  auto layer = std::make_unique<Group>();
  layer->name = "alertLayer";
  // A plain pointer for finding the layer again; the list of children owns it.
  alert_ = layer.get();
  Group::insert(std::move(layer));
}

void SystemLayer::insert(std::unique_ptr<DisplayObject> child) {
  // New children go in just before the alert layer, which therefore stays in front of them.
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == alert_; });
  adopt(std::move(child), static_cast<std::size_t>(it - children_.begin()));
}

void SystemLayer::toFront(DisplayObject& child) {
  Group::toFront(child);
  // The alert layer goes back to the front after any other child was brought there.
  if (&child != alert_) Group::toFront(*alert_);
}

Stage::Stage() {
  *presence_ = Presence::onStage;
  auto layer = std::make_unique<SystemLayer>();
  system_ = layer.get();
  Group::insert(std::move(layer));
}

Stage::~Stage() {
  // Nothing may be removed or touched while the tree goes down.
  for (auto& child : children_) child->markRemoved();
  // Emptied here, while the stage's other members still exist, since destructors of the children
  // may bury more objects; those are freed next.
  children_.clear();
  collectRemoved();
}

void Stage::insert(std::unique_ptr<DisplayObject> child) {
  // The same rule as in the system layer: whatever is inserted lands behind the system layer.
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == system_; });
  adopt(std::move(child), static_cast<std::size_t>(it - children_.begin()));
}

void Stage::toFront(DisplayObject& child) {
  Group::toFront(child);
  if (&child != system_) Group::toFront(*system_);
}

void Stage::collectRemoved() {
  // Destructors may remove more objects; keep going until nothing is left.
  while (!graveyard_.empty()) {
    std::vector<std::unique_ptr<DisplayObject>> dead;
    // The list is swapped out first, so a destructor that buries another object adds to the empty
    // graveyard and not to the list being cleared.
    dead.swap(graveyard_);
    dead.clear();
  }
}

void Stage::watchSprite(Sprite& sprite) {
  Ref<Sprite> ref(&sprite);
  if (!ref) return;
  // Listed once however often it arrives, so a pass advances it only once.
  if (std::any_of(sprites_.begin(), sprites_.end(), [&](const Ref<Sprite>& s) { return s.get() == &sprite; })) return;
  sprites_.push_back(ref);
}

void Stage::advanceSprites(double nowMs) {
  for (const auto& sprite : sprites_) {
    if (sprite) sprite->advance(nowMs);
  }
  // Dead entries are dropped only after the pass, so the list is not shifted while it is being
  // walked.
  sprites_.erase(std::remove_if(sprites_.begin(), sprites_.end(), [](const Ref<Sprite>& s) { return !s; }),
                 sprites_.end());
}

bool Stage::spritesPlaying() const {
  return std::any_of(sprites_.begin(), sprites_.end(), [](const Ref<Sprite>& s) { return s && s->isPlaying(); });
}

}  // namespace platform
