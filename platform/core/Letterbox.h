#pragma once
// The design area (900×1600 design units) fitted inside the output pixels at
// its own aspect, centred. The room left on the two spare sides is for the
// pictures that bleed past the design area; the rest of it stays black.

#include <algorithm>
#include <cmath>

#include "core/Math.h"

namespace eng {

struct Letterbox {
  float scale = 1;                 // output pixels per design unit
  float offsetX = 0, offsetY = 0;  // output pixels of the design area's top-left
  float designWidth = 900, designHeight = 1600;

  static Letterbox fit(int outWidth, int outHeight, float designWidth, float designHeight) {
    Letterbox l;
    l.designWidth = designWidth;
    l.designHeight = designHeight;
    l.scale = std::min(outWidth / designWidth, outHeight / designHeight);
    // Whole-pixel offsets keep axis-aligned art on the pixel grid; rounding
    // (not flooring) absorbs float error when the aspect fits exactly.
    l.offsetX = std::max(0.0f, std::round((outWidth - designWidth * l.scale) / 2));
    l.offsetY = std::max(0.0f, std::round((outHeight - designHeight * l.scale) / 2));
    return l;
  }
  // Output pixels to screen design units (origin top-left, y down).
  Vec2 toDesign(Vec2 px) const { return {(px.x - offsetX) / scale, (px.y - offsetY) / scale}; }
  Vec2 toPixels(Vec2 design) const { return {offsetX + design.x * scale, offsetY + design.y * scale}; }
  // A point of a window measured in points (windowW×windowH of them) whose
  // output is pixelW×pixelH pixels, to screen design units. On a high-density
  // window there are more pixels than points, so the point is scaled first.
  Vec2 windowPointToDesign(Vec2 point, int windowW, int windowH, int pixelW, int pixelH) const {
    return toDesign({point.x * pixelW / std::max(1, windowW), point.y * pixelH / std::max(1, windowH)});
  }
  // World (origin at the screen centre, y up) to output pixels.
  Affine pixelsFromWorld() const {
    return {scale, 0, 0, -scale, offsetX + designWidth / 2 * scale, offsetY + designHeight / 2 * scale};
  }
};

}  // namespace eng
