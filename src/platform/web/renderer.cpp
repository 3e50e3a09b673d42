#include "platform/web/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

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

bool drawPicture(const std::string& file, double sx, double sy, double sw, double sh, const Placed& p, double alpha) {
  return quilboImage(file.c_str(), sx, sy, sw, sh, p.x, p.y, p.w, p.h, p.flipX, p.flipY, alpha) != 0;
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
}

platform::Letterbox Renderer::shows() const {
  return kept_ ? platform::Letterbox{*kept_, settings_.border} : letterboxOf(width_, height_, settings_);
}

platform::Letterbox Renderer::letterbox() const { return {mapping().visible, settings_.border}; }

std::string Renderer::imagePath(const std::string& file) const {
  if (mapping().scale < imageTwinFromPixelsPerUnit) return file;
  const std::string twin = twinName(file);
  auto it = twins_.find(twin);
  if (it == twins_.end()) it = twins_.emplace(twin, quilboImageExists(twin.c_str()) != 0).first;
  return it->second ? twin : file;
}

void Renderer::paint(const DrawCommand& c, const sdl::Letterbox& box) {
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
      if (!drawPicture(imagePath(c.file), 0, 0, -1, -1, p, c.alpha)) fill(p, placeholderColor, c.alpha);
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
      if (size[0] == 0) return;  // still loading; the page repaints once it is in
      const SheetFrame& f = *c.frame;
      // A twin sheet has more pixels than the sheet's own coordinates count.
      const double kx = c.sheetWidth > 0 ? size[0] / c.sheetWidth : 1;
      const double ky = c.sheetHeight > 0 ? size[1] / c.sheetHeight : 1;
      drawPicture(file, std::round(f.x * kx), std::round(f.y * ky), std::round(f.width * kx), std::round(f.height * ky),
                  place(t, c.rect.xMin, c.rect.yMin, c.rect.xMax, c.rect.yMax), c.alpha);
      return;
    }
    case DrawOp::text:
      drawText(c, t);
      return;
  }
}

// The rest of the screen beyond the visible area, as the desktop paints it, then the visible
// area's clip again.
void Renderer::paintBorder(const LetterboxBorder& border, const sdl::Letterbox& box, double vx, double vy, double vw,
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

void Renderer::paint(const DrawList& list) {
  const sdl::Letterbox box = sdl::Letterbox::fit(width_, height_, list.letterbox);
  const LetterboxBorder& border = list.letterbox.border;
  const double vx = std::round(box.left());
  const double vy = std::round(box.top());
  const double vw = std::round(box.width());
  const double vh = std::round(box.height());
  quilboPaintBegin(channel(border.above.r), channel(border.above.g), channel(border.above.b), vx, vy, vw, vh);
  paintBorder(border, box, vx, vy, vw, vh);
  // Commands clip to the visible area, which is set already; any other clip is set as it comes.
  const Bounds area = list.letterbox.area();
  Bounds clip = area;
  for (const DrawCommand& c : list.commands) {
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

}  // namespace platform::web
