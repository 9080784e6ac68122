#pragma once
// Line breaking for Japanese labels, with no library behind it so that every
// backend can use it: where a line may end by the strict Japanese rules (no
// small kana, long-vowel mark or closing punctuation at the start of a line,
// no opening bracket at its end, ASCII words and numbers kept whole), and the
// greedy filling of lines up to a width. Positions are byte offsets in UTF-8.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace eng::text {

// Width of a UTF-8 run in the caller's units (design units for labels).
using MeasureFn = std::function<float(const std::string& utf8)>;

// A place where a line may end: before the byte at `pos`. `hard` after a
// newline. The end of the text is always the last one.
struct BreakAt {
  size_t pos = 0;
  bool hard = false;
  bool operator==(const BreakAt&) const = default;
};

std::vector<BreakAt> strictJapaneseBreaks(const std::string& utf8);

// Splits `utf8` at `breaks` into lines no wider than `width`, greedily. A
// hard break always ends a line. A run with no break that is wider than
// `width` alone is split between characters as a last resort. `width` <= 0
// means no wrapping. Spaces at the end of a line are dropped.
std::vector<std::string> fillLines(const std::string& utf8, const std::vector<BreakAt>& breaks, float width,
                                   const MeasureFn& measure);

inline std::vector<std::string> breakLines(const std::string& utf8, float width, const MeasureFn& measure) {
  return fillLines(utf8, strictJapaneseBreaks(utf8), width, measure);
}

}  // namespace eng::text
