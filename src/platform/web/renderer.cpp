#include "platform/web/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/damage.hpp"
#include "platform/painter.hpp"
#include "platform/pixels.hpp"
#include "platform/web/bridge.hpp"

namespace platform::web {

namespace {

int channel(double v) { return channelByte(v); }

void fill(double x, double y, double w, double h, const Color& c, double alpha) {
  quilboFill(x, y, w, h, channel(c.r), channel(c.g), channel(c.b), alpha);
}

PictureState pictureState(int drawn) {
  return drawn == 0 ? PictureState::missing : drawn == 1 ? PictureState::in : PictureState::loading;
}

}  // namespace

// The page's canvas, as the painter draws on it.
class Renderer::PageCanvas final : public Canvas {
 public:
  explicit PageCanvas(const Renderer& renderer) : renderer_(renderer) {}

  void clip(const PixelArea& a) override { quilboClip(a.x, a.y, a.w, a.h); }
  void fill(const PixelRect& r, const Color& c, double alpha) override { web::fill(r.x, r.y, r.w, r.h, c, alpha); }
  void gradient(const PixelRect& p, const Color& a, const Color& b, double alpha) override {
    // A flipped rectangle shows its gradient upside down, as the desktop's stretched texture does.
    const Color& top = p.flipY ? b : a;
    const Color& bottom = p.flipY ? a : b;
    quilboGradient(p.x, p.y, p.w, p.h, channel(top.r), channel(top.g), channel(top.b), channel(bottom.r),
                   channel(bottom.g), channel(bottom.b), alpha);
  }
  void outline(const PixelRect& outer, const PixelRect& inner, const Color& c, double alpha) override {
    for (const PixelRect& side : outlineSides(outer, inner)) fill(side, c, alpha);
  }
  PictureSize pictureSize(const std::string& file) override {
    double size[2] = {0, 0};
    quilboImageSize(renderer_.imagePath(file).c_str(), size);
    if (size[0] < 0) return {};
    if (size[0] == 0) return {PictureState::loading, {}};  // the page asks for a repaint once it is in
    return {PictureState::in, {size[0], size[1]}};
  }
  PictureState picture(const std::string& file, const PicturePart* part, const PixelRect& p, double alpha) override {
    const PicturePart whole{{0, 0}, {-1, -1}};
    const PicturePart& s = part ? *part : whole;
    return pictureState(quilboImage(renderer_.imagePath(file).c_str(), s.from.x, s.from.y, s.size.width, s.size.height,
                                    p.x, p.y, p.w, p.h, p.flipX, p.flipY, alpha));
  }
  Size textSize(const std::string& font, int pixelSize, const std::string& text) override {
    double size[2] = {0, 0};
    quilboTextSize(font.c_str(), pixelSize, text.c_str(), size);
    return {size[0], size[1]};
  }
  void text(const std::string& font, int pixelSize, const std::string& text, const PixelRect& p, const Color& c,
            double alpha) override {
    quilboText(font.c_str(), pixelSize, text.c_str(), p.x, p.y, p.w, p.h, p.flipX, p.flipY, channel(c.r), channel(c.g),
               channel(c.b), alpha);
  }

