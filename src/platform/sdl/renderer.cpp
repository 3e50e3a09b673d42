#include "platform/sdl/renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "platform/damage.hpp"
#include "platform/device.hpp"
#include "platform/pictures.hpp"
#include "platform/pixels.hpp"

namespace platform::sdl {

namespace {

Uint8 channel(double v) { return static_cast<Uint8>(channelByte(v)); }

using Transform = PixelTransform;

// A rectangle in output pixels as SDL takes it.
struct Placed {
  SDL_FRect rect{};
  int flip = SDL_FLIP_NONE;
};

Placed sdlPlace(const Transform& t, double x0, double y0, double x1, double y1) {
  const PixelRect r = platform::place(t, x0, y0, x1, y1);
  Placed p;
  p.rect = {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
  if (r.flipX) p.flip |= SDL_FLIP_HORIZONTAL;
  if (r.flipY) p.flip |= SDL_FLIP_VERTICAL;
  return p;
}

struct TextKey {
  std::string font;
  int pixelSize;
  std::string text;
  friend bool operator<(const TextKey& a, const TextKey& b) {
    return std::tie(a.font, a.pixelSize, a.text) < std::tie(b.font, b.pixelSize, b.text);
  }
};

std::uint64_t gradientKey(const Color& top, const Color& bottom) {
  std::uint64_t key = 0;
  for (double v : {top.r, top.g, top.b, bottom.r, bottom.g, bottom.b}) key = (key << 8) | channel(v);
  return key;
}

struct Texture {
  SDL_Texture* texture = nullptr;  // null: the file could not be loaded
  int width = 0;
  int height = 0;
  bool opaque = false;  // no pixel lets anything through: drawn without blending at full alpha
};

bool opaque(SDL_Surface* surface) {
  if (!surface->format->Amask) return true;
  if (surface->format->BytesPerPixel != 4 || SDL_MUSTLOCK(surface)) return false;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x)
      if ((row[x] & surface->format->Amask) != surface->format->Amask) return false;
  }
  return true;
}

// What a list uses at the current scale, gathered by collect().
struct Used {
  std::set<std::string> images;
  std::set<TextKey> texts;
  std::set<std::uint64_t> gradients;
  std::set<std::pair<std::string, int>> fonts;
};

bool sameBounds(const Bounds& a, const Bounds& b) {
  return a.xMin == b.xMin && a.yMin == b.yMin && a.xMax == b.xMax && a.yMax == b.yMax;
}

// Rows of the cached gradient; filtered linearly when stretched, so the rows never show.
constexpr int gradientRows = 256;

}  // namespace

struct Renderer::Impl {
  SDL_Renderer* renderer;
  std::string assetDir;
  Fonts& fonts;
  Reporter& reporter;
  LetterboxSettings settings;
  LetterboxMapping box;
  std::optional<Size> kept;
  std::map<std::string, Texture> images;
  std::map<TextKey, Texture> texts;
  std::map<std::uint64_t, SDL_Texture*> gradients;
  // Each gradient stretched once to the size it is painted at, so that a clip cuts it as an
  // unscaled copy: painting part of it gives the same pixels as painting all of it.
  struct Stretched {
    int width = 0;
    int height = 0;
    SDL_Texture* texture = nullptr;
  };
  std::map<std::uint64_t, Stretched> stretched;
  // Images shown whole at one size from one paint to the next (cards at rest, the panels), scaled
  // to it once: a scaled copy costs SDL a fresh stretch each time, a copy of the same size costs a
  // blit. One shown at a new size each time (a card turning or shrinking) is left to SDL.
  struct Scaled {
    SDL_Texture* texture = nullptr;  // null: seen once at this size, not yet worth scaling
    long long lastPaint = -2;        // none yet
  };
  std::map<std::tuple<SDL_Texture*, int, int>, Scaled> scaled;
  // Only SDL's software renderer cuts places to whole pixels; a GPU places and samples finer.
  bool software = false;
  long long paints = 0;
  mutable std::map<std::string, bool> exists;
  std::optional<DrawList> painted;  // what the output holds, when known
  int outputWidth = 0;              // the output's size when it was painted
  int outputHeight = 0;

  void paintList(const DrawList& list, const SDL_Rect* area);

