#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/drawlist.hpp"

namespace platform {

// Where a command may put paint, in content units, within its clip: its placed rectangle, a
// stroke's half width beyond it, a text's generous box (its glyphs are measured by the backend).
// None: it paints nothing visible.
std::optional<Bounds> paintedBounds(const DrawCommand& command);

// Areas that meet (touching counts) become their union, until none do.
void joinMeeting(std::vector<Bounds>& areas);

// The areas that differ between two pictures, in content units: the bounds of every command that
// changed, came or went, before and after, and of those whose order changed, joined where they
// meet and, beyond `most` areas, where joining adds the least. None: the pictures are the same. A
// different letterbox changes the whole of it.
std::vector<Bounds> changedAreas(const DrawList& before, const DrawList& after, std::size_t most = 16);

}  // namespace platform
