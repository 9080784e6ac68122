#pragma once
// Line breaking for Japanese labels on the desktop: ICU's line rules for
// "ja@lb=strict" (no 。、ー or small kana at the start of a line, numbers
// kept whole) give the places a line may end; lines are filled greedily up to
// a width by the engine's shared filler. Pure: the caller supplies the measure.

#include <string>
#include <vector>

#include "text/LineBreak.h"

namespace eng::desktop {

using text::MeasureFn;

// Where ICU lets a line end, as byte offsets into `utf8`.
std::vector<text::BreakAt> icuStrictBreaks(const std::string& utf8);

// Splits `utf8` into lines no wider than `width` (see text::fillLines).
std::vector<std::string> breakLines(const std::string& utf8, float width, const MeasureFn& measure);

}  // namespace eng::desktop
