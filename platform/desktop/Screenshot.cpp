#include "desktop/Screenshot.h"

#include <SDL.h>
#include <cairo.h>

#include <iostream>
#include <memory>

#include "desktop/Fonts.h"
#include "desktop/Renderer.h"

namespace eng::desktop {

bool writeScreenshot(const Scene& scene, const std::string& assetRoot, const std::string& pngPath, int w, int h,
                     std::string& error) {
  if (w < 1 || h < 1 || w > 16384 || h > 16384) {
    error = "screenshot size must be from 1x1 to 16384x16384 pixels";
    return false;
  }
  FontChoice font;
  if (!findJapaneseFont(font, error)) return false;
  // Cairo's ARGB32 and SDL's ARGB8888 lay pixels out the same in memory.
  cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    error = "cannot allocate a " + std::to_string(w) + "x" + std::to_string(h) + " image";
    cairo_surface_destroy(png);
    return false;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(png), w, h, 32,
                                                            cairo_image_surface_get_stride(png), SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!r) {
    error = std::string("cannot create the software renderer: ") + SDL_GetError();
    if (surface) SDL_FreeSurface(surface);
    cairo_surface_destroy(png);
    return false;
  }
  {
    FontCache fonts(font);
    SceneRenderer renderer(r, assetRoot, fonts);
    renderer.draw(scene);
    SDL_RenderPresent(r);
    for (auto& w : renderer.takeWarnings()) std::cerr << "vornick: " << w << '\n';
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
  // Every pixel is opaque (the frame starts black); make the alpha say so,
  // since blending leaves the destination's alpha channel as it likes.
  cairo_surface_flush(png);
  unsigned char* data = cairo_image_surface_get_data(png);
  const int stride = cairo_image_surface_get_stride(png);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
  }
  cairo_surface_mark_dirty(png);
  const cairo_status_t st = cairo_surface_write_to_png(png, pngPath.c_str());
  cairo_surface_destroy(png);
  if (st != CAIRO_STATUS_SUCCESS) {
    error = pngPath + ": cannot write the PNG: " + cairo_status_to_string(st);
    return false;
  }
  return true;
}

}  // namespace eng::desktop
