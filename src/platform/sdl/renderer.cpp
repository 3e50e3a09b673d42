#include "platform/sdl/renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "platform/device.hpp"

namespace platform::sdl {

namespace {

Uint8 channel(double v) { return static_cast<Uint8>(std::clamp(std::lround(v), 0L, 255L)); }

// Maps an object's own space to output pixels: out = t + s * local.
struct Transform {
  double sx = 1;
  double sy = 1;
  double tx = 0;
  double ty = 0;
  double alpha = 1;

  Transform child(const DisplayObject& o) const {
    return {sx * o.xScale, sy * o.yScale, tx + sx * o.x, ty + sy * o.y, alpha * o.alpha};
  }
};

// A rectangle of the object's own space, mapped to output pixels with its flips.
struct Placed {
  SDL_FRect rect{};
  int flip = SDL_FLIP_NONE;
};

Placed place(const Transform& t, double x0, double y0, double x1, double y1) {
  double ax = t.tx + t.sx * x0;
  double bx = t.tx + t.sx * x1;
  double ay = t.ty + t.sy * y0;
  double by = t.ty + t.sy * y1;
  Placed p;
  p.rect = {static_cast<float>(std::min(ax, bx)), static_cast<float>(std::min(ay, by)),
            static_cast<float>(std::abs(bx - ax)), static_cast<float>(std::abs(by - ay))};
  if (t.sx < 0) p.flip |= SDL_FLIP_HORIZONTAL;
  if (t.sy < 0) p.flip |= SDL_FLIP_VERTICAL;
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

// What the stage uses at the current scale, gathered by collect().
struct Used {
  std::set<std::string> images;
  std::set<TextKey> texts;
  std::set<std::uint64_t> gradients;
  std::set<std::pair<std::string, int>> fonts;
};

// Rows of the cached gradient; filtered linearly when stretched, so the rows never show.
constexpr int gradientRows = 256;

}  // namespace

struct Renderer::Impl {
  SDL_Renderer* renderer;
  std::string assetDir;
  Fonts& fonts;
  Reporter& reporter;
  Letterbox box;
  std::map<std::string, Texture> images;
  std::map<TextKey, Texture> texts;
  std::map<std::uint64_t, SDL_Texture*> gradients;
  mutable std::map<std::string, bool> exists;

  Impl(SDL_Renderer* r, std::string dir, Fonts& f, Reporter& rep)
      : renderer(r), assetDir(std::move(dir)), fonts(f), reporter(rep) {}

  ~Impl() {
    for (auto& [k, t] : images)
      if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : texts)
      if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : gradients) SDL_DestroyTexture(t);
  }

