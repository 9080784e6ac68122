#pragma once
// Line breaking for Japanese labels: ICU's line rules for "ja@lb=strict" (no
// 。、ー or small kana at the start of a line, numbers kept whole), lines
// filled greedily up to a width. Pure: the caller supplies the measure.

#include <functional>
#include <string>
#include <vector>

namespace eng::desktop {

// Width of a UTF-8 run in the caller's units (design units for labels).
using MeasureFn = std::function<float(const std::string& utf8)>;

// Splits `utf8` into lines no wider than `width`. A newline always breaks. A
// run that cannot be broken and is wider than `width` alone is split between
// characters as a last resort. `width` <= 0 means no wrapping. Spaces at the
// end of a line are dropped.
std::vector<std::string> breakLines(const std::string& utf8, float width, const MeasureFn& measure);

}  // namespace eng::desktop
