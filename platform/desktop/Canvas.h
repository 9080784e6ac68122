#pragma once
// Drawing into 32-bit pixels (0xAARRGGBB, premultiplied alpha) in memory: the
// window's own surface, a screenshot or a cached layer. Source pixels are
// premultiplied too, so a blend is one multiply per channel. Large areas are
// drawn in bands on a few threads (desktop/Bands.h).

#include <algorithm>
#include <cstdint>

#include "desktop/Raster.h"

namespace eng::desktop {

struct IRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  IRect operator&(const IRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  IRect operator|(const IRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  bool operator==(const IRect&) const = default;
  long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
};

struct Canvas {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  int stride = 0;  // pixels per row
  uint32_t* row(int y) const { return pixels + static_cast<size_t>(y) * stride; }
  IRect bounds() const { return {0, 0, width, height}; }
};

// A colour or a picture's tint: straight channels 0..255.
struct Rgba {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Rgba&) const = default;
  bool white() const { return r == 255 && g == 255 && b == 255; }
};

// Straight-alpha pixels to premultiplied, in place.
void premultiply(uint32_t* pixels, size_t count);

// `colour` over the rectangle (clipped to `clip`).
void fillRect(Canvas& dst, const IRect& clip, const IRect& rect, Rgba colour);

// The whole of `src` over the rectangle `to` (scaled to fit, nearest pixel;
// mirrored when asked), tinted: colour channels times tint, alpha times its
// alpha.
void blit(Canvas& dst, const IRect& clip, const Bitmap& src, const IRect& to, bool flipX, bool flipY, Rgba tint);

// `src` (or plain `colour` when null) mapped onto any parallelogram: `inverse`
// takes a pixel centre to the source's unit square (0..1, 0..1).
void warp(Canvas& dst, const IRect& clip, const IRect& box, const float inverse[6], const Bitmap* src, Rgba tint);

// Rows of `src` copied into `dst` within `rect` (both canvases the same size).
void copyRect(Canvas& dst, const Canvas& src, const IRect& rect);

// copyRect, then fillRect of the whole `rect` with `colour`, in one pass:
// the same pixels, read and written once (a fade over the whole screen).
void copyAndFill(Canvas& dst, const Canvas& src, const IRect& rect, Rgba colour);

}  // namespace eng::desktop
