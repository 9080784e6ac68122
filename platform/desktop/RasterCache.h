#pragma once
// Rasters kept on disk between runs, so that a second start rasterizes
// nothing: one file per picture and pixel size, named by a hash of the
// picture's source. Every read is checked (header, size, checksum of the
// whole file) and a file that fails is removed, to be made again. Writes go
// to a temporary file renamed into place, so a reader never sees half a file;
// the folder is kept under a size budget by removing the files used least
// recently. Nothing depends on it: a folder that cannot be made or written
// only means rasterizing each time.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "desktop/Raster.h"

namespace eng::desktop {

class RasterCache {
 public:
  static constexpr uint64_t kDefaultBudget = 160ull << 20;

  // `dir` empty: nothing is kept. The folder is made when first written.
  explicit RasterCache(std::string dir, uint64_t budgetBytes = kDefaultBudget);
  ~RasterCache();
  RasterCache(const RasterCache&) = delete;
  RasterCache& operator=(const RasterCache&) = delete;

  // $XDG_CACHE_HOME/APP, else HOME/.cache/APP; empty when neither is known.
  static std::string defaultDir(const std::string& app, const std::string& home);

  // A key for a picture made from these source bytes (an SVG file's content,
  // or a description of a shape).
  static std::string keyOf(const void* data, size_t size);
  static std::string keyOf(const std::string& s) { return keyOf(s.data(), s.size()); }

  // The premultiplied raster of `key` at w×h, when a sound one is kept.
  bool load(const std::string& key, int w, int h, Bitmap& out);
  // Keeps `b` under `key`; false when it could not be written.
  bool store(const std::string& key, const Bitmap& b);

  // The first draw of a start: the rasters the last start's first draw read
  // at this window size are read ahead on a thread of their own, while the
  // window opens, and load() hands them over; openingDone() (after the first
  // draw) lets go of those not asked for and remembers what was read for the
  // next start. Files are still checked as load() checks them.
  void prefetchOpening(int windowW, int windowH);
  void openingDone();

  const std::string& dir() const { return dir_; }
  std::string fileOf(const std::string& key, int w, int h) const;

 private:
  // Removes the least recently used files while the folder holds more than
  // the budget, and temporary files left by a run that stopped mid-write.
  // The folder is looked through at the first store of a run, and again only
  // when what this run has added would take it past the budget.
  void trim();
  bool makeDir();
  // One file's raster, checked (once a run), mapped read-only; a file that
  // fails is removed. Any thread.
  bool read(const std::string& path, const std::string& key, int w, int h, Bitmap& out);

  struct Early {
    std::string key;
    int w, h;
    Bitmap b;
    bool ok;
    bool taken = false;
  };
  // A first draw reads a handful: a longer list is not ours.
  static constexpr size_t kMaxOpening = 64;

  std::string dir_;
  uint64_t budget_;
  bool made_ = false;
  bool scanned_ = false;
  uint64_t total_ = 0;          // bytes in the folder at the last trim, plus those stored since
  std::string openingList_;     // recording the first draw's reads into it
  std::vector<Early> opening_;  // what it read so far
  std::vector<Early> early_;    // read ahead, in the list's order
  struct FileId {
    uint64_t dev, ino, size;
    int64_t ctimeSec, ctimeNsec;
    bool operator==(const FileId&) const = default;
    static FileId of(const struct stat& st) {
      return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
              st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    }
  };
  std::mutex checkedMutex_;
  struct Checked {
    FileId id;
    bool opaque;
  };
  std::map<std::string, Checked> checked_;  // files whose checksum this run has seen good
  std::thread prefetch_;
  std::mutex mutex_;
  std::condition_variable read_;
  size_t done_ = 0;  // entries of early_ read so far
};

// SVG text (a picture built into the binary) at w×h, premultiplied: from
// `cache` when kept there (null: no cache), else rasterized and kept. Empty
// when it does not parse.
Bitmap rasterizeSvgText(const char* svg, int w, int h, RasterCache* cache);

}  // namespace eng::desktop
