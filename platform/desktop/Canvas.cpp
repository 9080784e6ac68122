/*
 * Draws fills, scaled or mapped pictures and plain copies into a canvas, one row at a time. Each
 * drawing call first cuts its rectangle down to the canvas bounds and returns if nothing is left,
 * then hands the rows to inBands. The row helpers work on packed pixels and rest on one rule: no
 * colour channel exceeds its pixel's alpha. Straight-alpha pictures therefore have to go through
 * premultiply before they are drawn.
 */
#include "desktop/Canvas.h"

#include "desktop/Bands.h"

#include <cmath>
#include <cstring>
#include <vector>

// The loops below are simple enough for the compiler to vectorise; wider
// vectors where the processor has them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define VK_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VK_CLONES
#endif

namespace eng::desktop {

namespace {

// Every byte of `p` times k/255, rounded (two channels per multiply).
inline uint32_t scale(uint32_t p, uint32_t k) {
  // Two channels sit in separate 16-bit lanes. The largest lane value, 255 * 255 + 128 = 65153,
  // still fits, so nothing carries into the neighbour. For a channel of 255 and k = 128: 32640 +
  // 128 = 32768, plus 32768 >> 8 gives 32896, and >> 8 gives 128.
  uint32_t rb = (p & 0x00FF00FFu) * k + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((p >> 8) & 0x00FF00FFu) * k + 0x00800080u;
  // No final shift down here: alpha and green already lie in the bytes they belong to.
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

inline uint32_t mul255(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// Premultiplied source over destination.
inline uint32_t over(uint32_t s, uint32_t d) { return s + scale(d, 255 - (s >> 24)); }

// A premultiplied pixel tinted by per-channel factors.
inline uint32_t tinted(uint32_t p, uint32_t kr, uint32_t kg, uint32_t kb, uint32_t ka) {
  return mul255(p >> 24, ka) << 24 | mul255(p >> 16 & 0xFF, kr) << 16 | mul255(p >> 8 & 0xFF, kg) << 8 |
         mul255(p & 0xFF, kb);
}

// `c` must be premultiplied. Its channels are then at most its alpha, and the scaled destination
// adds at most 255 minus that alpha, so the packed sum cannot carry between bytes.
VK_CLONES void fillRow(uint32_t* d, int n, uint32_t c) {
  const uint32_t inv = 255 - (c >> 24);
  for (int i = 0; i < n; ++i) d[i] = c + scale(d[i], inv);
}

// `d` and `s` must not overlap, as __restrict promises the compiler.
VK_CLONES void fillRowFrom(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t c) {
  const uint32_t inv = 255 - (c >> 24);
  for (int i = 0; i < n; ++i) d[i] = c + scale(s[i], inv);
}

uint32_t premultiplied(Rgba c) {
  const uint32_t straight = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
  return (scale(straight, c.a) & 0x00FFFFFFu) | uint32_t(c.a) << 24;
}

VK_CLONES void overRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n) {
  for (int i = 0; i < n; ++i) d[i] = over(s[i], d[i]);
}

VK_CLONES void overRowScaled(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t k) {
  for (int i = 0; i < n; ++i) d[i] = over(scale(s[i], k), d[i]);
}

VK_CLONES void overRowTinted(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t kr, uint32_t kg,
                             uint32_t kb, uint32_t ka) {
  for (int i = 0; i < n; ++i) d[i] = over(tinted(s[i], kr, kg, kb, ka), d[i]);
}

}  // namespace

// Not to be run twice on the same pixels: partly transparent ones would darken again.
void premultiply(uint32_t* px, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint32_t a = px[i] >> 24;
    if (a == 255) continue;
    // A fully transparent pixel loses its colour too, since blending adds the source channels as
    // they are and leftover colour would show.
    px[i] = a == 0 ? 0 : (scale(px[i] | 0xFF000000u, a) & 0x00FFFFFFu) | a << 24;
  }
}

void fillRect(Canvas& dst, const IRect& clip, const IRect& rect, Rgba c) {
  const IRect r = rect & clip & dst.bounds();
  if (r.empty() || c.a == 0) return;
  const uint32_t p = premultiplied(c);
  // The lambda captures locals by reference, which holds because inBands returns only when every
  // row is done. Bands share no row, so the writes need no lock.
  inBands(r.y0, r.y1, r.x1 - r.x0, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      uint32_t* d = dst.row(y) + r.x0;
      if (c.a == 255)
        std::fill(d, d + (r.x1 - r.x0), p);
      else
        fillRow(d, r.x1 - r.x0, p);
    }
  });
}

