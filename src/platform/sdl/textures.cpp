/*
 * Makes and caches the SDL textures that painting draws from: images, text, gradients, and copies
 * already at their drawn size. A lookup builds its entry at first use; images, texts and gradients
 * that fail are cached as null, so they are not tried again at each paint. nextPaint must run once
 * before each picture, because scaled copies are made and dropped by its count. collect works out
 * the keys a draw list uses and frees the rest, so it must derive them just as the lookups do.
 */
#include "platform/sdl/textures.hpp"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <set>
#include <utility>

#include "platform/device.hpp"
#include "platform/pictures.hpp"

namespace platform::sdl {

namespace {

Uint8 channel(double v) { return static_cast<Uint8>(channelByte(v)); }

// Packs six channel bytes into 48 bits, top red highest: bytes 1, 2, 3 over 4, 5, 6 give
// 0x010203040506. Colours that round to the same bytes share a texture; alpha plays no part.
std::uint64_t gradientKey(const Color& top, const Color& bottom) {
  std::uint64_t key = 0;
  for (double v : {top.r, top.g, top.b, bottom.r, bottom.g, bottom.b}) key = (key << 8) | channel(v);
  return key;
}

// True only when every pixel has full alpha, or the format has none. False is the answer in doubt.
bool opaque(SDL_Surface* surface) {
  if (!surface->format->Amask) return true;
  // The loop reads whole 32-bit pixels straight from memory, so other pixel sizes and surfaces
  // that need locking count as not opaque.
  if (surface->format->BytesPerPixel != 4 || SDL_MUSTLOCK(surface)) return false;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x)
      if ((row[x] & surface->format->Amask) != surface->format->Amask) return false;
  }
  return true;
}

// Rows of the cached gradient; filtered linearly when stretched, so the rows never show.
constexpr int gradientRows = 256;

void smooth(SDL_Texture* texture) {
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
}

// Frees every entry of `cache` whose key is not in `used`.
template <class Cache, class Set, class Destroy>
void keepOnly(Cache& cache, const Set& used, Destroy destroy) {
  // Advances by hand, because erase already returns the next entry. The texture is destroyed
  // first, while the entry still holds its pointer.
  for (auto it = cache.begin(); it != cache.end();) {
    if (used.count(it->first)) {
      ++it;
      continue;
    }
    destroy(it->second);
    it = cache.erase(it);
  }
}

void destroy(SDL_Texture* texture) {
  if (texture) SDL_DestroyTexture(texture);
}

}  // namespace

Placed sdlPlace(const PixelRect& r) {
  Placed p;
  // Fractions are kept here; stretched and scaledImage look at them to decide whether they can
  // serve the rectangle.
  p.rect = {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
  if (r.flipX) p.flip |= SDL_FLIP_HORIZONTAL;
  if (r.flipY) p.flip |= SDL_FLIP_VERTICAL;
  return p;
}

// What a list uses at the current scale, gathered by collect().
struct Textures::Used {
  // These keys have the same form as those of the caches, so keepOnly can look them up directly.
  std::set<std::string> images;
  std::set<TextKey> texts;
  std::set<std::uint64_t> gradients;
  std::set<std::pair<std::string, int>> fonts;
};

Textures::Textures(SDL_Renderer* renderer, std::string assetDir, Fonts& fonts, Reporter& reporter)
    : renderer_(renderer), assetDir_(std::move(assetDir)), fonts_(fonts), reporter_(reporter) {
  SDL_RendererInfo info{};
  // A failed query counts as not software, which turns the scaled copies off.
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The textures belong to the renderer, so it must still exist when this runs.
Textures::~Textures() {
  for (auto& [k, t] : images_) destroy(t.texture);
  for (auto& [k, t] : texts_) destroy(t.texture);
  for (auto& [k, t] : gradients_) destroy(t);
  for (auto& [k, t] : stretched_) destroy(t.texture);
  forgetScaled(true);
}

// Remembers both answers, found and missing, until collect clears them, so painting does not ask
// the disk each time. An error while looking counts as missing.
bool Textures::fileExists(const std::string& file) const {
  auto it = exists_.find(file);
  if (it != exists_.end()) return it->second;
  std::error_code error;
  bool found = std::filesystem::is_regular_file(assetDir_ + "/" + file, error);
  exists_.emplace(file, found);
  return found;
}

// The name returned is relative to the asset directory and serves as the key in images_. gather
// calls this with the same scale rule, so that collect keeps the file actually drawn.
std::string Textures::imagePath(const std::string& file, double scale) const {
  if (scale >= imageTwinFromPixelsPerUnit) {
    std::string twin = twinName(file);
    if (fileExists(twin)) return twin;
    // A plain picture that is missing too is named when it fails to load; this is the one case
    // where the picture is drawn all the same, only less sharp.
    if (fileExists(file))
      reporter_.once("twin:" + assetDir_ + "/" + twin, "cannot find the picture " + assetDir_ + "/" + twin +
                                                           ": drawing " + assetDir_ + "/" + file + " in its place");
  }
  return file;
}

// The reference is to the cache's own entry, which collect may erase; do not hold it across that
// call.
Texture& Textures::image(const std::string& file) {
  auto it = images_.find(file);
  if (it != images_.end()) return it->second;
  Texture t;
  std::string path = assetDir_ + "/" + file;
  // Checked as the headless runs check it, before anything is decoded: a picture declaring more
  // pixels than the game draws is never allocated, and one cut short never reaches libpng,
  // which would add a line of its own.
  if (std::string problem = pngProblem(path); !problem.empty()) {
    reporter_.once("image:" + path, "cannot load image " + path + ": " + problem);
    return images_.emplace(file, t).first->second;
  }
  if (SDL_Surface* surface = IMG_Load(path.c_str())) {
    t.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    t.width = surface->w;
    t.height = surface->h;
    // Read from the surface before it is freed, as a texture's pixels cannot simply be read back.
    t.opaque = opaque(surface);
    SDL_FreeSurface(surface);
  }
  if (t.texture) {
    smooth(t.texture);
  } else {
    // SDL_image shares SDL's error text, so this covers a failed decode as well as a failed
    // texture.
    reporter_.once("image:" + path, "cannot load image " + path + ": " + IMG_GetError());
  }
  return images_.emplace(file, t).first->second;
}

// Rendered in white, which colour modulation can turn into any colour; that is why the key has
// font, size and text but no colour. Without a font or a surface the entry has a null texture.
Texture& Textures::text(const std::string& font, int pixelSize, const std::string& text) {
  TextKey key{font, pixelSize, text};
  auto it = texts_.find(key);
  if (it != texts_.end()) return it->second;
  Texture t;
  if (TTF_Font* f = fonts_.get(font, pixelSize)) {
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255})) {
      t.texture = SDL_CreateTextureFromSurface(renderer_, s);
      t.width = s->w;
      t.height = s->h;
      SDL_FreeSurface(s);
    }
  }
  if (t.texture) smooth(t.texture);
  return texts_.emplace(std::move(key), t).first->second;
}