  // While only part of the output is painted: SDL cuts a scaled copy by the clip and samples the
  // part anew, a pixel off from the whole, so a scaled copy is painted whole or not at all. The
  // area grows by every one it would cut; a measuring pass paints nothing and only finds them.
  const SDL_Rect* only = nullptr;
  bool measuring = false;
  SDL_Rect commandClip{0, 0, 0, 0};  // the clip of the command painted, as for the whole output
  std::optional<SDL_Rect> wider;

  void widenForScaledCopy(SDL_Texture* texture, const SDL_Rect* source, const Placed& p) {
    int w = 0;
    int h = 0;
    if (source) {
      w = source->w;
      h = source->h;
    } else {
      SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    }
    const bool whole = p.flip == SDL_FLIP_NONE && std::abs(p.rect.w - static_cast<float>(w)) < 1e-3F &&
                       std::abs(p.rect.h - static_cast<float>(h)) < 1e-3F;
    if (whole) return;
    const int x0 = static_cast<int>(std::floor(p.rect.x)) - 1;
    const int y0 = static_cast<int>(std::floor(p.rect.y)) - 1;
    const int x1 = static_cast<int>(std::ceil(p.rect.x + p.rect.w)) + 1;
    const int y1 = static_cast<int>(std::ceil(p.rect.y + p.rect.h)) + 1;
    const SDL_Rect placed{x0, y0, x1 - x0, y1 - y0};
    SDL_Rect shown{0, 0, 0, 0};
    if (SDL_IntersectRect(&placed, &commandClip, &shown) == SDL_FALSE) return;
    SDL_Rect inside{0, 0, 0, 0};
    if (SDL_IntersectRect(&shown, only, &inside) == SDL_FALSE) return;  // not painted at all
    if (inside.x == shown.x && inside.y == shown.y && inside.w == shown.w && inside.h == shown.h) return;
    if (!wider) {
      wider = shown;
    } else {
      SDL_Rect u{0, 0, 0, 0};
      SDL_UnionRect(&*wider, &shown, &u);
      wider = u;
    }
  }

  // Whether a command may put paint in `area` of the output: it paints within its bounds, a pixel
  // or two more where edges are rounded and smoothed.
  bool reaches(const DrawCommand& c, const SDL_Rect& area) const {
    const std::optional<Bounds> b = paintedBounds(c);
    if (!b) return false;
    const Point p = box.toOutput(b->xMin, b->yMin);
    const Point q = box.toOutput(b->xMax, b->yMax);
    constexpr double margin = 2;
    return std::min(p.x, q.x) - margin < area.x + area.w && std::max(p.x, q.x) + margin > area.x &&
           std::min(p.y, q.y) - margin < area.y + area.h && std::max(p.y, q.y) + margin > area.y;
  }

  Impl(SDL_Renderer* r, std::string dir, Fonts& f, Reporter& rep, LetterboxSettings s)
      : renderer(r), assetDir(std::move(dir)), fonts(f), reporter(rep), settings(s) {
    SDL_RendererInfo info{};
    software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }

