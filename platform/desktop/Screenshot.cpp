/*
 * Draws one scene into a pixel buffer with a renderer made for that frame alone, and moves such
 * buffers to and from PNG files through cairo. Writing first renders the frame and stops at its
 * error. Failures come back as false with a message, while drawing warnings go only to stderr.
 */
#include "desktop/Screenshot.h"

#include <cairo.h>
#include <cerrno>  // program_invocation_short_name

#include <cstring>
#include <iostream>
#include <memory>

#include "desktop/Fonts.h"
#include "desktop/Renderer.h"

namespace eng::desktop {

bool renderFrame(const Scene& scene, const std::string& assetRoot, int w, int h, Bitmap& out, std::string& error) {
  // The upper bound keeps the row size in int range: 16384 pixels make 65536 bytes, and the
  // largest frame takes 1 GiB.
  if (w < 1 || h < 1 || w > 16384 || h > 16384) {
    error =
        "screenshot size must be from 1x1 to 16384x16384 pixels, not " + std::to_string(w) + "x" + std::to_string(h);
    return false;
  }
  FontChoice font;
  // Checked before the buffer is touched, so a failure here leaves `out` as it was.
  if (!findJapaneseFont(font, error)) return false;
  out.width = w;
  out.height = h;
  out.argb.assign(static_cast<size_t>(w) * h, 0);
  {
    // The renderer keeps a reference to the font cache, so the cache is declared first and
    // destroyed last.
    FontCache fonts(font);
    SceneRenderer renderer(assetRoot, fonts);
    renderer.draw(scene, Canvas{out.argb.data(), w, h, w}, true);
    for (auto& warning : renderer.takeWarnings()) std::cerr << program_invocation_short_name << ": " << warning << '\n';
  }
  return true;
}

bool writeScreenshot(const Scene& scene, const std::string& assetRoot, const std::string& pngPath, int w, int h,
                     std::string& error) {
  Bitmap frame;
  if (!renderFrame(scene, assetRoot, w, h, frame, error)) return false;
  // Opaque pixels are the same premultiplied or not; cairo's ARGB32 and SDL's
  // ARGB8888 share their layout in memory.
  cairo_surface_t* png = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(frame.argb.data()),
                                                             CAIRO_FORMAT_ARGB32, w, h, w * 4);
  // The surface borrows the frame's pixels, so `frame` must outlive it.
  const cairo_status_t st = cairo_surface_write_to_png(png, pngPath.c_str());
  cairo_surface_destroy(png);
  if (st != CAIRO_STATUS_SUCCESS) {
    error = pngPath + ": cannot write the PNG: " + cairo_status_to_string(st);
    return false;
  }
  return true;
}

bool readPng(const std::string& pngPath, Bitmap& out, std::string& error) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(pngPath.c_str());
  // On failure cairo returns an error surface, not null, which still has to be destroyed.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    error = pngPath + ": cannot read the PNG: " + cairo_status_to_string(cairo_surface_status(s));
    cairo_surface_destroy(s);
    return false;
  }
  cairo_surface_flush(s);
  out.width = cairo_image_surface_get_width(s);
  out.height = cairo_image_surface_get_height(s);
  out.argb.resize(static_cast<size_t>(out.width) * out.height);
  // Cairo may pad its rows, so they are copied one at a time into the tightly packed bitmap.
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(&out.argb[static_cast<size_t>(y) * out.width], data + y * stride, out.width * 4);
  cairo_surface_destroy(s);
  return true;
}

}  // namespace eng::desktop