 private:
  const Renderer& renderer_;
};

void Renderer::setOutputSize(double width, double height) {
  width_ = width;
  height_ = height;
  twins_.clear();
  forget();
}

platform::Letterbox Renderer::shows() const {
  return kept_ ? platform::Letterbox{*kept_, settings_.border, settings_.content}
               : letterboxOf(width_, height_, settings_);
}

platform::Letterbox Renderer::letterbox() const { return {mapping().visible, settings_.border}; }

// Below the threshold the page is not asked. Otherwise the answer, yes or no, is stored under the
// twin's name, so a missing twin is not looked up again at every paint.
std::string Renderer::imagePath(const std::string& file) const {
  if (mapping().scale < imageTwinFromPixelsPerUnit) return file;
  const std::string twin = twinName(file);
  auto it = twins_.find(twin);
  if (it == twins_.end()) it = twins_.emplace(twin, quilboImageExists(twin.c_str()) != 0).first;
  return it->second ? twin : file;
}

// The rest of the screen beyond the visible area, as the desktop paints it, then the visible
// area's clip again.
void Renderer::paintBorder(const LetterboxBorder& border, const LetterboxMapping& box, const PixelArea& visible) const {
  const BorderLayout layout{static_cast<int>(width_),
                            static_cast<int>(height_),
                            visible.x,
                            visible.y,
                            visible.w,
                            visible.h,
                            box.scale,
                            box.offsetY};
  const std::vector<BorderRect> rects = borderRects(border, layout);
  const Color first{static_cast<double>(channel(border.above.r)), static_cast<double>(channel(border.above.g)),
                    static_cast<double>(channel(border.above.b))};
  // Where it is all one colour, the page's first fill has painted it.
  if (std::all_of(rects.begin(), rects.end(), [&](const BorderRect& r) { return r.color == first; })) return;
  quilboClip(0, 0, width_, height_);
  for (const BorderRect& r : rects) fill(r.x, r.y, r.width, r.height, r.color, 1);
  quilboClip(visible.x, visible.y, visible.w, visible.h);
}

std::optional<std::pair<double, double>> Renderer::scaledColumns(const DrawCommand& c, const LetterboxMapping& box,
                                                                 const Bounds& whole) const {
  if (c.op != DrawOp::image && c.op != DrawOp::sprite) return std::nullopt;
  double size[2] = {0, 0};
  quilboImageSize(imagePath(c.file).c_str(), size);
  if (size[0] <= 0 || size[1] <= 0) return std::nullopt;
  double sw = size[0];
  double sh = size[1];
  if (c.op == DrawOp::sprite) {
    if (!c.frame) return std::nullopt;
    const PicturePart part = spritePart(c, size[0], size[1]);
    sw = part.size.width;
    sh = part.size.height;
  }
  const PixelRect p = place(toPixels(c.transform, box.scale, box.offsetX, box.offsetY), c.rect.xMin, c.rect.yMin,
                            c.rect.xMax, c.rect.yMax);
  // As the page puts it, on whole pixels.
  const double x0 = std::round(p.x);
  const double x1 = std::round(p.x + p.w);
  const double h = std::round(p.y + p.h) - std::round(p.y);
  if (x1 - x0 == sw && h == sh) return std::nullopt;
  double left = std::round(box.left());
  double right = left + std::round(box.width());
  if (!sameBounds(c.clip, whole)) {
    left = std::round(box.toOutput(c.clip.xMin, 0).x);
    right = std::round(box.toOutput(c.clip.xMax, 0).x);
  }
  return std::make_pair(std::max(x0, left), std::min(x1, right));
}

namespace {

bool overlap(const Bounds& a, const Bounds& b) {
  return a.xMin < b.xMax && a.xMax > b.xMin && a.yMin < b.yMax && a.yMax > b.yMin;
}

// How many commands from the bottom each reach across the whole visible width.
std::size_t spanningWidth(const DrawList& list) {
  const Bounds area = list.letterbox.area();
  std::size_t n = 0;
  for (const DrawCommand& c : list.commands) {
    if (c.op == DrawOp::text) break;
    const std::optional<Bounds> b = paintedBounds(c);
    if (!b || b->xMin > area.xMin || b->xMax < area.xMax) break;
    ++n;
  }
  return n;
}

DrawList firstOf(const DrawList& list, std::size_t n) {
  DrawList part;
  part.letterbox = list.letterbox;
  part.commands.assign(list.commands.begin(), list.commands.begin() + static_cast<std::ptrdiff_t>(n));
  return part;
}

}  // namespace

void Renderer::keepLayer(const DrawList& list, const LetterboxMapping& box, std::size_t below) {
  const DrawList bottom = firstOf(list, below);
  const std::uint64_t digest = below > 0 ? bottom.digest() : 0;
  const bool seen = digest != 0 && digest == seenBelow_;
  seenBelow_ = digest;
  if (layered_ > 0 && layered_ == below && layerDigest_ == digest) return;
  layered_ = 0;
  // Only what stays a while: painting the layer costs a whole paint of it.
  if (!seen) return;
  const std::size_t waiting = waiting_.size();
  quilboLayerBegin(static_cast<int>(width_), static_cast<int>(height_));
  paintList(bottom, box, nullptr);
  quilboLayerEnd();
  // A picture not yet in would stay missing from it.
  if (waiting_.size() != waiting) return;
  layered_ = below;
  layerDigest_ = digest;
}

void Renderer::paintList(const DrawList& list, const LetterboxMapping& box, const PixelArea* only, std::size_t from) {
  const LetterboxBorder& border = list.letterbox.border;
  const PixelArea visible = visibleArea(box);
  if (only) quilboPaintOnly(only->x, only->y, only->w, only->h);
  quilboPaintBegin(channel(border.above.r), channel(border.above.g), channel(border.above.b), visible.x, visible.y,
                   visible.w, visible.h);
  paintBorder(border, box, visible);
  if (only && from > 0) quilboPaintLayer();
  PageCanvas canvas(*this);
  paintCommands(canvas, list, box, only, from, &waiting_);
  quilboPaintEnd();
}

void Renderer::paintWhole(const DrawList& list) {
  waiting_.clear();
  paintList(list, LetterboxMapping::fit(width_, height_, list.letterbox), nullptr);
  painted_ = list;
}

void Renderer::repaintWhole() {
  if (!painted_) return;
  const DrawList list = *painted_;
  // The layer may have lost its contents too.
  layered_ = 0;
  seenBelow_ = 0;
  paintWhole(list);
}

void Renderer::paint(const DrawList& list) {
  if (!painted_ || !(painted_->letterbox == list.letterbox)) {
    paintWhole(list);
    return;
  }
  std::vector<Bounds> changed = changedAreas(*painted_, list);
  changed.insert(changed.end(), waiting_.begin(), waiting_.end());
  waiting_.clear();
  const LetterboxMapping box = LetterboxMapping::fit(width_, height_, list.letterbox);
  keepLayer(list, box, spanningWidth(list));
  const std::size_t from = layered_;
  const auto outW = static_cast<double>(static_cast<int>(width_));
  // The browser samples a scaled picture in steps along each row from where the row's painting
  // starts: cut at its left or right by an area, it differs a little from the same picture
  // painted whole (cut at its top or bottom, it does not). So an area widens over every scaled
  // picture it would cut; areas that then meet are looked at again.
  struct Scaled {
    Bounds reach;  // where it may paint (outputReach)
    double x0;     // the columns it shows within its clip
    double x1;
  };
  std::vector<Scaled> scaled;
  const Bounds whole = list.letterbox.area();
  for (std::size_t i = from; i < list.commands.size(); ++i) {
    const DrawCommand& c = list.commands[i];
    const std::optional<std::pair<double, double>> span = scaledColumns(c, box, whole);
    const std::optional<Bounds> reach = outputReach(c, box);
    if (!span || !reach) continue;
    scaled.push_back({*reach, std::max(0.0, span->first), std::min(outW, span->second)});
  }
  const auto widen = [&](const Bounds& area) -> std::optional<Bounds> {
    Bounds p = area;
    for (const Scaled& s : scaled) {
      if (!overlap(s.reach, p) || s.x1 <= s.x0 || (p.xMin <= s.x0 && p.xMax >= s.x1)) continue;
      p.xMin = std::min(p.xMin, s.x0);
      p.xMax = std::max(p.xMax, s.x1);
    }
    if (sameBounds(p, area)) return std::nullopt;
    return p;
  };
  for (const PixelArea& only : repaintAreas(changed, box, static_cast<int>(width_), static_cast<int>(height_), widen))
    paintList(list, box, &only, from);
  painted_ = list;
}

}  // namespace platform::web