  ~Impl() {
    for (auto& [k, t] : images)
      if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : texts)
      if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : gradients) SDL_DestroyTexture(t);
    for (auto& [k, t] : stretched)
      if (t.texture) SDL_DestroyTexture(t.texture);
    forgetScaled(true);
  }

  // The mapping at the output's current size, showing `shown` (by default what the settings allow).
  void refreshLetterbox(const platform::Letterbox* shown = nullptr) {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    box = LetterboxMapping::fit(w, h, shown ? *shown : shows(w, h));
  }

  platform::Letterbox shows(int w, int h) const {
    return kept ? platform::Letterbox{*kept, settings.border, settings.content} : letterboxOf(w, h, settings);
  }

  bool fileExists(const std::string& file) const {
    auto it = exists.find(file);
    if (it != exists.end()) return it->second;
    std::error_code error;
    bool found = std::filesystem::is_regular_file(assetDir + "/" + file, error);
    exists.emplace(file, found);
    return found;
  }

  std::string imagePath(const std::string& file) const {
    if (box.scale >= imageTwinFromPixelsPerUnit) {
      std::string twin = twinName(file);
      if (fileExists(twin)) return twin;
      // A plain picture that is missing too is named when it fails to load; this is the one case
      // where the picture is drawn all the same, only less sharp.
      if (fileExists(file))
        reporter.once("twin:" + assetDir + "/" + twin, "cannot find the picture " + assetDir + "/" + twin +
                                                           ": drawing " + assetDir + "/" + file + " in its place");
    }
    return file;
  }

  Texture& image(const std::string& file) {
    auto it = images.find(file);
    if (it != images.end()) return it->second;
    Texture t;
    std::string path = assetDir + "/" + file;
    // Checked as the headless runs check it, before anything is decoded: a picture declaring more
    // pixels than the game draws is never allocated, and one cut short never reaches libpng,
    // which would add a line of its own.
    if (std::string problem = pngProblem(path); !problem.empty()) {
      reporter.once("image:" + path, "cannot load image " + path + ": " + problem);
      return images.emplace(file, t).first->second;
    }
    if (SDL_Surface* surface = IMG_Load(path.c_str())) {
      t.texture = SDL_CreateTextureFromSurface(renderer, surface);
      t.width = surface->w;
      t.height = surface->h;
      t.opaque = opaque(surface);
      SDL_FreeSurface(surface);
    }
    if (t.texture) {
      SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    } else {
      reporter.once("image:" + path, "cannot load image " + path + ": " + IMG_GetError());
    }
    return images.emplace(file, t).first->second;
  }

  // `g` stretched to the whole pixels of `p`, as SDL would stretch it there; null where it cannot.
  SDL_Texture* stretch(std::uint64_t key, SDL_Texture* g, const Placed& p) {
    const auto w = static_cast<int>(p.rect.w);
    const auto h = static_cast<int>(p.rect.h);
    if (w <= 0 || h <= 0 || static_cast<float>(w) != p.rect.w || static_cast<float>(h) != p.rect.h) return nullptr;
    Stretched& s = stretched[key];
    if (s.texture && s.width == w && s.height == h) return s.texture;
    if (s.texture) SDL_DestroyTexture(s.texture);
    s = {w, h, SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h)};
    if (!s.texture) return nullptr;
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, s.texture);
    SDL_SetTextureBlendMode(g, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(g, 255);
    SDL_SetTextureColorMod(g, 255, 255, 255);
    SDL_RenderCopy(renderer, g, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, target);
    return s.texture;
  }

  // `texture` scaled to the pixels SDL would fill at `p` (it cuts the placed rectangle's position
  // and size to whole pixels), where a copy there is not cut by its clip (a cut copy SDL samples
  // anew, so it stays SDL's): the same pixels as SDL's own scaled copy. `p` then holds that whole
  // size. Null where it is left to SDL.
  SDL_Texture* scaledImage(SDL_Texture* texture, Placed& p) {
    const auto w = static_cast<int>(p.rect.w);
    const auto h = static_cast<int>(p.rect.h);
    if (!software || p.flip != SDL_FLIP_NONE || w <= 0 || h <= 0) return nullptr;
    const auto x = static_cast<int>(p.rect.x);
    const auto y = static_cast<int>(p.rect.y);
    if (x < commandClip.x || y < commandClip.y || x + w > commandClip.x + commandClip.w ||
        y + h > commandClip.y + commandClip.h)
      return nullptr;
    Scaled& s = scaled[{texture, w, h}];
    // Shown so in the paint before this one too; the same image twice in one paint is no sign.
    if (!s.texture && s.lastPaint == paints - 1) s.texture = scaleOnce(texture, w, h);
    s.lastPaint = paints;
    if (s.texture) {
      p.rect.w = static_cast<float>(w);
      p.rect.h = static_cast<float>(h);
    }
    return s.texture;
  }

  // In the image's own pixel format, so that it is blended into the picture as SDL blends the image.
  SDL_Texture* scaleOnce(SDL_Texture* texture, int w, int h) {
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    SDL_Texture* scaledTexture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!scaledTexture) return nullptr;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &mode);
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, scaledTexture);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, target);
    SDL_SetTextureBlendMode(texture, mode);
    return scaledTexture;
  }

  void nextPaint() {
    ++paints;
    forgetScaled(false);
  }

  // Scaled copies not painted for a second go; all of them when their images may go.
  void forgetScaled(bool all) {
    constexpr long long keepPaints = 30;
    for (auto it = scaled.begin(); it != scaled.end();) {
      if (!all && it->second.lastPaint >= paints - keepPaints) {
        ++it;
        continue;
      }
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = scaled.erase(it);
    }
  }

  SDL_Texture* gradient(const Color& top, const Color& bottom) {
    std::uint64_t key = gradientKey(top, bottom);
    auto it = gradients.find(key);
    if (it != gradients.end()) return it->second;
    SDL_Texture* texture = nullptr;
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, gradientRows, 32, SDL_PIXELFORMAT_ARGB8888)) {
      for (int row = 0; row < gradientRows; ++row) {
        double k = static_cast<double>(row) / (gradientRows - 1);
        Uint32 pixel =
            SDL_MapRGBA(s->format, channel(top.r + (bottom.r - top.r) * k), channel(top.g + (bottom.g - top.g) * k),
                        channel(top.b + (bottom.b - top.b) * k), 255);
        *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(row) * s->pitch) =
            pixel;
      }
      texture = SDL_CreateTextureFromSurface(renderer, s);
      SDL_FreeSurface(s);
    }
    if (texture) {
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    gradients.emplace(key, texture);
    return texture;
  }

  Texture& textTexture(const DrawCommand& text, int pixelSize) {
    TextKey key{text.font, pixelSize, text.text};
    auto it = texts.find(key);
    if (it != texts.end()) return it->second;
    Texture t;
    if (TTF_Font* font = fonts.get(text.font, pixelSize)) {
      // Rendered white and tinted when drawn, so the fill and the emboss share one texture.
      if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.text.c_str(), SDL_Color{255, 255, 255, 255})) {
        t.texture = SDL_CreateTextureFromSurface(renderer, s);
        t.width = s->w;
        t.height = s->h;
        SDL_FreeSurface(s);
      }
    }
    if (t.texture) {
      SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    }
    return texts.emplace(std::move(key), t).first->second;
  }

  void fill(const SDL_FRect& r, const Color& c, double alpha) {
    Uint8 a = channel(alpha * 255);
    // An opaque fill needs no blending, which the software renderer pays for per pixel.
    SDL_SetRenderDrawBlendMode(renderer, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, channel(c.r), channel(c.g), channel(c.b), a);
    if (!measuring) SDL_RenderFillRectF(renderer, &r);
  }

  void copy(SDL_Texture* texture, const SDL_Rect* source, const Placed& p, const Color& tint, double alpha) {
    if (only) widenForScaledCopy(texture, source, p);
    if (measuring) return;
    SDL_SetTextureColorMod(texture, channel(tint.r), channel(tint.g), channel(tint.b));
    SDL_SetTextureAlphaMod(texture, channel(alpha * 255));
    if (p.flip == SDL_FLIP_NONE) {
      SDL_RenderCopyF(renderer, texture, source, &p.rect);
    } else {
      SDL_RenderCopyExF(renderer, texture, source, &p.rect, 0, nullptr, static_cast<SDL_RendererFlip>(p.flip));
    }
  }

  Transform toPixels(const platform::Transform& t) const {
    return platform::toPixels(t, box.scale, box.offsetX, box.offsetY);
  }

  void fillRect(const DrawCommand& c, const Transform& t) {
    Placed p = sdlPlace(t, c.rect.xMin, c.rect.yMin, c.rect.xMax, c.rect.yMax);
    if (c.fill.isGradient()) {
      if (SDL_Texture* g = gradient(c.fill.top, *c.fill.bottom)) {
        SDL_Texture* whole = p.flip == SDL_FLIP_NONE ? stretch(gradientKey(c.fill.top, *c.fill.bottom), g, p) : nullptr;
        if (!whole) whole = g;
        SDL_SetTextureBlendMode(whole, channel(c.alpha * 255) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        copy(whole, nullptr, p, Color{255, 255, 255}, c.alpha);
      }
    } else {
      fill(p.rect, c.fill.top, c.alpha);
    }
  }

  void strokeRect(const DrawCommand& c, const Transform& t) {
    const Bounds& r = c.rect;
    // The outline straddles the edge, half inside and half outside.
    double sw = c.strokeWidth / 2;
    Placed outer = sdlPlace(t, r.xMin - sw, r.yMin - sw, r.xMax + sw, r.yMax + sw);
    Placed inner = sdlPlace(t, r.xMin + sw, r.yMin + sw, r.xMax - sw, r.yMax - sw);
    const SDL_FRect& o = outer.rect;
    const SDL_FRect& i = inner.rect;
    if (i.w <= 0 || i.h <= 0 || r.width() <= 2 * sw || r.height() <= 2 * sw) {
      fill(o, c.color, c.alpha);
      return;
    }
    float top = i.y - o.y;
    float bottom = o.y + o.h - (i.y + i.h);
    float left = i.x - o.x;
    float right = o.x + o.w - (i.x + i.w);
    fill({o.x, o.y, o.w, top}, c.color, c.alpha);
    fill({o.x, i.y + i.h, o.w, bottom}, c.color, c.alpha);
    fill({o.x, i.y, left, i.h}, c.color, c.alpha);
    fill({i.x + i.w, i.y, right, i.h}, c.color, c.alpha);
  }

  void drawImage(const DrawCommand& c, const Transform& t) {
    Placed p = sdlPlace(t, c.rect.xMin, c.rect.yMin, c.rect.xMax, c.rect.yMax);
    Texture& texture = image(imagePath(c.file));
    if (!texture.texture) {
      fill(p.rect, placeholderColor, c.alpha);
      return;
    }
    bool solid = texture.opaque && channel(c.alpha * 255) == 255;
    SDL_Texture* whole = scaledImage(texture.texture, p);
    if (!whole) whole = texture.texture;
    SDL_SetTextureBlendMode(whole, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    copy(whole, nullptr, p, Color{255, 255, 255}, c.alpha);
  }

  void drawSprite(const DrawCommand& c, const Transform& t) {
    Texture& texture = image(imagePath(c.file));
    if (!texture.texture || !c.frame) {
      fill(sdlPlace(t, c.bounds.xMin, c.bounds.yMin, c.bounds.xMax, c.bounds.yMax).rect, placeholderColor, c.alpha);
      return;
    }
    const SheetFrame& f = *c.frame;
    // A twin sheet has more pixels than the sheet's own coordinates count.
    double kx = c.sheetWidth > 0 ? texture.width / c.sheetWidth : 1;
    double ky = c.sheetHeight > 0 ? texture.height / c.sheetHeight : 1;
    SDL_Rect source{static_cast<int>(std::lround(f.x * kx)), static_cast<int>(std::lround(f.y * ky)),
                    static_cast<int>(std::lround(f.width * kx)), static_cast<int>(std::lround(f.height * ky))};
    bool solid = texture.opaque && channel(c.alpha * 255) == 255;
    SDL_SetTextureBlendMode(texture.texture, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    copy(texture.texture, &source, sdlPlace(t, c.rect.xMin, c.rect.yMin, c.rect.xMax, c.rect.yMax),
         Color{255, 255, 255}, c.alpha);
  }

  void drawText(const DrawCommand& c, const Transform& t) {
    int pixelSize = textPixelSize(c, t);
    Texture& texture = textTexture(c, pixelSize);
    if (!texture.texture) return;
    // The texture's size in the text's own units.
    double k = c.size / pixelSize;
    double w = texture.width * k;
    double h = texture.height * k;
    double x0 = c.align == TextAlign::left ? 0 : c.align == TextAlign::right ? -w : -w / 2;
    copy(texture.texture, nullptr, sdlPlace(t, x0 + c.dx, -h / 2 + c.dy, x0 + c.dx + w, h / 2 + c.dy), c.color,
         c.alpha);
  }

  // The visible area in output pixels, where everything is clipped.
  SDL_Rect visibleRect() const {
    return {static_cast<int>(std::lround(box.left())), static_cast<int>(std::lround(box.top())),
            static_cast<int>(std::lround(box.width())), static_cast<int>(std::lround(box.height()))};
  }

  // The screen beyond the visible area, in the clip already set.
  void paintBorder(const LetterboxBorder& border, const SDL_Rect& visible) {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const BorderLayout layout{w, h, visible.x, visible.y, visible.w, visible.h, box.scale, box.offsetY};
    for (const BorderRect& r : borderRects(border, layout)) {
      SDL_SetRenderDrawColor(renderer, channel(r.color.r), channel(r.color.g), channel(r.color.b), 255);
      const SDL_Rect rect{r.x, r.y, r.width, r.height};
      SDL_RenderFillRect(renderer, &rect);
    }
  }

  SDL_Rect clipRect(const Bounds& clip) const {
    Point a = box.toOutput(clip.xMin, clip.yMin);
    Point b = box.toOutput(clip.xMax, clip.yMax);
    int x = static_cast<int>(std::lround(a.x));
    int y = static_cast<int>(std::lround(a.y));
    return {x, y, static_cast<int>(std::lround(b.x)) - x, static_cast<int>(std::lround(b.y)) - y};
  }

  void paint(const DrawCommand& c) {
    Transform t = toPixels(c.transform);
    switch (c.op) {
      case DrawOp::fillRect:
        fillRect(c, t);
        return;
      case DrawOp::strokeRect:
        strokeRect(c, t);
        return;
      case DrawOp::image:
        drawImage(c, t);
        return;
      case DrawOp::sprite:
        drawSprite(c, t);
        return;
      case DrawOp::text:
        drawText(c, t);
        return;
    }
  }

  void gather(const DrawCommand& c, Used& used) const {
    switch (c.op) {
      case DrawOp::fillRect:
        if (c.fill.isGradient()) used.gradients.insert(gradientKey(c.fill.top, *c.fill.bottom));
        return;
      case DrawOp::strokeRect:
        return;
      case DrawOp::image:
      case DrawOp::sprite:
        used.images.insert(imagePath(c.file));
        return;
      case DrawOp::text: {
        int size = textPixelSize(c, toPixels(c.transform));
        used.texts.insert({c.font, size, c.text});
        used.fonts.insert({c.font, size});
        return;
      }
    }
  }
};

Renderer::Renderer(SDL_Renderer* renderer, std::string assetDir, Fonts& fonts, Reporter& reporter,
                   LetterboxSettings settings)
    : impl_(std::make_unique<Impl>(renderer, std::move(assetDir), fonts, reporter, settings)) {
  impl_->refreshLetterbox();
}

Renderer::~Renderer() = default;

namespace {

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect r{0, 0, 0, 0};
  if (SDL_IntersectRect(&a, &b, &r) == SDL_FALSE) return {0, 0, 0, 0};
  return r;
}

}  // namespace

// The whole output, or only `only` of it: everything outside stays as it was.
void Renderer::Impl::paintList(const DrawList& list, const SDL_Rect* area) {
  only = area;
  refreshLetterbox(&list.letterbox);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  const SDL_Rect visible = visibleRect();
  auto within = [&](const SDL_Rect& rect) { return area ? intersect(rect, *area) : rect; };
  if (!measuring) {
    SDL_RenderSetClipRect(renderer, area);
    paintBorder(list.letterbox.border, visible);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer, &visible);
  }
  SDL_Rect visibleClip = within(visible);
  SDL_RenderSetClipRect(renderer, &visibleClip);
  commandClip = visible;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  // Commands clip to the visible area, which is set already; any other clip is set as it comes.
  const Bounds whole = list.letterbox.area();
  Bounds clip = whole;
  for (const DrawCommand& c : list.commands) {
    if (area && !reaches(c, *area)) continue;
    if (!sameBounds(c.clip, clip)) {
      clip = c.clip;
      commandClip = sameBounds(clip, whole) ? visible : clipRect(clip);
      SDL_Rect rect = within(commandClip);
      SDL_RenderSetClipRect(renderer, &rect);
    }
    paint(c);
  }
  SDL_RenderSetClipRect(renderer, nullptr);
  only = nullptr;
  if (!measuring) painted = list;
}