SDL_Texture* Textures::gradient(const Color& top, const Color& bottom) {
  std::uint64_t key = gradientKey(top, bottom);
  auto it = gradients_.find(key);
  if (it != gradients_.end()) return it->second;
  SDL_Texture* texture = nullptr;
  if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, gradientRows, 32, SDL_PIXELFORMAT_ARGB8888)) {
    for (int row = 0; row < gradientRows; ++row) {
      // Divided by 255, not 256, so that the first row is exactly `top` and the last exactly
      // `bottom`. Row 51 gives 0.2, a fifth of the way.
      double k = static_cast<double>(row) / (gradientRows - 1);
      Uint32 pixel = SDL_MapRGBA(s->format, channel(top.r + (bottom.r - top.r) * k),
                                 channel(top.g + (bottom.g - top.g) * k), channel(top.b + (bottom.b - top.b) * k), 255);
      *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(row) * s->pitch) = pixel;
    }
    texture = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
  }
  if (texture) smooth(texture);
  gradients_.emplace(key, texture);
  return texture;
}

// Draws the gradient once at its full size, so that later paints can copy it without stretching.
// Each pair of colours has one such copy; another size replaces it.
SDL_Texture* Textures::stretched(const Color& top, const Color& bottom, SDL_Texture* g, const Placed& p) {
  const auto w = static_cast<int>(p.rect.w);
  const auto h = static_cast<int>(p.rect.h);
  // Whole, positive sizes only: a width of 40.5 is cut to 40, no longer equals itself and gives
  // null. Done before the lookup below, which would add an entry.
  if (w <= 0 || h <= 0 || static_cast<float>(w) != p.rect.w || static_cast<float>(h) != p.rect.h) return nullptr;
  Stretched& s = stretched_[gradientKey(top, bottom)];
  if (s.texture && s.width == w && s.height == h) return s.texture;
  destroy(s.texture);
  s = {w, h, SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h)};
  if (!s.texture) return nullptr;
  // This can run in the middle of a paint, so the current target is put back afterwards.
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, s.texture);
  // The new texture's contents are undefined until drawn, so the gradient must overwrite them, not
  // blend with them. Modulation left by an earlier draw would be baked into the copy.
  SDL_SetTextureBlendMode(g, SDL_BLENDMODE_NONE);
  SDL_SetTextureAlphaMod(g, 255);
  SDL_SetTextureColorMod(g, 255, 255, 255);
  SDL_RenderCopy(renderer_, g, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, target);
  return s.texture;
}