void blit(Canvas& dst, const IRect& clip, const Bitmap& src, const IRect& to, bool flipX, bool flipY, Rgba t) {
  const IRect r = to & clip & dst.bounds();
  // A non-empty `r` also means that `to` has a positive width and height, so the divisions by tw
  // and th below never see zero.
  if (r.empty() || t.a == 0 || src.width <= 0 || src.height <= 0) return;
  const int tw = to.x1 - to.x0, th = to.y1 - to.y0;
  // flipY may stay on this path: it only picks another source row, while flipX reverses the order
  // within a row.
  const bool oneToOne = tw == src.width && th == src.height && !flipX;
  const bool uniform = t.white();
  // Source colours are already multiplied by their alpha, so fading the alpha must fade them as
  // well. A tint of r = 128, a = 128 gives kr = 64.
  const uint32_t ka = t.a, kr = mul255(t.r, t.a), kg = mul255(t.g, t.a), kb = mul255(t.b, t.a);
  const int n = r.x1 - r.x0;
  // The source column of each output column, worked out once for all rows.
  std::vector<int> cols;
  if (!oneToOne) {
    cols.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      // Samples at the centre of the output pixel, doubled to stay in integers. Two source columns
      // over four output columns give 0, 0, 1, 1. Counting from to.x0, not r.x0, keeps the picture
      // in place when it is clipped.
      const int sx = static_cast<int>((static_cast<int64_t>(r.x0 + i - to.x0) * 2 + 1) * src.width / (2 * tw));
      cols[static_cast<size_t>(i)] = flipX ? src.width - 1 - sx : sx;
    }
  }
  inBands(r.y0, r.y1, n, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      int sy = static_cast<int>((static_cast<int64_t>(y - to.y0) * 2 + 1) * src.height / (2 * th));
      if (flipY) sy = src.height - 1 - sy;
      const uint32_t* srow = src.pixels() + static_cast<size_t>(sy) * src.width;
      uint32_t* d = dst.row(y) + r.x0;
      if (oneToOne) {
        const uint32_t* s = srow + (r.x0 - to.x0);
        if (uniform && ka == 255 && src.opaque)
          std::memcpy(d, s, static_cast<size_t>(n) * 4);  // it hides what is under it
        else if (!uniform)
          overRowTinted(d, s, n, kr, kg, kb, ka);
        else if (ka == 255)
          overRow(d, s, n);
        else
          overRowScaled(d, s, n, ka);
        continue;
      }
      for (int i = 0; i < n; ++i) {
        const uint32_t s = srow[cols[static_cast<size_t>(i)]];
        d[i] = over(uniform ? scale(s, ka) : tinted(s, kr, kg, kb, ka), d[i]);
      }
    }
  });
}

void warp(Canvas& dst, const IRect& clip, const IRect& box, const float m[6], const Bitmap* src, Rgba t) {
  const IRect r = box & clip & dst.bounds();
  if (r.empty() || t.a == 0) return;
  // As in blit, the colour factors include the alpha; packed together they are also the
  // premultiplied pixel drawn when there is no picture.
  const uint32_t ka = t.a, kr = mul255(t.r, t.a), kg = mul255(t.g, t.a), kb = mul255(t.b, t.a);
  const uint32_t plain = ka << 24 | kr << 16 | kg << 8 | kb;
  inBands(r.y0, r.y1, r.x1 - r.x0, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      uint32_t* d = dst.row(y);
      for (int x = r.x0; x < r.x1; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        const float u = m[0] * px + m[2] * py + m[4], v = m[1] * px + m[3] * py + m[5];
        // Pixels of the box outside the parallelogram are left untouched. Testing before the casts
        // matters, as truncation would pull small negative values to 0.
        if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
        uint32_t s = plain;
        if (src) {
          // With a width of 4, u = 0.5 picks column 2; the min keeps the index within the last
          // column.
          const int sx = std::min(src->width - 1, static_cast<int>(u * src->width));
          const int sy = std::min(src->height - 1, static_cast<int>(v * src->height));
          s = tinted(src->pixels()[static_cast<size_t>(sy) * src->width + sx], kr, kg, kb, ka);
        }
        d[x] = over(s, d[x]);
      }
    }
  });
}

void copyRect(Canvas& dst, const Canvas& src, const IRect& rect) {
  // Clipping to both canvases keeps reads and writes in range even if their sizes differ. Each
  // side steps by its own stride.
  const IRect r = rect & dst.bounds() & src.bounds();
  if (r.empty()) return;
  inBands(r.y0, r.y1, r.x1 - r.x0, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) std::memcpy(dst.row(y) + r.x0, src.row(y) + r.x0, (r.x1 - r.x0) * 4);
  });
}

void copyAndFill(Canvas& dst, const Canvas& src, const IRect& rect, Rgba c) {
  const IRect r = rect & dst.bounds() & src.bounds();
  if (r.empty()) return;
  const uint32_t p = premultiplied(c);
  const int n = r.x1 - r.x0;
  inBands(r.y0, r.y1, n, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      uint32_t* d = dst.row(y) + r.x0;
      const uint32_t* s = src.row(y) + r.x0;
      // The two end cases only save work: at alpha 0 the source passes through unchanged, and at
      // 255 it need not be read at all.
      if (c.a == 0)
        std::memcpy(d, s, n * 4);
      else if (c.a == 255)
        std::fill(d, d + n, p);
      else
        fillRowFrom(d, s, n, p);
    }
  });
}

}  // namespace eng::desktop
