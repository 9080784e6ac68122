/*
 * Draws filled shapes and SVG pictures on a temporary cairo surface and hands back their pixels.
 * Both kinds go through withCairo, which makes the surface, runs the caller's drawing and copies
 * the rows out, converting to straight alpha when asked. SVG work needs librsvg, reached through
 * function pointers that the first parse fills in once. A parsed picture owns its handle until
 * destroyed and can be drawn repeatedly at different sizes.
 */
#include "desktop/Raster.h"

#include "desktop/Fonts.h"

#include <cairo.h>
#include <dlfcn.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>

namespace eng::desktop {

void unpremultiply(uint32_t* px, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = px[i];
    const uint32_t a = p >> 24;
    // Alpha 0 would divide by zero below; alpha 255 needs no change.
    if (a == 0) {
      px[i] = 0;
    } else if (a < 255) {
      // Rounds to nearest: a channel of 64 under alpha 128 gives (16320 + 64) / 128 = 128. The cap
      // keeps a channel larger than its alpha from spilling into the next one.
      auto ch = [&](int shift) { return std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a); };
      px[i] = (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
    }
  }
}

bool allOpaque(const uint32_t* px, size_t n) {
  uint32_t all = 0xFFFFFFFFu;
  // One pixel with alpha 0xFE clears a bit that no later pixel can set again. No pixels at all
  // counts as not opaque.
  for (size_t i = 0; i < n; ++i) all &= px[i];
  return n > 0 && (all >> 24) == 0xFF;
}

namespace {

// Draws with `paint` on a cleared ARGB32 surface.
template <class F>
Bitmap withCairo(int w, int h, Alpha alpha, F&& paint) {
  Bitmap b;
  if (w <= 0 || h <= 0) return b;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // cairo reports failure through the status, not a null pointer; the caller then gets an empty
  // bitmap.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return b;
  }
  cairo_t* cr = cairo_create(s);
  paint(cr);
  cairo_destroy(cr);
  // Pending drawing must reach the memory before it is read directly.
  cairo_surface_flush(s);
  b.width = w;
  b.height = h;
  b.argb.resize(static_cast<size_t>(w) * h);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // cairo chooses the stride, so rows are copied singly into a tightly packed array.
  for (int y = 0; y < h; ++y) std::memcpy(&b.argb[static_cast<size_t>(y) * w], data + y * stride, w * 4);
  cairo_surface_destroy(s);
  if (alpha == Alpha::Straight) unpremultiply(b.argb.data(), b.argb.size());
  return b;
}

// librsvg and the dozen libraries under it are loaded only when a picture is
// first parsed: with every raster on disk (RasterCache) a start never needs
// them, and loading them was a large part of the start.
struct Rsvg {
  decltype(&rsvg_handle_new_from_data) newFromData = nullptr;
  decltype(&rsvg_handle_render_document) render = nullptr;
  decltype(&g_object_unref) unref = nullptr;
  decltype(&g_error_free) freeError = nullptr;
  std::string error;
};

// A failed load is remembered too and not tried again; a null newFromData is what tells parse() of
// it.
const Rsvg& rsvg() {
  static Rsvg api;
  static std::once_flag once;
  std::call_once(once, [] {
    // The text inside pictures is drawn with the game's font.
    usePictureFonts();
    void* lib = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      api.error = std::string("cannot load librsvg (install the Debian package librsvg2-2): ") + (why ? why : "");
      return;
    }
    // dlsym on this handle also searches the library's dependencies, which is how the GLib
    // functions are found.
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
    };
    get(api.newFromData, "rsvg_handle_new_from_data");
    get(api.render, "rsvg_handle_render_document");
    get(api.unref, "g_object_unref");
    get(api.freeError, "g_error_free");
    if (!api.newFromData || !api.render || !api.unref || !api.freeError) {
      api.newFromData = nullptr;
      api.error = "the librsvg found lacks rsvg_handle_render_document (librsvg 2.46 or later is needed)";
    }
  });
  return api;
}

}  // namespace

Bitmap rasterizeShape(Shape shape, int w, int h, float radius) {
  return withCairo(w, h, Alpha::Premultiplied, [&](cairo_t* cr) {
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    if (shape == Shape::Ellipse) {
      cairo_save(cr);
      cairo_translate(cr, w / 2.0, h / 2.0);
      // The unit circle becomes an ellipse filling the bitmap; the path keeps its place after the
      // restore.
      cairo_scale(cr, w / 2.0, h / 2.0);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
    } else if (shape == Shape::RoundRect) {
      // At 100×40 a radius of 30 becomes 20, so the ends are half circles.
      const double r = std::clamp<double>(radius, 0, std::min(w, h) / 2.0);
      cairo_new_sub_path(cr);
      // Clockwise from the top right; cairo joins successive arcs with the straight sides.
      cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
      cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
      cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
      cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
      cairo_close_path(cr);
    } else {
      cairo_rectangle(cr, 0, 0, w, h);
    }
    cairo_fill(cr);
  });
}

std::unique_ptr<SvgImage> SvgImage::load(const std::string& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (!in.is_open() || in.bad()) {
    error = file + ": cannot read the vector image";
    return nullptr;
  }
  return parse(bytes, file, error);
}

std::unique_ptr<SvgImage> SvgImage::parse(const std::string& bytes, const std::string& file, std::string& error) {
  const Rsvg& api = rsvg();
  if (!api.newFromData) {
    error = file + ": " + api.error;
    return nullptr;
  }
  GError* err = nullptr;
  RsvgHandle* h = api.newFromData(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &err);
  if (!h) {
    // The message is copied before the error holding it is freed.
    error = file + ": cannot read the vector image: " + (err ? err->message : "unknown error");
    if (err) api.freeError(err);
    return nullptr;
  }
  std::unique_ptr<SvgImage> img(new SvgImage);
  img->handle_ = h;
  return img;
}

std::unique_ptr<SvgImage> SvgImage::parse(const char* svg) {
  std::string error;
  return parse(svg, "a built-in picture", error);
}

SvgImage::~SvgImage() {
  // A handle exists only if the library loaded, so unref is set.
  if (handle_) rsvg().unref(handle_);
}

Bitmap SvgImage::rasterize(int w, int h, Alpha alpha) const { return rasterizePart(w, h, 0, 0, w, h, alpha); }

Bitmap SvgImage::rasterizePart(int fullW, int fullH, int x, int y, int w, int h, Alpha alpha) const {
  return withCairo(w, h, alpha, [&](cairo_t* cr) {
    // With x = 800 the picture starts at -800, so its column 800 lands on pixel 0.
    const RsvgRectangle viewport{-static_cast<double>(x), -static_cast<double>(y), static_cast<double>(fullW),
                                 static_cast<double>(fullH)};
    GError* err = nullptr;
    if (!rsvg().render(static_cast<RsvgHandle*>(handle_), cr, &viewport, &err) && err) rsvg().freeError(err);
  });
}

}  // namespace eng::desktop
