#pragma once
// Rasters kept on disk between runs, so that a second start rasterizes
// nothing: one file per picture and pixel size, named by a hash of the
// picture's source. Every read is checked (header, size, checksum of the
// whole file) and a file that fails is removed, to be made again. Writes go
// to a temporary file renamed into place, so a reader never sees half a file;
// the folder is kept under a size budget by removing the files used least
// recently. Nothing depends on it: a folder that cannot be made or written
// only means rasterizing each time.

#include <cstdint>
#include <string>

#include "desktop/Raster.h"

namespace eng::desktop {

class RasterCache {
 public:
  static constexpr uint64_t kDefaultBudget = 160ull << 20;

  // `dir` empty: nothing is kept. The folder is made when first written.
  explicit RasterCache(std::string dir, uint64_t budgetBytes = kDefaultBudget);

  // $XDG_CACHE_HOME/APP, else ~/.cache/APP; empty when neither is known.
  static std::string defaultDir(const std::string& app);

  // A key for a picture made from these source bytes (an SVG file's content,
  // or a description of a shape).
  static std::string keyOf(const void* data, size_t size);
  static std::string keyOf(const std::string& s) { return keyOf(s.data(), s.size()); }

  // The premultiplied raster of `key` at w×h, when a sound one is kept.
  bool load(const std::string& key, int w, int h, Bitmap& out);
  // Keeps `b` under `key`; false when it could not be written.
  bool store(const std::string& key, const Bitmap& b);

  const std::string& dir() const { return dir_; }
  std::string fileOf(const std::string& key, int w, int h) const;

 private:
  // Removes the least recently used files while the folder holds more than
  // the budget, and temporary files left by a run that stopped mid-write.
  void trim();

  std::string dir_;
  uint64_t budget_;
  bool made_ = false;
};

// SVG text (a picture built into the binary) at w×h, premultiplied: from
// `cache` when kept there (null: no cache), else rasterized and kept. Empty
// when it does not parse.
Bitmap rasterizeSvgText(const char* svg, int w, int h, RasterCache* cache);

}  // namespace eng::desktop