void Renderer::paint(const DrawList& list) {
  impl_->nextPaint();
  impl_->paintList(list, nullptr);
}

namespace {

// Areas of the output that meet become one, so no pixel is painted twice.
void joinMeeting(std::vector<SDL_Rect>& areas) {
  std::vector<Bounds> bounds;
  bounds.reserve(areas.size());
  for (const SDL_Rect& a : areas)
    bounds.push_back({static_cast<double>(a.x), static_cast<double>(a.y), static_cast<double>(a.x + a.w),
                      static_cast<double>(a.y + a.h)});
  platform::joinMeeting(bounds);
  areas.clear();
  for (const Bounds& b : bounds) {
    const auto x = static_cast<int>(b.xMin);
    const auto y = static_cast<int>(b.yMin);
    areas.push_back({x, y, static_cast<int>(b.xMax) - x, static_cast<int>(b.yMax) - y});
  }
}

}  // namespace

std::vector<Renderer::PixelRect> Renderer::paintChanges(const DrawList& list) {
  Impl& r = *impl_;
  r.nextPaint();
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(r.renderer, &w, &h);
  if (!r.painted || !(r.painted->letterbox == list.letterbox) || r.outputWidth != w || r.outputHeight != h) {
    r.outputWidth = w;
    r.outputHeight = h;
    r.paintList(list, nullptr);
    return {PixelRect{0, 0, w, h}};
  }
  const std::vector<Bounds> changed = changedAreas(*r.painted, list);
  r.refreshLetterbox(&list.letterbox);
  const SDL_Rect output{0, 0, w, h};
  std::vector<SDL_Rect> areas;
  for (const Bounds& c : changed) {
    // A pixel more on each side: edges are rounded, and smoothed images reach a little beyond.
    const Point a = r.box.toOutput(c.xMin, c.yMin);
    const Point b = r.box.toOutput(c.xMax, c.yMax);
    const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x))) - 2;
    const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y))) - 2;
    const int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x))) + 2;
    const int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y))) + 2;
    const SDL_Rect only = intersect({x0, y0, x1 - x0, y1 - y0}, output);
    if (only.w > 0 && only.h > 0) areas.push_back(only);
  }
  // Each area grows until it cuts no scaled copy; grown ones that meet are joined and looked at again.
  for (bool grew = true; grew;) {
    joinMeeting(areas);
    grew = false;
    for (SDL_Rect& area : areas) {
      r.measuring = true;
      r.wider.reset();
      r.paintList(list, &area);
      r.measuring = false;
      if (!r.wider) continue;
      SDL_Rect u{0, 0, 0, 0};
      SDL_UnionRect(&area, &*r.wider, &u);
      const SDL_Rect next = intersect(u, output);
      if (next.x != area.x || next.y != area.y || next.w != area.w || next.h != area.h) {
        area = next;
        grew = true;
      }
    }
  }
  std::vector<PixelRect> painted;
  for (const SDL_Rect& area : areas) {
    r.paintList(list, &area);
    painted.push_back({area.x, area.y, area.w, area.h});
  }
  r.painted = list;
  return painted;
}

