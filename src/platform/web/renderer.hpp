#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/damage.hpp"
#include "platform/drawlist.hpp"
#include "platform/letterbox.hpp"

namespace platform::web {

// Paints draw lists on the page's canvas, letterboxed into its whole backing store, the way the
// desktop renderer paints them into a window: the same placing, clipping, flips and twins.
class Renderer {
 public:
  explicit Renderer(LetterboxSettings settings) : settings_(settings) {}

  // The output's size in device pixels; called when the canvas changes size, which clears it.
  void setOutputSize(double width, double height);
  // Paints only where `list` differs from the picture painted last, and where a picture was not
  // yet in, each area clipped to itself with only the commands that reach it; the whole of it
  // when nothing is known of the canvas or the letterbox changed.
  void paint(const DrawList& list);
  // The canvas no longer holds the picture painted last: the next paint is whole.
  void forget() {
    painted_.reset();
    layered_ = 0;
    seenBelow_ = 0;
  }
  // Paints the picture painted last again, whole, and the backgrounds' layer anew once it is
  // due: after the canvases lost their contents, and for tests, which compare it with the areas.
  void repaintWhole();

  // What the output shows of the content plane at its current size, to build a list for.
  platform::Letterbox letterbox() const;
  // From now on the output shows the part of the content plane it shows now, whatever size it
  // takes later, so nothing laid out for the first screen's edges leaves the screen.
  void keepVisibleArea() { kept_ = shows().visible; }
  // Content units to output pixels at the current size.
  LetterboxMapping mapping() const { return LetterboxMapping::fit(width_, height_, shows()); }
  // The "@2x" twin of `file` from 1.5 output pixels per content unit when the site has it.
  std::string imagePath(const std::string& file) const;
  double outputWidth() const { return width_; }
  double outputHeight() const { return height_; }

 private:
  class PageCanvas;
  platform::Letterbox shows() const;
  void paintWhole(const DrawList& list);
  // The whole list, or only what reaches `only`, clipped to it; the first `from` commands come
  // from the layer.
  void paintList(const DrawList& list, const LetterboxMapping& box, const PixelArea* only, std::size_t from = 0);
  // Keeps the layer of the list's first `below` commands up to date, or drops it.
  void keepLayer(const DrawList& list, const LetterboxMapping& box, std::size_t below);
  void paintBorder(const LetterboxBorder& border, const LetterboxMapping& box, const PixelArea& visible) const;
  // The output columns a picture drawn at another size than its pixels shows within its clip;
  // none for anything else.
  std::optional<std::pair<double, double>> scaledColumns(const DrawCommand& c, const LetterboxMapping& box,
                                                         const Bounds& whole) const;
  LetterboxSettings settings_;
  std::optional<Size> kept_;
  // Unknown until the page's canvas is first fitted, which therefore always sizes it.
  double width_ = 0;
  double height_ = 0;
  mutable std::map<std::string, bool> twins_;
  std::optional<DrawList> painted_;  // what the canvas holds, when known
  // Where commands were painted without their own picture, which had not come in: painted
  // again when it has.
  std::vector<Bounds> waiting_;
  // The commands at the bottom that span the whole visible width (backgrounds), painted whole on
  // a canvas of their own once they showed so in two paints running: an area then copies them
  // from it, so no area cuts a scaled background and none need grow for it.
  std::size_t layered_ = 0;  // how many the layer holds; 0: none
  std::uint64_t layerDigest_ = 0;
  std::uint64_t seenBelow_ = 0;  // the digest of the paint before's, 0: none
};

}  // namespace platform::web
