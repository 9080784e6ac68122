/*
 * Breaks label text into cached lines and computes the glyph size and line positions for drawing.
 */
#include "text/LabelLayout.h"

#include <algorithm>
#include <cmath>

namespace eng::text {

const std::vector<std::string>& LabelLayouts::lines(const Label& label, float boxWidth) {
  auto key = std::make_tuple(label.text, label.fontSize, boxWidth);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  // Clearing ends every reference returned earlier, so callers must not hold one across calls.
  if (cache_.size() > 1024) cache_.clear();
  // Text is measured at whole pixels and scaled back: size 40.4 measures at 40, then times 1.01.
  const int px = std::max(1, static_cast<int>(std::lround(label.fontSize)));
  auto lines =
      breaker_(label.text, boxWidth, [&](const std::string& s) { return measure_(s, px) * label.fontSize / px; });
  return cache_.emplace(key, std::move(lines)).first->second;
}

int glyphPixels(const Label& l, const Affine& m) {
  const float sy = std::sqrt(m.c * m.c + m.d * m.d);
  return sy > 0 ? std::max(1, static_cast<int>(std::lround(l.fontSize * sy))) : 0;
}

Vec2 lineCentre(const Label& l, float boxWidth, size_t index, size_t count, float lineWidth) {
  const float lineHeight = l.lineSpacing * l.fontSize;
  float x = 0;
  if (l.align == Align::Left) x = -boxWidth / 2 + lineWidth / 2;
  if (l.align == Align::Right) x = boxWidth / 2 - lineWidth / 2;
  return {x, count * lineHeight / 2 - (index + 0.5f) * lineHeight};
}

}  // namespace eng::text