// SDL cuts the placed rectangle's position and size to whole pixels; a copy cut by its clip SDL
// samples anew, so that one stays SDL's.
SDL_Texture* Textures::scaledImage(SDL_Texture* texture, Placed& p, const SDL_Rect& clip) {
  const auto w = static_cast<int>(p.rect.w);
  const auto h = static_cast<int>(p.rect.h);
  if (!software_ || p.flip != SDL_FLIP_NONE || w <= 0 || h <= 0) return nullptr;
  const auto x = static_cast<int>(p.rect.x);
  const auto y = static_cast<int>(p.rect.y);
  // With a clip from 0 to 100, an image at x 90 and 20 wide would end at 110, so it is left to
  // SDL.
  if (x < clip.x || y < clip.y || x + w > clip.x + clip.w || y + h > clip.y + clip.h) return nullptr;
  Scaled& s = scaled_[{texture, w, h}];
  // Shown so in the paint before this one too; the same image twice in one paint is no sign.
  if (!s.texture && s.lastPaint == paints_ - 1) s.texture = scaleOnce(texture, w, h);
  // Paint 7 notes the size and returns null; paint 8 finds 7 here and makes the copy. After a gap,
  // as from 7 to 9, the wait starts again, so an image whose size changes at each paint costs no
  // copies.
  s.lastPaint = paints_;
  if (s.texture) {
    p.rect.w = static_cast<float>(w);
    p.rect.h = static_cast<float>(h);
  }
  return s.texture;
}

// In the image's own pixel format, so that it is blended into the picture as SDL blends the image.
SDL_Texture* Textures::scaleOnce(SDL_Texture* texture, int w, int h) {
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
  SDL_Texture* scaledTexture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!scaledTexture) return nullptr;
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  // Saved because the copying below turns blending off on the image's own texture, which other
  // draws still use.
  SDL_GetTextureBlendMode(texture, &mode);
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, scaledTexture);
  // The copy must take over colour and alpha unchanged; blending here would apply the alpha once
  // now and again when the copy is drawn.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureAlphaMod(texture, 255);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_RenderCopy(renderer_, texture, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, target);
  SDL_SetTextureBlendMode(texture, mode);
  return scaledTexture;
}

void Textures::nextPaint() {
  ++paints_;
  forgetScaled(false);
}

// Scaled copies not painted for a second go; all of them when their images may go.
void Textures::forgetScaled(bool all) {
  // At paint 100 a copy last used at paint 70 stays and one from paint 69 goes.
  constexpr long long keepPaints = 30;
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if (!all && it->second.lastPaint >= paints_ - keepPaints) {
      ++it;
      continue;
    }
    destroy(it->second.texture);
    it = scaled_.erase(it);
  }
}

// Has to arrive at the same keys as painting does: a key that came out otherwise would free a
// texture still in use, to be built again at the next paint.
void Textures::gather(const DrawCommand& c, const LetterboxMapping& box, Used& used) const {
  switch (c.op) {
    case DrawOp::fillRect:
      // A plain fill needs no texture, and `bottom` is read only once the fill is known to be a
      // gradient.
      if (c.fill.isGradient()) used.gradients.insert(gradientKey(c.fill.top, *c.fill.bottom));
      return;
    case DrawOp::strokeRect:
      return;
    case DrawOp::image:
    case DrawOp::sprite:
      used.images.insert(imagePath(c.file, box.scale));
      return;
    case DrawOp::text: {
      // Text is cached at its size in output pixels, so both the command's transform and the scale
      // count. The font is kept at that same size.
      int size = textPixelSize(c, toPixels(c.transform, box.scale, box.offsetX, box.offsetY));
      used.texts.insert({c.font, size, c.text});
      used.fonts.insert({c.font, size});
      return;
    }
  }
}

void Textures::collect(const DrawList& list, const LetterboxMapping& box) {
  Used used;
  for (const DrawCommand& c : list.commands) gather(c, box, used);
  // Held commands count as used too, so their textures survive although they are not among the
  // painted ones.
  for (const DrawCommand& c : list.held) gather(c, box, used);
  keepOnly(images_, used.images, [](Texture& t) { destroy(t.texture); });
  keepOnly(texts_, used.texts, [](Texture& t) { destroy(t.texture); });
  // Stretched copies have the same keys as gradients, so one set decides for both.
  keepOnly(stretched_, used.gradients, [](Stretched& s) { destroy(s.texture); });
  keepOnly(gradients_, used.gradients, [](SDL_Texture* t) { destroy(t); });
  // Scaled copies are keyed by the image texture's address. All must go, since a texture made
  // later could get the address of one just freed and be matched with its copy.
  forgetScaled(true);
  fonts_.closeExcept(used.fonts);
  // Comes last, because gather fills this cache through imagePath. Files added or removed since
  // are noticed at the next lookup.
  exists_.clear();
}

}  // namespace platform::sdl
