#pragma once
// Draws a scene on an SDL renderer: letterboxed, objects in tree order through
// their world transforms, images as tinted shapes or vector art rasterized at
// the pixels they cover, labels laid out with Japanese line breaking.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/Letterbox.h"
#include "desktop/Fonts.h"
#include "desktop/Raster.h"
#include "scene/Scene.h"
#include "text/LabelLayout.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng::desktop {

class SceneRenderer {
 public:
  // `assetRoot` is the folder that image paths are relative to.
  SceneRenderer(SDL_Renderer* renderer, std::string assetRoot, FontCache& fonts);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Clears and draws the whole frame at the renderer's output size; does not
  // present.
  void draw(const Scene& scene);
  const Letterbox& letterbox() const { return letterbox_; }

  // Problems met while drawing (an unreadable picture), each reported once.
  std::vector<std::string> takeWarnings() { return std::exchange(warnings_, {}); }

  // Lines of a label as laid out in its box (design units), for tests.
  const std::vector<std::string>& layout(const Label& label, float boxWidth);

  size_t cachedTextures() const { return rasters_.size() + texts_.size(); }

 private:
  struct Cached {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    uint64_t lastUsed = 0;
  };
  void drawObject(const Object& o, const Affine& toPixels);
  void drawImage(const Object& o, const Affine& m);
  void drawLabel(const Object& o, const Affine& m);
  // Draws the local rectangle centred at (cx, cy) of size w×h through m.
  void quad(const Affine& m, float cx, float cy, float w, float h, SDL_Texture* tex, Color c, int texW, int texH);
  SDL_Texture* upload(const Bitmap& b);
  Cached* raster(const std::string& key, int w, int h, const std::function<Bitmap()>& make);
  Cached* text(const std::string& line, int px);
  void evict();
  void warnOnce(const std::string& message);

  SDL_Renderer* renderer_;
  std::string assetRoot_;
  FontCache& fonts_;
  Letterbox letterbox_;
  int outW_ = 0, outH_ = 0;
  uint64_t drawCount_ = 0;

  std::map<std::string, std::unique_ptr<SvgImage>> svgs_;  // null: failed to load
  std::map<std::tuple<std::string, int, int>, Cached> rasters_;
  std::map<std::pair<std::string, int>, Cached> texts_;
  text::LabelLayouts layouts_;
  std::vector<std::string> warnings_;
  std::vector<std::string> warned_;
};

}  // namespace eng::desktop
