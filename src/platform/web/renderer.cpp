#include "platform/web/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/damage.hpp"
#include "platform/pixels.hpp"
#include "platform/web/bridge.hpp"

namespace platform::web {

namespace {

int channel(double v) { return channelByte(v); }

using Transform = PixelTransform;
using Placed = PixelRect;

void fill(double x, double y, double w, double h, const Color& c, double alpha) {
  quilboFill(x, y, w, h, channel(c.r), channel(c.g), channel(c.b), alpha);
}

void fill(const Placed& p, const Color& c, double alpha) { fill(p.x, p.y, p.w, p.h, c, alpha); }

bool sameBounds(const Bounds& a, const Bounds& b) {
  return a.xMin == b.xMin && a.yMin == b.yMin && a.xMax == b.xMax && a.yMax == b.yMax;
}

void fillRect(const DrawCommand& c, const Transform& t) {
  const Placed p = place(t, c.rect.xMin, c.rect.yMin, c.rect.xMax, c.rect.yMax);
  if (c.fill.isGradient()) {
    const Color& a = c.fill.top;
    const Color& b = *c.fill.bottom;
    // A flipped rectangle shows its gradient upside down, as the desktop's stretched texture does.
    const bool up = p.flipY;
    const Color& top = up ? b : a;
    const Color& bottom = up ? a : b;
    quilboGradient(p.x, p.y, p.w, p.h, channel(top.r), channel(top.g), channel(top.b), channel(bottom.r),
                   channel(bottom.g), channel(bottom.b), c.alpha);
  } else {
    fill(p, c.fill.top, c.alpha);
  }
}

void strokeRect(const DrawCommand& c, const Transform& t) {
  const Bounds& r = c.rect;
  // The outline straddles the edge, half inside and half outside.
  const double sw = c.strokeWidth / 2;
  const Placed o = place(t, r.xMin - sw, r.yMin - sw, r.xMax + sw, r.yMax + sw);
  const Placed i = place(t, r.xMin + sw, r.yMin + sw, r.xMax - sw, r.yMax - sw);
  if (i.w <= 0 || i.h <= 0 || r.width() <= 2 * sw || r.height() <= 2 * sw) {
    fill(o, c.color, c.alpha);
    return;
  }
  fill(o.x, o.y, o.w, i.y - o.y, c.color, c.alpha);
  fill(o.x, i.y + i.h, o.w, o.y + o.h - (i.y + i.h), c.color, c.alpha);
  fill(o.x, i.y, i.x - o.x, i.h, c.color, c.alpha);
  fill(i.x + i.w, i.y, o.x + o.w - (i.x + i.w), i.h, c.color, c.alpha);
}

// What the page did with a picture.
enum class Drawn { missing, drawn, waiting };

Drawn drawPicture(const std::string& file, double sx, double sy, double sw, double sh, const Placed& p, double alpha) {
  const int r = quilboImage(file.c_str(), sx, sy, sw, sh, p.x, p.y, p.w, p.h, p.flipX, p.flipY, alpha);
  return r == 0 ? Drawn::missing : r == 1 ? Drawn::drawn : Drawn::waiting;
}

void drawText(const DrawCommand& c, const Transform& t) {
  const int pixelSize = textPixelSize(c, t);
  double size[2] = {0, 0};
  quilboTextSize(c.font.c_str(), pixelSize, c.text.c_str(), size);
  if (size[0] <= 0 || size[1] <= 0) return;
  // The line's size in the text's own units.
  const double k = c.size / pixelSize;
  const double w = size[0] * k;
  const double h = size[1] * k;
  const double x0 = c.align == TextAlign::left ? 0 : c.align == TextAlign::right ? -w : -w / 2;
  const Placed p = place(t, x0 + c.dx, -h / 2 + c.dy, x0 + c.dx + w, h / 2 + c.dy);
  quilboText(c.font.c_str(), pixelSize, c.text.c_str(), p.x, p.y, p.w, p.h, p.flipX, p.flipY, channel(c.color.r),
             channel(c.color.g), channel(c.color.b), c.alpha);
}

}  // namespace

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

std::string Renderer::imagePath(const std::string& file) const {
  if (mapping().scale < imageTwinFromPixelsPerUnit) return file;
  const std::string twin = twinName(file);
  auto it = twins_.find(twin);
  if (it == twins_.end()) it = twins_.emplace(twin, quilboImageExists(twin.c_str()) != 0).first;
  return it->second ? twin : file;
}

void Renderer::paint(const DrawCommand& c, const LetterboxMapping& box) {
  const Transform t = toPixels(c.transform, box.scale, box.offsetX, box.offsetY);
  switch (c.op) {
    case DrawOp::fillRect:
      fillRect(c, t);
      return;
    case DrawOp::strokeRect:
      strokeRect(c, t);
      return;
    case DrawOp::image: {
      const Placed p = place(t, c.rect.xMin, c.rect.yMin, c.rect.xMax, c.rect.yMax);
      const Drawn drawn = drawPicture(imagePath(c.file), 0, 0, -1, -1, p, c.alpha);
      if (drawn == Drawn::missing) fill(p, placeholderColor, c.alpha);
      if (drawn == Drawn::waiting) wait(c);
      return;
    }
    case DrawOp::sprite: {
      const std::string file = imagePath(c.file);
      double size[2] = {0, 0};
      quilboImageSize(file.c_str(), size);
      if (size[0] < 0 || !c.frame) {
        fill(place(t, c.bounds.xMin, c.bounds.yMin, c.bounds.xMax, c.bounds.yMax), placeholderColor, c.alpha);
        return;
      }
      if (size[0] == 0) {
        wait(c);  // still loading; the page asks for a repaint once it is in
        return;
      }
      const SheetFrame& f = *c.frame;
      // A twin sheet has more pixels than the sheet's own coordinates count.
      const double kx = c.sheetWidth > 0 ? size[0] / c.sheetWidth : 1;
      const double ky = c.sheetHeight > 0 ? size[1] / c.sheetHeight : 1;
      if (drawPicture(file, std::round(f.x * kx), std::round(f.y * ky), std::round(f.width * kx),
                      std::round(f.height * ky), place(t, c.rect.xMin, c.rect.yMin, c.rect.xMax, c.rect.yMax),
                      c.alpha) == Drawn::waiting)
        wait(c);
      return;
    }
    case DrawOp::text:
      drawText(c, t);
      return;
  }
}

// The rest of the screen beyond the visible area, as the desktop paints it, then the visible
// area's clip again.
void Renderer::paintBorder(const LetterboxBorder& border, const LetterboxMapping& box, double vx, double vy, double vw,
                           double vh) const {
  const BorderLayout layout{static_cast<int>(width_),
                            static_cast<int>(height_),
                            static_cast<int>(vx),
                            static_cast<int>(vy),
                            static_cast<int>(vw),
                            static_cast<int>(vh),
                            box.scale,
                            box.offsetY};
  const std::vector<BorderRect> rects = borderRects(border, layout);
  const Color first{static_cast<double>(channel(border.above.r)), static_cast<double>(channel(border.above.g)),
                    static_cast<double>(channel(border.above.b))};
  // Where it is all one colour, the page's first fill has painted it.
  if (std::all_of(rects.begin(), rects.end(), [&](const BorderRect& r) { return r.color == first; })) return;
  quilboClip(0, 0, width_, height_);
  for (const BorderRect& r : rects) fill(r.x, r.y, r.width, r.height, r.color, 1);
  quilboClip(vx, vy, vw, vh);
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
    sw = std::round(c.frame->width * (c.sheetWidth > 0 ? size[0] / c.sheetWidth : 1));
    sh = std::round(c.frame->height * (c.sheetHeight > 0 ? size[1] / c.sheetHeight : 1));
  }
  const Placed p = place(toPixels(c.transform, box.scale, box.offsetX, box.offsetY), c.rect.xMin, c.rect.yMin,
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

void Renderer::wait(const DrawCommand& c) {
  if (const std::optional<Bounds> b = paintedBounds(c)) waiting_.push_back(*b);
}

namespace {

// Where a command may put paint on the output, in pixels: within its bounds, a pixel or two more
// where edges are rounded and smoothed. None: it paints nothing.
std::optional<Bounds> outputReach(const DrawCommand& c, const LetterboxMapping& box) {
  const std::optional<Bounds> b = paintedBounds(c);
  if (!b) return std::nullopt;
  const Point p = box.toOutput(b->xMin, b->yMin);
  const Point q = box.toOutput(b->xMax, b->yMax);
  constexpr double margin = 2;
  return Bounds{std::min(p.x, q.x) - margin, std::min(p.y, q.y) - margin, std::max(p.x, q.x) + margin,
                std::max(p.y, q.y) + margin};
}

bool overlap(const Bounds& a, const Bounds& b) {
  return a.xMin < b.xMax && a.xMax > b.xMin && a.yMin < b.yMax && a.yMax > b.yMin;
}

// Whether a command may put paint in the area (x, y, w, h) of the output.
bool reaches(const DrawCommand& c, const LetterboxMapping& box, int x, int y, int w, int h) {
  const std::optional<Bounds> r = outputReach(c, box);
  return r && overlap(*r, {static_cast<double>(x), static_cast<double>(y), static_cast<double>(x + w),
                           static_cast<double>(y + h)});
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

void Renderer::paintList(const DrawList& list, const LetterboxMapping& box, const Area* only, std::size_t from) {
  const LetterboxBorder& border = list.letterbox.border;
  const double vx = std::round(box.left());
  const double vy = std::round(box.top());
  const double vw = std::round(box.width());
  const double vh = std::round(box.height());
  if (only) quilboPaintOnly(only->x, only->y, only->w, only->h);
  quilboPaintBegin(channel(border.above.r), channel(border.above.g), channel(border.above.b), vx, vy, vw, vh);
  paintBorder(border, box, vx, vy, vw, vh);
  if (only && from > 0) quilboPaintLayer();
  // Commands clip to the visible area, which is set already; any other clip is set as it comes.
  const Bounds area = list.letterbox.area();
  Bounds clip = area;
  for (std::size_t i = from; i < list.commands.size(); ++i) {
    const DrawCommand& c = list.commands[i];
    if (only && !reaches(c, box, only->x, only->y, only->w, only->h)) continue;
    if (!sameBounds(c.clip, clip)) {
      clip = c.clip;
      if (sameBounds(clip, area)) {
        quilboClip(vx, vy, vw, vh);
      } else {
        const Point a = box.toOutput(clip.xMin, clip.yMin);
        const Point b = box.toOutput(clip.xMax, clip.yMax);
        const double x = std::round(a.x);
        const double y = std::round(a.y);
        quilboClip(x, y, std::round(b.x) - x, std::round(b.y) - y);
      }
    }
    paint(c, box);
  }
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
  const auto outH = static_cast<double>(static_cast<int>(height_));
  // In whole output pixels, two more on each side: edges are rounded, and smoothed pictures reach
  // a little beyond their rectangles.
  std::vector<Bounds> pixels;
  for (const Bounds& c : changed) {
    const Point a = box.toOutput(c.xMin, c.yMin);
    const Point b = box.toOutput(c.xMax, c.yMax);
    const double x0 = std::max(0.0, std::floor(std::min(a.x, b.x)) - 2);
    const double y0 = std::max(0.0, std::floor(std::min(a.y, b.y)) - 2);
    const double x1 = std::min(outW, std::ceil(std::max(a.x, b.x)) + 2);
    const double y1 = std::min(outH, std::ceil(std::max(a.y, b.y)) + 2);
    if (x1 > x0 && y1 > y0) pixels.push_back({x0, y0, x1, y1});
  }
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
  for (bool grew = true; grew;) {
    joinMeeting(pixels);
    grew = false;
    for (Bounds& p : pixels)
      for (const Scaled& s : scaled) {
        if (!overlap(s.reach, p) || s.x1 <= s.x0 || (p.xMin <= s.x0 && p.xMax >= s.x1)) continue;
        p.xMin = std::min(p.xMin, s.x0);
        p.xMax = std::max(p.xMax, s.x1);
        grew = true;
      }
  }
  for (const Bounds& p : pixels) {
    const Area only{static_cast<int>(p.xMin), static_cast<int>(p.yMin), static_cast<int>(p.xMax - p.xMin),
                    static_cast<int>(p.yMax - p.yMin)};
    paintList(list, box, &only, from);
  }
  painted_ = list;
}

}  // namespace platform::web
