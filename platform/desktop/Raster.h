#pragma once
// Rasterizing vector art and filled shapes with cairo (and librsvg) into
// straight-alpha ARGB pixels, the form SDL textures blend with.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/Object.h"

namespace eng::desktop {

struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // straight alpha, 0xAARRGGBB, rows top to bottom
};

// Cairo keeps premultiplied colour; SDL blends straight alpha.
void unpremultiply(uint32_t* pixels, size_t count);

// A white shape filling width×height pixels (anti-aliased edges), to be tinted.
Bitmap rasterizeShape(Shape shape, int width, int height, float cornerRadiusPx);

// One parsed vector picture, rasterized at any size.
class SvgImage {
 public:
  // Null with a message naming the file when it cannot be read or parsed.
  static std::unique_ptr<SvgImage> load(const std::string& file, std::string& error);
  ~SvgImage();
  SvgImage(const SvgImage&) = delete;
  SvgImage& operator=(const SvgImage&) = delete;

  // The picture fitted into width×height pixels (its own aspect kept).
  Bitmap rasterize(int width, int height) const;

 private:
  SvgImage() = default;
  void* handle_ = nullptr;  // RsvgHandle
};

}  // namespace eng::desktop
