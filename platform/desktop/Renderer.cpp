#include "desktop/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

#include "text/LineBreak.h"

namespace eng::desktop {

namespace {

// Raster sizes are capped so that a huge scale cannot exhaust memory.
constexpr int kMaxRaster = 4096;
// Cached pictures unused for this many draws are released (old window sizes,
// the sizes passed through during a scale tween).
constexpr uint64_t kKeepDraws = 30;
// Marks, for one draw, the pictures used above the layer.
constexpr uint64_t kAbove = 1ull << 63;
// A picture that moved within this many draws is taken to be moving still.
constexpr uint64_t kSettleDraws = 4;
// More changed rectangles than this are redrawn as their bounding box.
constexpr size_t kMaxDamage = 8;

uint8_t channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

float length(float x, float y) { return std::sqrt(x * x + y * y); }

Canvas canvasOf(Bitmap& b) { return {b.argb.data(), b.width, b.height, b.width}; }

}  // namespace

bool SceneRenderer::Op::operator==(const Op& o) const {
  return kind == o.kind && flipX == o.flipX && flipY == o.flipY && tint == o.tint && id == o.id && rect == o.rect &&
         clip == o.clip && (kind != Warp || std::memcmp(inverse, o.inverse, sizeof inverse) == 0);
}

SceneRenderer::SceneRenderer(std::string assetRoot, FontCache& fonts, RasterCache* disk)
    : assetRoot_(std::move(assetRoot)),
      fonts_(fonts),
      disk_(disk),
      layouts_(&text::breakLines,
               [this](const std::string& s, int px) { return static_cast<float>(fonts_.width(s, px)); }) {}

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::warnOnce(const std::string& m) {
  if (std::find(warned_.begin(), warned_.end(), m) != warned_.end()) return;
  warned_.push_back(m);
  warnings_.push_back(m);
}

std::vector<IRect> SceneRenderer::draw(const Scene& scene, Canvas target, bool fresh) {
  ++drawCount_;
  const bool resized = target.width != outW_ || target.height != outH_;
  outW_ = target.width;
  outH_ = target.height;
  letterbox_ = Letterbox::fit(outW_, outH_, scene.designWidth, scene.designHeight);

  ops_.clear();
  // Black where no picture reaches; only pictures marked to bleed are drawn
  // outside the design area.
  screen_ = target.bounds();
  Op clear;
  clear.rect = screen_;
  clear.clip = screen_;
  clear.tint = {0, 0, 0, 255};
  ops_.push_back(clear);
  const int ax = static_cast<int>(letterbox_.offsetX), ay = static_cast<int>(letterbox_.offsetY);
  design_ = IRect{ax, ay, ax + static_cast<int>(std::lround(scene.designWidth * letterbox_.scale)),
                  ay + static_cast<int>(std::lround(scene.designHeight * letterbox_.scale))} &
            screen_;
  clip_ = design_;

  const Affine toPixels = letterbox_.pixelsFromWorld();
  for (const Object* o : scene.treeOrder())
    if (o->visible() && (o->image || o->label)) drawObject(*o, toPixels);
  if (mark_.svg) {
    const int size = std::max(12, static_cast<int>(std::lround(mark_.size * letterbox_.scale)));
    if (Cached* c = raster(std::string("mark:") + mark_.svg, "", size, size,
                           [&] { return rasterizeSvgText(mark_.svg, size, size, disk_); })) {
      const Vec2 at = letterbox_.toPixels(mark_.centre);
      Op op;
      op.kind = Op::Blit;
      op.id = c->id;
      op.bitmap = &c->bitmap;
      const int x = static_cast<int>(std::lround(at.x)) - size / 2, y = static_cast<int>(std::lround(at.y)) - size / 2;
      op.rect = {x, y, x + size, y + size};
      op.clip = clip_;
      ops_.push_back(op);
    }
  }

  if (resized) {
    layer_ = {};
    layerOps_ = 0;
    fresh = true;
  }
  // The layer keeps the unchanged operations at the bottom, so that a fade or
  // a moving piece is drawn over it without redrawing what lies under it. It
  // grows only when something is redrawn: on a still frame it would take in
  // the fading piece too, and the next step of the fade would have to build
  // it again from the bottom.
  size_t same = 0;
  while (same < ops_.size() && same < last_.size() && ops_[same] == last_[same]) ++same;
  std::vector<IRect> changed = damage(fresh, same);
  if (same < layerOps_) layerOps_ = 0;
  // A fade over all of the screen that has switched everything under it (a
  // new view at full black, nothing in common with the last draw but the
  // black bars): what is under the fading colour will stay, so it goes into
  // the layer at once rather than being drawn directly first.
  noteMoves(same);
  size_t keep = same;
  // A piece that moved in the last few draws is still on its way, though it
  // may land on the same pixels twice (a slow slide): the layer stops below
  // it, or the next draw would build the layer again from the bottom.
  for (size_t i = layerOps_; i < keep; ++i)
    if (movedLately(ops_[i].id)) keep = i;
  if (same <= 1 && !last_.empty() && same + 1 < ops_.size()) {
    const Op &top = ops_.back(), &was = last_.back();
    if (top.kind == Op::Fill && was.kind == Op::Fill && top.rect == was.rect &&
        (top.bounds() == design_ || top.bounds() == screen_) && !(top.tint == was.tint))
      keep = ops_.size() - 1;
    else
      keep = stillBelow(same);
  }
  const bool grow = keep > layerOps_ && !changed.empty();
  // Pictures kept on disk whose pixels no operation above the layer needs
  // are let go as soon as the layer has them drawn in (so that building it
  // holds one large picture at a time), and so are those of a view left
  // behind; they are read again when the layer is built anew.
  auto release = [](Cached& c) {
    if (!c.diskKey.empty() && c.resident() && !(c.lastUsed & kAbove)) c.bitmap.dropPixels();
  };
  if (disk_) {
    for (size_t i = grow ? keep : layerOps_; i < ops_.size(); ++i)
      if (ops_[i].source) ops_[i].source->lastUsed = drawCount_ | kAbove;
    // Those of the view left behind go before the new one's are read.
    for (auto& [key, c] : rasters_)
      if (c.lastUsed < drawCount_) release(c);
  }
  Canvas layer = canvasOf(layer_);
  if (grow) {
    // Large pictures kept on disk are let go before the layer is made and
    // built, those drawn above it too (mapped again from the page cache when
    // drawn), so that building it holds the layer and one large picture.
    if (disk_)
      for (auto& [key, c] : rasters_)
        if (!c.diskKey.empty() && c.resident() &&
            static_cast<long long>(c.bitmap.width) * c.bitmap.height * 4 >= screen_.area())
          c.bitmap.dropPixels();
    if (layer_.width != outW_ || layer_.height != outH_) {
      layer_.width = outW_;
      layer_.height = outH_;
      layer_.argb.assign(static_cast<size_t>(outW_) * outH_, 0);
      layer = canvasOf(layer_);
    }
    const size_t first = firstShown(layerOps_, keep, layer.bounds());
    if (layerOps_ == 0) ++layerBuilds_;
    for (size_t i = first; i < keep; ++i) {
      runUnhidden(layer, i, keep, layer.bounds());
      if (disk_ && ops_[i].source) release(*ops_[i].source);
    }
    layerOps_ = keep;
  }
  if (disk_)
    for (auto& [key, c] : rasters_) {
      release(c);
      c.lastUsed &= ~kAbove;
    }

  for (const IRect& r : changed) {
    size_t i = firstShown(layerOps_, ops_.size(), r);
    if (i == layerOps_ && layerOps_ > 0) {
      // A plain colour over all of the rectangle (a fade) is blended as the
      // layer is copied.
      if (i < ops_.size() && ops_[i].kind == Op::Fill && (ops_[i].bounds() & r) == r)
        copyAndFill(target, layer, r, ops_[i++].tint);
      else
        copyRect(target, layer, r);
    }
    for (; i < ops_.size(); ++i)
      if (!(ops_[i].bounds() & r).empty()) runUnhidden(target, i, ops_.size(), r);
  }
  std::swap(last_, ops_);
  evict();
  if (disk_ && drawCount_ == 1) disk_->openingDone();
  return changed;
}

// Where this draw's operations differ from the last draw's: the bounds of the
// operations between their common beginning (the first `head`) and common end. Elsewhere every
// pixel is covered by the same operations in the same order.
std::vector<IRect> SceneRenderer::damage(bool all, size_t head) {
  if (all || last_.empty()) return {IRect{0, 0, outW_, outH_}};
  size_t tail = 0;
  while (tail < ops_.size() - head && tail < last_.size() - head &&
         ops_[ops_.size() - 1 - tail] == last_[last_.size() - 1 - tail])
    ++tail;
  std::vector<IRect> rects;
  auto add = [&](IRect r) {
    r = r & IRect{0, 0, outW_, outH_};
    if (r.empty()) return;
    // Merge with any it touches, until none does.
    for (size_t i = 0; i < rects.size();) {
      const IRect& o = rects[i];
      if (r.x0 <= o.x1 && o.x0 <= r.x1 && r.y0 <= o.y1 && o.y0 <= r.y1) {
        r = r | o;
        rects.erase(rects.begin() + static_cast<long>(i));
        i = 0;
      } else {
        ++i;
      }
    }
    rects.push_back(r);
  };
  for (size_t i = head; i < ops_.size() - tail; ++i) add(ops_[i].bounds());
  for (size_t i = head; i < last_.size() - tail; ++i) add(last_[i].bounds());
  if (rects.size() > kMaxDamage) {
    IRect box;
    for (const IRect& r : rects) box = box | r;
    rects = {box};
  }
  return rects;
}

void SceneRenderer::noteMoves(size_t from) {
  for (size_t i = from; i < ops_.size(); ++i) {
    const Op& op = ops_[i];
    if (op.id == 0) continue;
    bool same = false, seen = false;
    for (const Op& o : last_) {
      same = same || o == op;
      seen = seen || o.id == op.id;
    }
    if (seen && !same) movedAt_[op.id] = drawCount_;
  }
}

bool SceneRenderer::movedLately(uint64_t id) const {
  auto it = id ? movedAt_.find(id) : movedAt_.end();
  return it != movedAt_.end() && drawCount_ - it->second <= kSettleDraws;
}

size_t SceneRenderer::stillBelow(size_t from) const {
  // Still-looking: the same as an operation of the last draw and not moved
  // lately, or a picture the last draw did not have (not one moving or
  // fading).
  auto still = [&](const Op& op) {
    bool seen = false;
    for (const Op& o : last_) {
      if (o == op) return !movedLately(op.id);
      seen = seen || (op.id != 0 && o.id == op.id);
    }
    return op.id != 0 && !seen;
  };
  size_t upTo = from;
  for (size_t i = from; i < ops_.size() && still(ops_[i]); ++i)
    if (ops_[i].bounds().area() * 4 >= clip_.area()) upTo = i + 1;
  return upTo;
}

size_t SceneRenderer::firstShown(size_t from, size_t to, const IRect& r) const {
  for (size_t i = to; i-- > from;)
    if (ops_[i].kind == Op::Fill && ops_[i].tint.a == 255 && (ops_[i].bounds() & r) == r) return i;
  return from;
}

bool SceneRenderer::resident(Cached& c) {
  if (c.resident() || c.bitmap.width <= 0) return c.resident();
  const int w = c.bitmap.width, h = c.bitmap.height;
  Bitmap b;
  if (!disk_->load(c.diskKey, w, h, b)) {
    b = c.make();
    b.opaque = allOpaque(b.argb.data(), b.argb.size());
    ++rasterized_;
    if (b.width == w && b.height == h) disk_->store(c.diskKey, b);
  }
  if (b.width != w || b.height != h || !b.hasPixels()) {
    // It cannot be drawn: raster() leaves it out from now on.
    c.bitmap = {};
    return false;
  }
  c.bitmap = std::move(b);
  return true;
}

void SceneRenderer::runUnhidden(Canvas& c, size_t i, size_t to, const IRect& r) {
  const IRect b = ops_[i].bounds() & r;
  // An opaque picture later in the list as wide as the rectangle (a view's
  // picture over the black clear) hides a band of it: only what lies above
  // and below that band is drawn. Opacity is known once a picture's pixels
  // have been seen.
  for (size_t j = i + 1; j < to; ++j) {
    const Op& o = ops_[j];
    if (o.kind != Op::Blit || o.tint.a != 255 || !o.bitmap || !o.bitmap->opaque) continue;
    const IRect band = o.bounds() & r;
    if (band.x0 > b.x0 || band.x1 < b.x1 || band.y0 >= b.y1 || band.y1 <= b.y0) continue;
    if (band.y0 > b.y0) run(c, ops_[i], IRect{r.x0, r.y0, r.x1, band.y0});
    if (band.y1 < b.y1) run(c, ops_[i], IRect{r.x0, band.y1, r.x1, r.y1});
    return;
  }
  run(c, ops_[i], r);
}

void SceneRenderer::run(Canvas& c, const Op& op, const IRect& within) {
  if (op.source && !resident(*op.source)) return;
  const IRect clip = op.clip & within;
  switch (op.kind) {
    case Op::Fill:
      fillRect(c, clip, op.rect, op.tint);
      break;
    case Op::Blit:
      blit(c, clip, *op.bitmap, op.rect, op.flipX, op.flipY, op.tint);
      break;
    case Op::Warp:
      warp(c, clip, op.rect, op.inverse, op.bitmap, op.tint);
      break;
  }
}

void SceneRenderer::drawObject(const Object& o, const Affine& toPixels) {
  const Affine m = toPixels * o.worldTransform();
  // Skip what lies wholly outside the design area (most of the view strip):
  // a picture that bleeds is drawn beyond it only while it is on it, so that
  // the next view along the strip never reaches into this one's sides.
  const float hw = o.size.x / 2, hh = o.size.y / 2;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vec2 p : {Vec2{-hw, -hh}, Vec2{hw, -hh}, Vec2{hw, hh}, Vec2{-hw, hh}}) {
    const Vec2 q = m.apply(p);
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  if (x1 <= design_.x0 || y1 <= design_.y0 || x0 >= design_.x1 || y0 >= design_.y1) return;
  if (o.image) {
    clip_ = o.image->bleeds() ? screen_ : design_;
    drawImage(o, m);
    clip_ = design_;
  }
  if (o.label && o.label->enabled && !o.label->text.empty()) drawLabel(o, m);
}

void SceneRenderer::quad(const Affine& m, float cx, float cy, float w, float h, Cached* tex, Color c) {
  // Corners top-left, top-right, bottom-right, bottom-left (local y is up).
  const Vec2 p[4] = {m.apply({cx - w / 2, cy + h / 2}), m.apply({cx + w / 2, cy + h / 2}),
                     m.apply({cx + w / 2, cy - h / 2}), m.apply({cx - w / 2, cy - h / 2})};
  Op op;
  op.tint = {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
  if (op.tint.a == 0) return;
  op.clip = clip_;
  if (tex) {
    op.id = tex->id;
    op.bitmap = &tex->bitmap;
    op.source = tex;
  }
  // Unrotated art whose raster matches its pixel size goes on whole pixels,
  // one source pixel per pixel (no resampling blur).
  if (std::abs(m.b) < 1e-4f && std::abs(m.c) < 1e-4f) {
    const float left = std::round(std::min(p[0].x, p[1].x)), top = std::round(std::min(p[0].y, p[3].y));
    float right = std::round(std::max(p[0].x, p[1].x)), bottom = std::round(std::max(p[0].y, p[3].y));
    if (tex) {
      const int tw = tex->bitmap.width, th = tex->bitmap.height;
      if (std::abs((right - left) - tw) <= 1 && std::abs((bottom - top) - th) <= 1) {
        right = left + tw;
        bottom = top + th;
      }
    }
    op.rect = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
    if (op.rect.empty()) return;
    op.kind = tex ? Op::Blit : Op::Fill;
    op.flipX = p[0].x > p[1].x;
    op.flipY = p[0].y > p[3].y;
    ops_.push_back(op);
    return;
  }
  // Any other parallelogram: pixels are mapped back to the unit square
  // spanned from the top-left corner by the top and left edges.
  const float ux = p[1].x - p[0].x, uy = p[1].y - p[0].y, vx = p[3].x - p[0].x, vy = p[3].y - p[0].y;
  const float det = ux * vy - uy * vx;
  if (std::abs(det) < 1e-6f) return;
  op.kind = Op::Warp;
  op.inverse[0] = vy / det, op.inverse[1] = -uy / det;
  op.inverse[2] = -vx / det, op.inverse[3] = ux / det;
  op.inverse[4] = -(op.inverse[0] * p[0].x + op.inverse[2] * p[0].y);
  op.inverse[5] = -(op.inverse[1] * p[0].x + op.inverse[3] * p[0].y);
  float x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
  for (const Vec2& q : p)
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  op.rect = {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), static_cast<int>(std::ceil(x1)),
             static_cast<int>(std::ceil(y1))};
  ops_.push_back(op);
}

template <class Make>
SceneRenderer::Cached* SceneRenderer::raster(const std::string& key, const std::string& diskKey, int w, int h,
                                             Make&& make) {
  auto k = std::make_tuple(key, w, h);
  auto it = rasters_.find(k);
  if (it == rasters_.end()) {
    Cached c;
    c.id = nextId_++;
    if (disk_ && !diskKey.empty()) {
      // Read (or made) when first drawn.
      c.bitmap.width = w;
      c.bitmap.height = h;
      c.diskKey = diskKey;
      c.make = std::forward<Make>(make);
    } else {
      c.bitmap = make();
      ++rasterized_;
    }
    it = rasters_.emplace(k, std::move(c)).first;
  }
  it->second.lastUsed = drawCount_;
  return it->second.bitmap.width > 0 ? &it->second : nullptr;
}

void SceneRenderer::drawImage(const Object& o, const Affine& m) {
  const Image& img = *o.image;
  if (img.svg.empty() && img.shape == Shape::None) return;
  const float sx = length(m.a, m.b), sy = length(m.c, m.d);
  const int w = std::min(kMaxRaster, static_cast<int>(std::lround(o.size.x * sx)));
  const int h = std::min(kMaxRaster, static_cast<int>(std::lround(o.size.y * sy)));
  if (w <= 0 || h <= 0) return;

  // The rectangle the picture covers: the object's, and its reach beyond.
  const float left = img.bleed[0], top = img.bleed[1], right = img.bleed[2], bottom = img.bleed[3];
  const float cx = (right - left) / 2, cy = (top - bottom) / 2;
  const float fw = o.size.x + left + right, fh = o.size.y + top + bottom;

  if (!img.svg.empty()) {
    Svg& svg = svgFile(o, img.svg);
    if (svg.key.empty()) return;
    // Kept with the raster, to be made again later: nothing by reference but
    // the file's entry, which lives as long as the renderer.
    auto parsed = [this, &svg]() -> const SvgImage* {
      if (!svg.parsed) {
        svg.parsed = true;
        std::string err;
        svg.image = SvgImage::parse(svg.bytes, svg.path, err);
        std::string().swap(svg.bytes);
        if (!svg.image) warnOnce(svg.user + ": " + err);
      }
      return svg.image.get();
    };
    if (img.bleeds() && std::abs(m.b) < 1e-4f && std::abs(m.c) < 1e-4f && m.a > 0 && m.d < 0) {
      // Upright and bleeding: only the part on the screen is rasterized, a
      // picture wider than the design area by far costing no more than the
      // screen.
      const IRect whole{static_cast<int>(std::lround(m.apply({cx - fw / 2, 0}).x)),
                        static_cast<int>(std::lround(m.apply({0, cy + fh / 2}).y)),
                        static_cast<int>(std::lround(m.apply({cx + fw / 2, 0}).x)),
                        static_cast<int>(std::lround(m.apply({0, cy - fh / 2}).y))};
      const IRect part = whole & screen_;
      if (part.empty()) return;
      const int W = whole.x1 - whole.x0, H = whole.y1 - whole.y0, px = part.x0 - whole.x0, py = part.y0 - whole.y0;
      const int pw = std::min(kMaxRaster, part.x1 - part.x0), ph = std::min(kMaxRaster, part.y1 - part.y0);
      const std::string where =
          "#" + std::to_string(W) + "x" + std::to_string(H) + "+" + std::to_string(px) + "+" + std::to_string(py);
      auto make = [parsed, W, H, px, py, pw, ph]() -> Bitmap {
        const SvgImage* image = parsed();
        return image ? image->rasterizePart(W, H, px, py, pw, ph, Alpha::Premultiplied) : Bitmap{};
      };
      if (Cached* c = raster("svg:" + img.svg + where, RasterCache::keyOf(svg.key + where), pw, ph, make)) {
        Op op;
        op.kind = Op::Blit;
        op.tint = {channel(img.tint.r), channel(img.tint.g), channel(img.tint.b), channel(img.tint.a)};
        if (op.tint.a == 0) return;
        op.id = c->id;
        op.bitmap = &c->bitmap;
        op.source = c;
        op.rect = {part.x0, part.y0, part.x0 + pw, part.y0 + ph};
        op.clip = clip_;
        ops_.push_back(op);
      }
      return;
    }
    const int bw = std::min(kMaxRaster, static_cast<int>(std::lround(fw * sx)));
    const int bh = std::min(kMaxRaster, static_cast<int>(std::lround(fh * sy)));
    auto make = [parsed, bw, bh]() -> Bitmap {
      const SvgImage* image = parsed();
      return image ? image->rasterize(bw, bh, Alpha::Premultiplied) : Bitmap{};
    };
    if (Cached* c = raster("svg:" + img.svg, svg.key, bw, bh, make)) quad(m, cx, cy, fw, fh, c, img.tint);
    return;
  }
  if (img.bleeds() && img.shape == Shape::Rect) {
    quad(m, cx, cy, fw, fh, nullptr, img.tint);
    return;
  }
  if (img.shape == Shape::Rect) {
    quad(m, 0, 0, o.size.x, o.size.y, nullptr, img.tint);
    return;
  }
  const float radiusPx = img.cornerRadius * std::min(sx, sy);
  const std::string key = img.shape == Shape::Ellipse ? "ellipse" : "round:" + std::to_string(std::lround(radiusPx));
  if (Cached* c = raster(key, RasterCache::keyOf("shape:" + key), w, h,
                         [shape = img.shape, w, h, radiusPx] { return rasterizeShape(shape, w, h, radiusPx); }))
    quad(m, 0, 0, o.size.x, o.size.y, c, img.tint);
}

SceneRenderer::Svg& SceneRenderer::svgFile(const Object& o, const std::string& file) {
  auto it = svgs_.find(file);
  if (it != svgs_.end()) return it->second;
  Svg& svg = svgs_[file];
  svg.path = assetRoot_ + "/" + file;
  svg.user = o.name();
  std::ifstream in(svg.path, std::ios::binary);
  svg.bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (in.bad() || !in.is_open() || svg.bytes.empty())
    warnOnce(o.name() + ": " + svg.path + ": cannot read the vector image");
  else
    svg.key = RasterCache::keyOf(svg.bytes);
  return svg;
}

const std::vector<std::string>& SceneRenderer::layout(const Label& label, float boxWidth) {
  return layouts_.lines(label, boxWidth);
}

SceneRenderer::Cached* SceneRenderer::text(const std::string& line, int px) {
  auto k = std::make_pair(line, px);
  auto it = texts_.find(k);
  if (it == texts_.end()) {
    Cached c;
    c.id = nextId_++;
    if (TTF_Font* f = fonts_.face(px)) {
      // White glyphs, tinted when drawn, so one picture serves every colour.
      if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255})) {
        if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)) {
          c.bitmap.width = argb->w;
          c.bitmap.height = argb->h;
          c.bitmap.argb.resize(static_cast<size_t>(argb->w) * argb->h);
          for (int y = 0; y < argb->h; ++y)
            std::memcpy(&c.bitmap.argb[static_cast<size_t>(y) * argb->w],
                        static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch, argb->w * 4);
          premultiply(c.bitmap.argb.data(), c.bitmap.argb.size());
          SDL_FreeSurface(argb);
        }
        SDL_FreeSurface(s);
      }
    } else {
      warnOnce(fonts_.error());
    }
    it = texts_.emplace(k, std::move(c)).first;
  }
  it->second.lastUsed = drawCount_;
  return it->second.bitmap.width > 0 ? &it->second : nullptr;
}

void SceneRenderer::drawLabel(const Object& o, const Affine& m) {
  const Label& l = *o.label;
  const auto& lines = layout(l, o.size.x);
  if (lines.empty()) return;
  const int px = text::glyphPixels(l, m);
  if (px == 0) return;
  const float sy = length(m.c, m.d);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    Cached* c = text(lines[i], px);
    if (!c) continue;
    const float w = c->bitmap.width / sy, h = c->bitmap.height / sy;
    const Vec2 at = text::lineCentre(l, o.size.x, i, lines.size(), w);
    quad(m, at.x, at.y, w, h, c, l.color);
  }
}

void SceneRenderer::evict() {
  auto stale = [this](const auto& entry) { return drawCount_ - entry.second.lastUsed > kKeepDraws; };
  std::erase_if(rasters_, stale);
  std::erase_if(movedAt_, [this](const auto& m) { return drawCount_ - m.second > kSettleDraws; });
  std::erase_if(texts_, stale);
}

}  // namespace eng::desktop