  void refreshLetterbox() {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    box = Letterbox::of(w, h);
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
    }
    return file;
  }

  Texture& image(const std::string& file) {
    auto it = images.find(file);
    if (it != images.end()) return it->second;
    Texture t;
    std::string path = assetDir + "/" + file;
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

  static int textPixelSize(const Text& text, const Transform& t) {
    return std::max(1, static_cast<int>(std::lround(text.size * std::abs(t.sy))));
  }

  Texture& textTexture(const Text& text, int pixelSize) {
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
    SDL_RenderFillRectF(renderer, &r);
  }

  void copy(SDL_Texture* texture, const SDL_Rect* source, const Placed& p, const Color& tint, double alpha) {
    SDL_SetTextureColorMod(texture, channel(tint.r), channel(tint.g), channel(tint.b));
    SDL_SetTextureAlphaMod(texture, channel(alpha * 255));
    if (p.flip == SDL_FLIP_NONE) {
      SDL_RenderCopyF(renderer, texture, source, &p.rect);
    } else {
      SDL_RenderCopyExF(renderer, texture, source, &p.rect, 0, nullptr, static_cast<SDL_RendererFlip>(p.flip));
    }
  }

  void drawRect(const Rect& rect, const Transform& t) {
    double hw = rect.width / 2;
    double hh = rect.height / 2;
    Placed p = place(t, -hw, -hh, hw, hh);
    if (rect.fill.isGradient()) {
      if (SDL_Texture* g = gradient(rect.fill.top, *rect.fill.bottom)) {
        SDL_SetTextureBlendMode(g, channel(t.alpha * 255) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        copy(g, nullptr, p, Color{255, 255, 255}, t.alpha);
      }
    } else {
      fill(p.rect, rect.fill.top, t.alpha);
    }
    if (!rect.stroke || rect.strokeWidth <= 0) return;
    // The outline straddles the edge, half inside and half outside.
    double sw = rect.strokeWidth / 2;
    Placed outer = place(t, -hw - sw, -hh - sw, hw + sw, hh + sw);
    Placed inner = place(t, -hw + sw, -hh + sw, hw - sw, hh - sw);
    const SDL_FRect& o = outer.rect;
    const SDL_FRect& i = inner.rect;
    if (i.w <= 0 || i.h <= 0 || rect.width <= 2 * sw || rect.height <= 2 * sw) {
      fill(o, *rect.stroke, t.alpha);
      return;
    }
    float top = i.y - o.y;
    float bottom = o.y + o.h - (i.y + i.h);
    float left = i.x - o.x;
    float right = o.x + o.w - (i.x + i.w);
    fill({o.x, o.y, o.w, top}, *rect.stroke, t.alpha);
    fill({o.x, i.y + i.h, o.w, bottom}, *rect.stroke, t.alpha);
    fill({o.x, i.y, left, i.h}, *rect.stroke, t.alpha);
    fill({i.x + i.w, i.y, right, i.h}, *rect.stroke, t.alpha);
  }

  void drawImage(const Image& image, const Transform& t) {
    Placed p = place(t, -image.width / 2, -image.height / 2, image.width / 2, image.height / 2);
    Texture& texture = this->image(imagePath(image.file));
    if (!texture.texture) {
      fill(p.rect, placeholderColor, t.alpha);
      return;
    }
    bool solid = texture.opaque && channel(t.alpha * 255) == 255;
    SDL_SetTextureBlendMode(texture.texture, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    copy(texture.texture, nullptr, p, Color{255, 255, 255}, t.alpha);
  }

  void drawSprite(const Sprite& sprite, const Transform& t) {
    const ImageSheet& sheet = sprite.sheet();
    Bounds b = sprite.localBounds();
    int index = sprite.sheetFrame();
    Texture& texture = image(imagePath(sheet.file));
    if (!texture.texture || index < 1 || index > static_cast<int>(sheet.frames.size())) {
      fill(place(t, b.xMin, b.yMin, b.xMax, b.yMax).rect, placeholderColor, t.alpha);
      return;
    }
    const SheetFrame& f = sheet.frames[index - 1];
    double fullW = f.sourceWidth > 0 ? f.sourceWidth : f.width;
    double fullH = f.sourceHeight > 0 ? f.sourceHeight : f.height;
    double x0 = -fullW / 2 + f.sourceX;
    double y0 = -fullH / 2 + f.sourceY;
    // A twin sheet has more pixels than the sheet's own coordinates count.
    double kx = sheet.sheetContentWidth > 0 ? texture.width / sheet.sheetContentWidth : 1;
    double ky = sheet.sheetContentHeight > 0 ? texture.height / sheet.sheetContentHeight : 1;
    SDL_Rect source{static_cast<int>(std::lround(f.x * kx)), static_cast<int>(std::lround(f.y * ky)),
                    static_cast<int>(std::lround(f.width * kx)), static_cast<int>(std::lround(f.height * ky))};
    bool solid = texture.opaque && channel(t.alpha * 255) == 255;
    SDL_SetTextureBlendMode(texture.texture, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    copy(texture.texture, &source, place(t, x0, y0, x0 + f.width, y0 + f.height), Color{255, 255, 255}, t.alpha);
  }

  void drawText(const Text& text, const Transform& t) {
    if (text.text.empty() || text.size <= 0 || t.sx == 0 || t.sy == 0) return;
    int pixelSize = textPixelSize(text, t);
    Texture& texture = textTexture(text, pixelSize);
    if (!texture.texture) return;
    // The texture's size in the text's own units.
    double k = text.size / pixelSize;
    double w = texture.width * k;
    double h = texture.height * k;
    double x0 = text.align == TextAlign::left ? 0 : text.align == TextAlign::right ? -w : -w / 2;
    auto at = [&](double dx, double dy, const Color& color) {
      copy(texture.texture, nullptr, place(t, x0 + dx, -h / 2 + dy, x0 + dx + w, h / 2 + dy), color, t.alpha);
    };
    // Embossed as on a phone: a highlight below-right and a shadow above-left of the fill.
    if (text.highlight) at(1, 1, *text.highlight);
    if (text.shadow) at(-1, -1, *text.shadow);
    at(0, 0, text.color);
  }

  void drawObject(const DisplayObject& object, const Transform& parent) {
    if (!object.visible || object.alpha <= 0) return;
    Transform t = parent.child(object);
    if (t.alpha <= 0) return;
    if (auto* group = dynamic_cast<const Group*>(&object)) {
      for (const auto& child : group->children()) drawObject(*child, t);
    } else if (auto* rect = dynamic_cast<const Rect*>(&object)) {
      drawRect(*rect, t);
    } else if (auto* img = dynamic_cast<const Image*>(&object)) {
      drawImage(*img, t);
    } else if (auto* sprite = dynamic_cast<const Sprite*>(&object)) {
      drawSprite(*sprite, t);
    } else if (auto* text = dynamic_cast<const Text*>(&object)) {
      drawText(*text, t);
    }
  }

  void gather(const DisplayObject& object, const Transform& parent, Used& used) const {
    Transform t = parent.child(object);
    if (auto* group = dynamic_cast<const Group*>(&object)) {
      for (const auto& child : group->children()) gather(*child, t, used);
    } else if (auto* rect = dynamic_cast<const Rect*>(&object)) {
      if (rect->fill.isGradient()) used.gradients.insert(gradientKey(rect->fill.top, *rect->fill.bottom));
    } else if (auto* img = dynamic_cast<const Image*>(&object)) {
      used.images.insert(imagePath(img->file));
    } else if (auto* sprite = dynamic_cast<const Sprite*>(&object)) {
      used.images.insert(imagePath(sprite->sheet().file));
    } else if (auto* text = dynamic_cast<const Text*>(&object)) {
      int size = textPixelSize(*text, t);
      used.texts.insert({text->font, size, text->text});
      used.fonts.insert({text->font, size});
    }
  }

  Transform root() const { return {box.scale, box.scale, box.offsetX, box.offsetY, 1}; }
};

Renderer::Renderer(SDL_Renderer* renderer, std::string assetDir, Fonts& fonts, Reporter& reporter)
    : impl_(std::make_unique<Impl>(renderer, std::move(assetDir), fonts, reporter)) {
  impl_->refreshLetterbox();
}

Renderer::~Renderer() = default;

void Renderer::draw(const Stage& stage) {
  Impl& r = *impl_;
  r.refreshLetterbox();
  SDL_RenderSetClipRect(r.renderer, nullptr);
  SDL_SetRenderDrawBlendMode(r.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r.renderer, channel(borderColor.r), channel(borderColor.g), channel(borderColor.b), 255);
  SDL_RenderClear(r.renderer);
  SDL_Rect visible{static_cast<int>(std::lround(r.box.left())), static_cast<int>(std::lround(r.box.top())),
                   static_cast<int>(std::lround(r.box.width())), static_cast<int>(std::lround(r.box.height()))};
  SDL_SetRenderDrawColor(r.renderer, 0, 0, 0, 255);
  SDL_RenderFillRect(r.renderer, &visible);
  SDL_RenderSetClipRect(r.renderer, &visible);
  SDL_SetRenderDrawBlendMode(r.renderer, SDL_BLENDMODE_BLEND);
  r.drawObject(stage, r.root());
  SDL_RenderSetClipRect(r.renderer, nullptr);
}

void Renderer::collect(const Stage& stage) {
  Impl& r = *impl_;
  Used used;
  r.gather(stage, r.root(), used);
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
  for (auto it = r.gradients.begin(); it != r.gradients.end();) {
    if (used.gradients.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second) SDL_DestroyTexture(it->second);
    it = r.gradients.erase(it);
  }
  r.fonts.closeExcept(used.fonts);
  r.exists.clear();
}

Letterbox Renderer::letterbox() const {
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
