/*
 * Paints a draw list over an SDL renderer's whole output, or over just the areas that changed
 * since the last list. Both ways end in paintList, which sets the mapping from the list's own
 * letterbox, lays down border and black ground, and then runs the commands through `drawing`. The
 * list painted last and the output size noted with it decide whether a partial paint is possible.
 * The mapping `box` is shared state: painting sets it from the list, while the letterbox, mapping
 * and image path queries set it anew from the settings or the kept area.
 */
#include "platform/sdl/renderer.hpp"

#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/damage.hpp"
#include "platform/painter.hpp"
#include "platform/pixels.hpp"
#include "platform/sdl/drawing.hpp"
#include "platform/sdl/textures.hpp"

namespace platform::sdl {

namespace {

Uint8 channel(double v) { return static_cast<Uint8>(channelByte(v)); }

SDL_Rect sdlRect(const PixelArea& a) { return {a.x, a.y, a.w, a.h}; }

}  // namespace

// `drawing` is built from renderer, textures and box, so those must stay declared above it. The
// SDL renderer is not destroyed here and must outlive this object, whose textures belong to it.
struct Renderer::Impl {
  SDL_Renderer* renderer;
  LetterboxSettings settings;
  LetterboxMapping box;
  // Once set, it stands in for the area that the settings would give for the output size.
  std::optional<Size> kept;
  Textures textures;
  Drawing drawing{renderer, textures, box};
  std::optional<DrawList> painted;  // what the output holds, when known
  int outputWidth = 0;              // the output's size when it was painted
  int outputHeight = 0;

  Impl(SDL_Renderer* r, std::string dir, Fonts& f, Reporter& rep, LetterboxSettings s)
      : renderer(r), settings(s), textures(r, std::move(dir), f, rep) {}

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

  // The screen beyond the visible area, in the clip already set.
  void paintBorder(const LetterboxBorder& border, const SDL_Rect& visible) {
    // Relies on `box` being current, as its scale and offset go into the layout.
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

  // The whole output, or only `area` of it: everything outside stays as it was.
  void paintList(const DrawList& list, const SDL_Rect* area) {
    // Points at the caller's rectangle, so it is cleared again before returning.
    drawing.only = area;
    refreshLetterbox(&list.letterbox);
    // Without blending, border and ground replace the old pixels; blending is turned on again for
    // the commands.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    const PixelArea visible = visibleArea(box);
    if (!drawing.measuring) {
      const SDL_Rect rect = sdlRect(visible);
      // Keeps the border and the black ground inside `area`; a null area lifts the clip.
      SDL_RenderSetClipRect(renderer, area);
      paintBorder(list.letterbox.border, rect);
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderFillRect(renderer, &rect);
    }
    drawing.clip(visible);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const PixelArea only = area ? PixelArea{area->x, area->y, area->w, area->h} : PixelArea{};
    paintCommands(drawing, list, box, area ? &only : nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);
    drawing.only = nullptr;
    // A measuring pass has changed nothing on the output, so it must not be recorded as painted.
    if (!drawing.measuring) painted = list;
  }

  // What must be painted whole with `area`: a measuring pass paints nothing and finds every
  // scaled copy it would cut.
  std::optional<Bounds> cutByArea(const DrawList& list, const Bounds& a) {
    const auto x = static_cast<int>(a.xMin);
    const auto y = static_cast<int>(a.yMin);
    const SDL_Rect area{x, y, static_cast<int>(a.xMax) - x, static_cast<int>(a.yMax) - y};
    drawing.measuring = true;
    // Cleared first, so that a find from an earlier area is not taken for this one.
    drawing.wider.reset();
    paintList(list, &area);
    drawing.measuring = false;
    if (!drawing.wider) return std::nullopt;
    const SDL_Rect& w = *drawing.wider;
    return Bounds{static_cast<double>(w.x), static_cast<double>(w.y), static_cast<double>(w.x + w.w),
                  static_cast<double>(w.y + w.h)};
  }
};

Renderer::Renderer(SDL_Renderer* renderer, std::string assetDir, Fonts& fonts, Reporter& reporter,
                   LetterboxSettings settings)
    : impl_(std::make_unique<Impl>(renderer, std::move(assetDir), fonts, reporter, settings)) {
  impl_->refreshLetterbox();
}

// Defined here because destroying the unique_ptr needs the complete Impl.
Renderer::~Renderer() = default;

void Renderer::paint(const DrawList& list) {
  impl_->textures.nextPaint();
  impl_->paintList(list, nullptr);
}

std::vector<PixelArea> Renderer::paintChanges(const DrawList& list) {
  Impl& r = *impl_;
  // Counted once per picture, however many areas follow: the textures judge by this count whether
  // a scaled copy is used from one paint to the next.
  r.textures.nextPaint();
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(r.renderer, &w, &h);
  // A partial paint needs a known earlier picture with the same letterbox on an output of the same
  // size; otherwise pixels outside the changed areas would be wrong.
  if (!r.painted || !(r.painted->letterbox == list.letterbox) || r.outputWidth != w || r.outputHeight != h) {
    r.outputWidth = w;
    r.outputHeight = h;
    r.paintList(list, nullptr);
    return {PixelArea{0, 0, w, h}};
  }
  const std::vector<Bounds> changed = changedAreas(*r.painted, list);
  // Must come before repaintAreas, which turns the changed bounds into output pixels with this
  // mapping.
  r.refreshLetterbox(&list.letterbox);
  const std::vector<PixelArea> areas =
      repaintAreas(changed, r.box, w, h, [&](const Bounds& area) { return r.cutByArea(list, area); });
  for (const PixelArea& a : areas) {
    const SDL_Rect area = sdlRect(a);
    r.paintList(list, &area);
  }
  // Needed when nothing changed visibly: then paintList has not run and has not recorded the new
  // list.
  r.painted = list;
  return areas;
}

// Makes the next paintChanges paint everything; cached textures stay.
void Renderer::forget() { impl_->painted.reset(); }

// Uses the mapping as last refreshed, so call it while that still fits the scale the list was
// painted at; another scale gives other text sizes and image files.
void Renderer::collect(const DrawList& list) { impl_->textures.collect(list, impl_->box); }

platform::Letterbox Renderer::letterbox() const {
  impl_->refreshLetterbox();
  return {impl_->box.visible, impl_->settings.border};
}

void Renderer::keepVisibleArea() {
  // Refreshed first, so that the area kept is the one for the present output size and not that of
  // the last list painted.
  impl_->refreshLetterbox();
  impl_->kept = impl_->box.visible;
}

LetterboxMapping Renderer::mapping() const {
  impl_->refreshLetterbox();
  return impl_->box;
}

std::string Renderer::imagePath(const std::string& file) const {
  impl_->refreshLetterbox();
  return impl_->textures.imagePath(file, impl_->box.scale);
}

Renderer::CacheSizes Renderer::cacheSizes() const {
  return {impl_->textures.images(), impl_->textures.texts(), impl_->textures.gradients()};
}

}  // namespace platform::sdl
