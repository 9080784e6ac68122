#pragma once
// Rasterizing vector art and filled shapes with cairo (and librsvg) into ARGB
// pixels: premultiplied (cairo's own form, what the drawing blends with) or
// straight.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/Object.h"

namespace eng::desktop {

struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // 0xAARRGGBB, rows top to bottom
  // Read-only pixels held elsewhere (a raster file mapped from the disk
  // cache, shared with the kernel's page cache) in the place of `argb`.
  std::shared_ptr<const uint32_t> mapped;
  // Every pixel's alpha is full (known where the pixels were made or
  // checked); stays when the pixels are let go.
  bool opaque = false;
  const uint32_t* pixels() const { return mapped ? mapped.get() : argb.data(); }
  bool hasPixels() const { return mapped || !argb.empty(); }
  // Lets go of the pixels; the size stays.
  void dropPixels() {
    std::vector<uint32_t>().swap(argb);
    mapped.reset();
  }
};

enum class Alpha { Premultiplied, Straight };

// Whether every pixel's alpha is full.
bool allOpaque(const uint32_t* pixels, size_t count);

// Premultiplied pixels to straight alpha, in place.
void unpremultiply(uint32_t* pixels, size_t count);

// A white shape filling width×height pixels (anti-aliased edges), to be
// tinted; premultiplied.
Bitmap rasterizeShape(Shape shape, int width, int height, float cornerRadiusPx);

// One parsed vector picture, rasterized at any size.
class SvgImage {
 public:
  // Null with a message naming the file when it cannot be read or parsed.
  static std::unique_ptr<SvgImage> load(const std::string& file, std::string& error);
  // From the bytes already read from `file` (named in the message). No
  // other file is read: a reference to one in the picture draws nothing.
  static std::unique_ptr<SvgImage> parse(const std::string& bytes, const std::string& file, std::string& error);
  // From SVG text (pictures built into the binary); null when it cannot parse.
  static std::unique_ptr<SvgImage> parse(const char* svg);
  ~SvgImage();
  SvgImage(const SvgImage&) = delete;
  SvgImage& operator=(const SvgImage&) = delete;

  // The picture fitted into width×height pixels (its own aspect kept).
  Bitmap rasterize(int width, int height, Alpha alpha = Alpha::Straight) const;
  // Only the part `w`×`h` at (x, y) of the picture fitted into
  // fullWidth×fullHeight pixels (a picture far larger than the screen, of
  // which the screen shows a part).
  Bitmap rasterizePart(int fullWidth, int fullHeight, int x, int y, int w, int h, Alpha alpha = Alpha::Straight) const;

 private:
  SvgImage() = default;
  void* handle_ = nullptr;  // RsvgHandle
};

}  // namespace eng::desktop
