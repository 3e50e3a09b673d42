#pragma once

#include "platform/drawlist.hpp"

namespace platform::testing {

// A command of this kind over `rect` of its own space, placed by `t`, filled white. Its clip is
// empty until the test gives one.
inline DrawCommand command(DrawOp op, Bounds rect, Transform t = {}) {
  DrawCommand c;
  c.op = op;
  c.rect = rect;
  c.transform = t;
  c.fill = Color{255, 255, 255};
  return c;
}

}  // namespace platform::testing
