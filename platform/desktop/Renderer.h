#pragma once
// Draws a scene into memory pixels: the design area fitted and centred, the
// pictures marked to bleed drawn on to the edges, objects in tree order
// through their world transforms, images as tinted shapes or vector art
// rasterized at the pixels they cover, labels laid out with Japanese line
// breaking. Each draw is first a list of operations; only the rectangles where
// it differs from the last draw's list are redrawn, from a cached layer that
// holds the operations that have not changed since the draw before.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/Letterbox.h"
#include "desktop/Canvas.h"
#include "desktop/Fonts.h"
#include "desktop/Raster.h"
#include "desktop/RasterCache.h"
#include "scene/Scene.h"
#include "text/LabelLayout.h"

namespace eng::desktop {

// A picture drawn over the scene at a place of the design area (the mute mark).
struct Mark {
  const char* svg = nullptr;  // SVG text; null: no mark
  Vec2 centre;                // screen design units
  float size = 0;             // design units
};

class SceneRenderer {
 public:
  // `assetRoot` is the folder that image paths are relative to. Rasters are
  // kept in `disk` between runs when given.
  SceneRenderer(std::string assetRoot, FontCache& fonts, RasterCache* disk = nullptr);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Draws the frame into `target`, which holds the last frame drawn unless
  // `fresh`. Returns the rectangles that changed (the whole target when fresh
  // or resized).
  std::vector<IRect> draw(const Scene& scene, Canvas target, bool fresh = false);
  void setMark(const Mark& mark) { mark_ = mark; }
  const Letterbox& letterbox() const { return letterbox_; }

  // Problems met while drawing (an unreadable picture), each reported once.
  std::vector<std::string> takeWarnings() { return std::exchange(warnings_, {}); }

  // Lines of a label as laid out in its box (design units), for tests.
  const std::vector<std::string>& layout(const Label& label, float boxWidth);

  size_t cachedTextures() const { return rasters_.size() + texts_.size(); }
  // Pictures rasterized so far (not read from the disk cache).
  size_t rasterized() const { return rasterized_; }
  // Times the layer was built from the bottom.
  size_t layerBuilds() const { return layerBuilds_; }

 private:
  // A picture at one size. One kept on disk holds its pixels only while an
  // operation above the layer needs them: the layer has the rest drawn in
  // already, and the pixels are read again when it must be built anew.
  struct Cached {
    Bitmap bitmap;  // premultiplied; width and height stay when the pixels are let go
    uint64_t id = 0;
    uint64_t lastUsed = 0;
    std::string diskKey;           // empty: always in memory
    std::function<Bitmap()> make;  // when the disk has no good copy
    bool resident() const { return bitmap.hasPixels(); }
  };
  // A picture file: the hash of its bytes names its rasters on disk; it is
  // parsed only when a raster is not found there.
  struct Svg {
    std::string key;    // empty: the file cannot be read
    std::string path;   // under the asset root
    std::string user;   // the first object drawing it, named in a warning
    std::string bytes;  // the file, read once for its key, until parsed
    std::unique_ptr<SvgImage> image;
    bool parsed = false;
  };
  struct Op {
    enum Kind : uint8_t { Fill, Blit, Warp } kind = Fill;
    bool flipX = false, flipY = false;
    Rgba tint;
    uint64_t id = 0;                 // the picture's cache id (0: plain colour)
    const Bitmap* bitmap = nullptr;  // not compared: the id says which
    Cached* source = nullptr;        // where the pixels come back from
    IRect rect, clip;                // Warp: rect is the bounding box
    float inverse[6] = {};
    bool operator==(const Op& o) const;
    IRect bounds() const { return rect & clip; }
  };
  void drawObject(const Object& o, const Affine& toPixels);
  void drawImage(const Object& o, const Affine& m);
  void drawLabel(const Object& o, const Affine& m);
  // Draws the local rectangle centred at (cx, cy) of size w×h through m.
  void quad(const Affine& m, float cx, float cy, float w, float h, Cached* tex, Color c);
  // The picture under `key` at w×h: kept in memory, else read from the disk
  // cache under `diskKey` (when not empty), else made by `make()` and kept on
  // disk. `make` is stored only for a picture not seen before, so a draw of
  // known pictures makes no copy of it.
  template <class Make>
  Cached* raster(const std::string& key, const std::string& diskKey, int w, int h, Make&& make);
  Svg& svgFile(const Object& o, const std::string& file);
  Cached* text(const std::string& line, int px);
  void run(Canvas& c, const Op& op, const IRect& clip);
  // ops_[i] within r, less what a later opaque picture of ops_(i, to) hides.
  void runUnhidden(Canvas& c, size_t i, size_t to, const IRect& r);
  // The first of ops_[from, to) that shows in `r`: after the last one that
  // covers all of it with an opaque colour (a fade at full black), or `from`.
  size_t firstShown(size_t from, size_t to, const IRect& r) const;
  // A new view (nothing in common with the last draw but the bars): its
  // pictures will stay, so those up to the last large one go into the layer
  // at once, and the small pieces above (an arrow's pulse) are drawn over
  // it; else the next frame would build the layer again, every large picture
  // with it. The end of ops_[from, …) that goes into the layer, as long as
  // every piece up to it looks still.
  size_t stillBelow(size_t from) const;
  // Remembers the pictures of ops_[from, …) that the last draw had elsewhere
  // (moving); movedLately: one of them, within the last few draws.
  void noteMoves(size_t from);
  bool movedLately(uint64_t id) const;
  // The pixels of `c`, from disk or made again; false if there are none.
  bool resident(Cached& c);
  std::vector<IRect> damage(bool all, size_t head);
  void evict();
  void warnOnce(const std::string& message);

  std::string assetRoot_;
  FontCache& fonts_;
  Letterbox letterbox_;
  int outW_ = 0, outH_ = 0;
  uint64_t drawCount_ = 0, nextId_ = 1;
  size_t rasterized_ = 0, layerBuilds_ = 0;
  // The output, the design area in it, and the clip of what is being drawn.
  IRect screen_, design_, clip_;
  Mark mark_;

  std::vector<Op> ops_, last_;
  // The layer under the changing operations: last_[0, layerOps_) drawn.
  Bitmap layer_;
  size_t layerOps_ = 0;
  std::map<uint64_t, uint64_t> movedAt_;  // picture id -> the draw it last moved in

  RasterCache* disk_;
  std::map<std::string, Svg> svgs_;
  std::map<std::tuple<std::string, int, int>, Cached> rasters_;
  std::map<std::pair<std::string, int>, Cached> texts_;
  text::LabelLayouts layouts_;
  std::vector<std::string> warnings_;
  std::vector<std::string> warned_;
};

}  // namespace eng::desktop
