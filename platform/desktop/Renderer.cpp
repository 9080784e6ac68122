#include "desktop/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "desktop/LineBreak.h"

namespace eng::desktop {

namespace {

// Raster sizes are capped so that a huge scale cannot exhaust memory.
constexpr int kMaxRaster = 4096;
// Cached textures unused for this many draws are released (old window sizes,
// the sizes passed through during a scale tween).
constexpr uint64_t kKeepDraws = 30;

uint8_t channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

float length(float x, float y) { return std::sqrt(x * x + y * y); }

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::string assetRoot, FontCache& fonts)
    : renderer_(renderer),
      assetRoot_(std::move(assetRoot)),
      fonts_(fonts),
      layouts_(&breakLines, [this](const std::string& s, int px) { return static_cast<float>(fonts_.width(s, px)); }) {}

SceneRenderer::~SceneRenderer() {
  for (auto& [k, c] : rasters_) SDL_DestroyTexture(c.texture);
  for (auto& [k, c] : texts_) SDL_DestroyTexture(c.texture);
}

void SceneRenderer::warnOnce(const std::string& m) {
  if (std::find(warned_.begin(), warned_.end(), m) != warned_.end()) return;
  warned_.push_back(m);
  warnings_.push_back(m);
}

void SceneRenderer::draw(const Scene& scene) {
  ++drawCount_;
  SDL_GetRendererOutputSize(renderer_, &outW_, &outH_);
  letterbox_ = Letterbox::fit(outW_, outH_, scene.designWidth, scene.designHeight);

  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  // Nothing is drawn outside the design area: the bars stay black.
  const SDL_Rect area{static_cast<int>(letterbox_.offsetX), static_cast<int>(letterbox_.offsetY),
                      static_cast<int>(std::lround(scene.designWidth * letterbox_.scale)),
                      static_cast<int>(std::lround(scene.designHeight * letterbox_.scale))};
  SDL_RenderSetClipRect(renderer_, &area);

  const Affine toPixels = letterbox_.pixelsFromWorld();
  for (const Object* o : scene.treeOrder())
    if (o->visible() && (o->image || o->label)) drawObject(*o, toPixels);
  evict();
}

void SceneRenderer::drawObject(const Object& o, const Affine& toPixels) {
  const Affine m = toPixels * o.worldTransform();
  // Skip what lies wholly outside the output (most of the view strip).
  const float hw = o.size.x / 2, hh = o.size.y / 2;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vec2 p : {Vec2{-hw, -hh}, Vec2{hw, -hh}, Vec2{hw, hh}, Vec2{-hw, hh}}) {
    const Vec2 q = m.apply(p);
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  if (x1 < 0 || y1 < 0 || x0 > outW_ || y0 > outH_) return;
  if (o.image) drawImage(o, m);
  if (o.label && o.label->enabled && !o.label->text.empty()) drawLabel(o, m);
}

void SceneRenderer::quad(const Affine& m, float cx, float cy, float w, float h, SDL_Texture* tex, Color c, int texW,
                         int texH) {
  // Corners top-left, top-right, bottom-right, bottom-left (local y is up).
  const Vec2 p[4] = {m.apply({cx - w / 2, cy + h / 2}), m.apply({cx + w / 2, cy + h / 2}),
                     m.apply({cx + w / 2, cy - h / 2}), m.apply({cx - w / 2, cy - h / 2})};
  const SDL_Color col{channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
  if (col.a == 0) return;
  // Unrotated art whose raster matches its pixel size goes on whole pixels,
  // one texel per pixel (no resampling blur), and through the renderer's
  // plain copy, much faster than triangles on the software renderer.
  if (std::abs(m.b) < 1e-4f && std::abs(m.c) < 1e-4f) {
    const float left = std::round(std::min(p[0].x, p[1].x)), top = std::round(std::min(p[0].y, p[3].y));
    float right = std::round(std::max(p[0].x, p[1].x)), bottom = std::round(std::max(p[0].y, p[3].y));
    if (tex && texW > 0 && std::abs((right - left) - texW) <= 1 && std::abs((bottom - top) - texH) <= 1) {
      right = left + texW;
      bottom = top + texH;
    }
    const SDL_FRect dst{left, top, right - left, bottom - top};
    if (dst.w <= 0 || dst.h <= 0) return;
    if (!tex) {
      SDL_SetRenderDrawBlendMode(renderer_, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
      SDL_RenderFillRectF(renderer_, &dst);
      return;
    }
    const int flip = (p[0].x > p[1].x ? SDL_FLIP_HORIZONTAL : 0) | (p[0].y > p[3].y ? SDL_FLIP_VERTICAL : 0);
    SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(tex, col.a);
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    return;
  }
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {{p[i].x, p[i].y}, col, {uv[i][0], uv[i][1]}};
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  if (tex) {
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
  }
  SDL_RenderGeometry(renderer_, tex, v, 4, idx, 6);
}

SDL_Texture* SceneRenderer::upload(const Bitmap& b) {
  if (b.width <= 0 || b.height <= 0) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, b.width, b.height);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, b.argb.data(), b.width * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

SceneRenderer::Cached* SceneRenderer::raster(const std::string& key, int w, int h,
                                             const std::function<Bitmap()>& make) {
  auto k = std::make_tuple(key, w, h);
  auto it = rasters_.find(k);
  if (it == rasters_.end()) {
    Cached c;
    c.texture = upload(make());
    c.width = w;
    c.height = h;
    it = rasters_.emplace(k, c).first;
  }
  it->second.lastUsed = drawCount_;
  return it->second.texture ? &it->second : nullptr;
}

void SceneRenderer::drawImage(const Object& o, const Affine& m) {
  const Image& img = *o.image;
  if (img.svg.empty() && img.shape == Shape::None) return;
  const float sx = length(m.a, m.b), sy = length(m.c, m.d);
  const int w = std::min(kMaxRaster, static_cast<int>(std::lround(o.size.x * sx)));
  const int h = std::min(kMaxRaster, static_cast<int>(std::lround(o.size.y * sy)));
  if (w <= 0 || h <= 0) return;

  if (!img.svg.empty()) {
    auto sit = svgs_.find(img.svg);
    if (sit == svgs_.end()) {
      std::string err;
      sit = svgs_.emplace(img.svg, SvgImage::load(assetRoot_ + "/" + img.svg, err)).first;
      if (!sit->second) warnOnce(o.name() + ": " + err);
    }
    if (!sit->second) return;
    const SvgImage* svg = sit->second.get();
    if (Cached* c = raster("svg:" + img.svg, w, h, [&] { return svg->rasterize(w, h); }))
      quad(m, 0, 0, o.size.x, o.size.y, c->texture, img.tint, c->width, c->height);
    return;
  }
  if (img.shape == Shape::Rect) {
    quad(m, 0, 0, o.size.x, o.size.y, nullptr, img.tint, 0, 0);
    return;
  }
  const float radiusPx = img.cornerRadius * std::min(sx, sy);
  const std::string key = img.shape == Shape::Ellipse ? "ellipse" : "round:" + std::to_string(std::lround(radiusPx));
  if (Cached* c = raster(key, w, h, [&] { return rasterizeShape(img.shape, w, h, radiusPx); }))
    quad(m, 0, 0, o.size.x, o.size.y, c->texture, img.tint, c->width, c->height);
}

const std::vector<std::string>& SceneRenderer::layout(const Label& label, float boxWidth) {
  return layouts_.lines(label, boxWidth);
}

SceneRenderer::Cached* SceneRenderer::text(const std::string& line, int px) {
  auto k = std::make_pair(line, px);
  auto it = texts_.find(k);
  if (it == texts_.end()) {
    Cached c;
    if (TTF_Font* f = fonts_.face(px)) {
      // White glyphs, tinted when drawn, so one texture serves every colour.
      if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255})) {
        c.texture = SDL_CreateTextureFromSurface(renderer_, s);
        if (c.texture) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        c.width = s->w;
        c.height = s->h;
        SDL_FreeSurface(s);
      }
    } else {
      warnOnce(fonts_.error());
    }
    it = texts_.emplace(k, c).first;
  }
  it->second.lastUsed = drawCount_;
  return it->second.texture ? &it->second : nullptr;
}

void SceneRenderer::drawLabel(const Object& o, const Affine& m) {
  const Label& l = *o.label;
  const auto& lines = layout(l, o.size.x);
  if (lines.empty()) return;
  // Glyphs are rasterized at the pixel size they cover; the vertical scale
  // sets it, the horizontal one stretches the quad.
  const float sy = length(m.c, m.d);
  if (sy <= 0) return;
  const int px = std::max(1, static_cast<int>(std::lround(l.fontSize * sy)));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    Cached* c = text(lines[i], px);
    if (!c) continue;
    const float w = c->width / sy, h = c->height / sy;
    const Vec2 at = text::lineCentre(l, o.size.x, i, lines.size(), w);
    quad(m, at.x, at.y, w, h, c->texture, l.color, c->width, c->height);
  }
}

void SceneRenderer::evict() {
  auto stale = [this](const auto& entry) {
    if (drawCount_ - entry.second.lastUsed <= kKeepDraws) return false;
    SDL_DestroyTexture(entry.second.texture);
    return true;
  };
  std::erase_if(rasters_, stale);
  std::erase_if(texts_, stale);
}

}  // namespace eng::desktop
