#include "browser/CanvasRenderer.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "text/LineBreak.h"

// The page side lives in browser.js (Module.vk); these are its entry points.
// A quad is one picture placed by a matrix from its own pixels (w×h, y down)
// to canvas pixels.
// clang-format off
EM_JS(void, vk_js_begin_frame, (int w, int h, int clipX, int clipY, int clipW, int clipH),
      { Module.vk.beginFrame(w, h, clipX, clipY, clipW, clipH); });
EM_JS(void, vk_js_end_frame, (), { Module.vk.endFrame(); });
EM_JS(void, vk_js_quad,
      (int kind, const char* src, double w, double h, double param, double r, double g, double b, double a, double ma,
       double mb, double mc, double md, double me, double mf),
      { Module.vk.quad(kind, src ? UTF8ToString(src) : "", w, h, param, r, g, b, a, ma, mb, mc, md, me, mf); });
EM_JS(void, vk_js_clip_to_design, (int on), { Module.vk.clipToDesign(on); });
EM_JS(void, vk_js_picture_part,
      (const char* src, double fullW, double fullH, double px, double py, double pw, double ph, double r, double g,
       double b, double a, double x, double y),
      { Module.vk.picturePart(UTF8ToString(src), fullW, fullH, px, py, pw, ph, r, g, b, a, x, y); });
EM_JS(double, vk_js_text_width, (const char* text, int px), { return Module.vk.textWidth(UTF8ToString(text), px); });
EM_JS(double, vk_js_text_height, (int px), { return Module.vk.textHeight(px); });
// clang-format on

