#pragma once
// Where a label's text goes in its box, the same for every renderer: lines
// broken at the design size (so that they break alike at every output size),
// kept while the text, size and box stay the same; each line centred, or
// pushed to the side its alignment names, lines stacked about the middle.

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/Math.h"
#include "scene/Object.h"
#include "text/LineBreak.h"

namespace eng::text {

class LabelLayouts {
 public:
  // How lines are broken (`breakLines` in both renderers).
  using Breaker = std::vector<std::string> (*)(const std::string& utf8, float width, const MeasureFn& measure);
  // Width in pixels of a line drawn `px` pixels per em.
  using MeasurePx = std::function<float(const std::string& line, int px)>;

  LabelLayouts(Breaker breaker, MeasurePx measure) : breaker_(breaker), measure_(std::move(measure)) {}

  const std::vector<std::string>& lines(const Label& label, float boxWidth);

 private:
  Breaker breaker_;
  MeasurePx measure_;
  std::map<std::tuple<std::string, float, float>, std::vector<std::string>> cache_;
};

// Pixels per em at which a label drawn through `m` (object to output pixels)
// is rasterised: its glyphs at the size they cover, set by the vertical scale
// (the horizontal one stretches the lines); 0 when it is squashed flat.
int glyphPixels(const Label& label, const Affine& m);

// The centre of line `index` of `count`, `lineWidth` wide, in the label's box
// `boxWidth` wide (the object's local units, y up).
Vec2 lineCentre(const Label& label, float boxWidth, size_t index, size_t count, float lineWidth);

}  // namespace eng::text