void Renderer::forget() { impl_->painted.reset(); }

void Renderer::collect(const DrawList& list) {
  Impl& r = *impl_;
  Used used;
  for (const DrawCommand& c : list.commands) r.gather(c, used);
  for (const DrawCommand& c : list.held) r.gather(c, used);
  for (auto it = r.images.begin(); it != r.images.end();) {
    if (used.images.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    it = r.images.erase(it);
  }
  for (auto it = r.texts.begin(); it != r.texts.end();) {
    if (used.texts.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    it = r.texts.erase(it);
  }
  for (auto it = r.stretched.begin(); it != r.stretched.end();) {
    if (used.gradients.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    it = r.stretched.erase(it);
  }
  for (auto it = r.gradients.begin(); it != r.gradients.end();) {
    if (used.gradients.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second) SDL_DestroyTexture(it->second);
    it = r.gradients.erase(it);
  }
  r.forgetScaled(true);
  r.fonts.closeExcept(used.fonts);
  r.exists.clear();
}

platform::Letterbox Renderer::letterbox() const {
  impl_->refreshLetterbox();
  return {impl_->box.visible, impl_->settings.border};
}

void Renderer::keepVisibleArea() {
  impl_->refreshLetterbox();
  impl_->kept = impl_->box.visible;
}

LetterboxMapping Renderer::mapping() const {
  impl_->refreshLetterbox();
  return impl_->box;
}

std::string Renderer::imagePath(const std::string& file) const {
  impl_->refreshLetterbox();
  return impl_->imagePath(file);
}

Renderer::CacheSizes Renderer::cacheSizes() const {
  return {impl_->images.size(), impl_->texts.size(), impl_->gradients.size()};
}

}  // namespace platform::sdl