namespace eng::browser {

namespace {

// What a quad shows; browser.js draws each kind.
enum QuadKind { kRect = 0, kSvg = 1, kEllipse = 2, kRoundRect = 3, kText = 4 };

// Raster sizes are capped so that a huge scale cannot exhaust memory.
constexpr int kMaxRaster = 4096;

float length(float x, float y) { return std::sqrt(x * x + y * y); }

// Whether the object's rectangle, drawn through m, touches 0..w × 0..h.
bool overlaps(const Affine& m, const Object& o, float w, float h) {
  const float hw = o.size.x / 2, hh = o.size.y / 2;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vec2 p : {Vec2{-hw, -hh}, Vec2{hw, -hh}, Vec2{hw, hh}, Vec2{-hw, hh}}) {
    const Vec2 q = m.apply(p);
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  return !(x1 < 0 || y1 < 0 || x0 > w || y0 > h);
}

// Places the local rectangle centred at (cx, cy), size w×h, drawn through m,
// as a picture of rw×rh pixels: unrotated pictures go on whole pixels (one
// pixel of the picture per canvas pixel when the sizes match, no blur), as
// on the desktop; turned ones follow their corners.
void quad(int kind, const char* src, const Affine& m, float cx, float cy, float w, float h, float rw, float rh,
          float param, Color c) {
  if (c.a <= 0 || rw <= 0 || rh <= 0) return;
  const Vec2 p0 = m.apply({cx - w / 2, cy + h / 2}), p1 = m.apply({cx + w / 2, cy + h / 2}),
             p3 = m.apply({cx - w / 2, cy - h / 2});
  if (std::abs(m.b) < 1e-4f && std::abs(m.c) < 1e-4f) {
    const float left = std::round(std::min(p0.x, p1.x)), top = std::round(std::min(p0.y, p3.y));
    float right = std::round(std::max(p0.x, p1.x)), bottom = std::round(std::max(p0.y, p3.y));
    if (kind != kRect && std::abs((right - left) - rw) <= 1 && std::abs((bottom - top) - rh) <= 1) {
      right = left + rw;
      bottom = top + rh;
    }
    const float dw = right - left, dh = bottom - top;
    if (dw <= 0 || dh <= 0) return;
    const bool flipX = p0.x > p1.x, flipY = p0.y > p3.y;
    const float sx = (flipX ? -dw : dw) / rw, sy = (flipY ? -dh : dh) / rh;
    vk_js_quad(kind, src, rw, rh, param, c.r, c.g, c.b, c.a, sx, 0, 0, sy, flipX ? right : left, flipY ? bottom : top);
    return;
  }
  vk_js_quad(kind, src, rw, rh, param, c.r, c.g, c.b, c.a, (p1.x - p0.x) / rw, (p1.y - p0.y) / rw, (p3.x - p0.x) / rh,
             (p3.y - p0.y) / rh, p0.x, p0.y);
}

}  // namespace

std::vector<std::string> CanvasRenderer::pictures(const Scene& scene, bool onScreen) {
  std::set<std::string> files;
  // In design units: what a frame of any size would show.
  const Affine toScreen = Letterbox::fit(static_cast<int>(scene.designWidth), static_cast<int>(scene.designHeight),
                                         scene.designWidth, scene.designHeight)
                              .pixelsFromWorld();
  scene.forEach([&](Object& o) {
    if (!o.image || o.image->svg.empty()) return;
    if (onScreen && !(o.visible() && overlaps(toScreen * o.worldTransform(), o, scene.designWidth, scene.designHeight)))
      return;
    files.insert(o.image->svg);
  });
  return {files.begin(), files.end()};
}

void CanvasRenderer::draw(const Scene& scene, const Viewport& v) {
  outW_ = static_cast<float>(v.width);
  outH_ = static_cast<float>(v.height);
  const int areaW = std::max(1, v.width - v.insetLeft - v.insetRight);
  const int areaH = std::max(1, v.height - v.insetTop - v.insetBottom);
  letterbox_ = Letterbox::fit(areaW, areaH, scene.designWidth, scene.designHeight);
  letterbox_.offsetX += v.insetLeft;
  letterbox_.offsetY += v.insetTop;
  // Only pictures marked to bleed are drawn outside the design area; where
  // none reaches stays black.
  vk_js_begin_frame(v.width, v.height, static_cast<int>(letterbox_.offsetX), static_cast<int>(letterbox_.offsetY),
                    static_cast<int>(std::lround(scene.designWidth * letterbox_.scale)),
                    static_cast<int>(std::lround(scene.designHeight * letterbox_.scale)));
  designX0_ = letterbox_.offsetX;
  designY0_ = letterbox_.offsetY;
  designX1_ = designX0_ + std::round(scene.designWidth * letterbox_.scale);
  designY1_ = designY0_ + std::round(scene.designHeight * letterbox_.scale);
  clipped_ = true;
  const Affine toPixels = letterbox_.pixelsFromWorld();
  for (const Object* o : scene.treeOrder())
    if (o->visible() && (o->image || o->label)) drawObject(*o, toPixels);
  vk_js_end_frame();
}

void CanvasRenderer::clipToDesign(bool on) {
  if (on == clipped_) return;
  clipped_ = on;
  vk_js_clip_to_design(on ? 1 : 0);
}

void CanvasRenderer::drawObject(const Object& o, const Affine& toPixels) {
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
  if (x1 <= designX0_ || y1 <= designY0_ || x0 >= designX1_ || y0 >= designY1_) return;
  if (o.image) {
    clipToDesign(!o.image->bleeds());
    drawImage(o, m);
  }
  if (o.label && o.label->enabled && !o.label->text.empty()) {
    clipToDesign(true);
    drawLabel(o, m);
  }
}

void CanvasRenderer::drawImage(const Object& o, const Affine& m) {
  const Image& img = *o.image;
  if (img.svg.empty() && img.shape == Shape::None) return;
  const float sx = length(m.a, m.b), sy = length(m.c, m.d);
  // The rectangle the picture covers: the object's, and its reach beyond.
  const float left = img.bleed[0], top = img.bleed[1], right = img.bleed[2], bottom = img.bleed[3];
  const float cx = (right - left) / 2, cy = (top - bottom) / 2;
  const float fw = o.size.x + left + right, fh = o.size.y + top + bottom;
  const float w = std::min<float>(kMaxRaster, std::round(fw * sx));
  const float h = std::min<float>(kMaxRaster, std::round(fh * sy));
  if (w <= 0 || h <= 0) return;
  if (!img.svg.empty() && img.bleeds() && std::abs(m.b) < 1e-4f && std::abs(m.c) < 1e-4f && m.a > 0 && m.d < 0) {
    // Upright and bleeding: only the part on the canvas is rasterised, a
    // picture wider than the design area by far costing no more than the
    // canvas.
    const float wx0 = std::round(m.apply({cx - fw / 2, 0}).x), wy0 = std::round(m.apply({0, cy + fh / 2}).y);
    const float wx1 = std::round(m.apply({cx + fw / 2, 0}).x), wy1 = std::round(m.apply({0, cy - fh / 2}).y);
    const float px0 = std::max(wx0, 0.0f), py0 = std::max(wy0, 0.0f);
    const float pw = std::min({wx1, outW_, px0 + kMaxRaster}) - px0,
                ph = std::min({wy1, outH_, py0 + kMaxRaster}) - py0;
    if (pw <= 0 || ph <= 0 || img.tint.a <= 0) return;
    vk_js_picture_part(img.svg.c_str(), wx1 - wx0, wy1 - wy0, px0 - wx0, py0 - wy0, pw, ph, img.tint.r, img.tint.g,
                       img.tint.b, img.tint.a, px0, py0);
  } else if (!img.svg.empty()) {
    quad(kSvg, img.svg.c_str(), m, cx, cy, fw, fh, w, h, 0, img.tint);
  } else if (img.shape == Shape::Rect) {
    quad(kRect, nullptr, m, cx, cy, fw, fh, 1, 1, 0, img.tint);
  } else if (img.shape == Shape::Ellipse) {
    quad(kEllipse, nullptr, m, cx, cy, fw, fh, w, h, 0, img.tint);
  } else {
    const float radiusPx = std::round(img.cornerRadius * std::min(sx, sy));
    quad(kRoundRect, nullptr, m, cx, cy, fw, fh, w, h, radiusPx, img.tint);
  }
}

CanvasRenderer::CanvasRenderer()
    : layouts_(&text::breakLines,
               [](const std::string& s, int px) { return static_cast<float>(vk_js_text_width(s.c_str(), px)); }) {}

const std::vector<std::string>& CanvasRenderer::layout(const Label& label, float boxWidth) {
  return layouts_.lines(label, boxWidth);
}

void CanvasRenderer::drawLabel(const Object& o, const Affine& m) {
  const Label& l = *o.label;
  const auto& lines = layout(l, o.size.x);
  if (lines.empty()) return;
  const int px = text::glyphPixels(l, m);
  if (px == 0) return;
  const float sy = length(m.c, m.d);
  const float hPx = static_cast<float>(vk_js_text_height(px));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const float wPx = std::ceil(static_cast<float>(vk_js_text_width(lines[i].c_str(), px)));
    const float w = wPx / sy, h = hPx / sy;
    const Vec2 at = text::lineCentre(l, o.size.x, i, lines.size(), w);
    quad(kText, lines[i].c_str(), m, at.x, at.y, w, h, wPx, hPx, px, l.color);
  }
}

}  // namespace eng::browser
