#pragma once
// Line breaking for Japanese labels, with no library behind it so that every
// backend breaks alike: where a line may end by the strict Japanese rules (no
// small kana, long-vowel mark or closing punctuation at the start of a line,
// no opening bracket at its end, ASCII words and numbers kept whole), which
// of those places also end a phrase (BudouX's Japanese model), and the filling
// of lines up to a width phrase by phrase. Positions are byte offsets in UTF-8.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace eng::text {

// Width of a UTF-8 run in the caller's units (design units for labels).
using MeasureFn = std::function<float(const std::string& utf8)>;

// A place where a line may end: before the byte at `pos`. `hard` after a
// newline. `insidePhrase` where the rules allow a break but a phrase goes
// on: used only to split a phrase wider than the line. The end of the text
// is always the last one.
struct BreakAt {
  size_t pos = 0;
  bool hard = false;
  bool insidePhrase = false;
  bool operator==(const BreakAt&) const = default;
};

// Every place the strict rules allow, each taken as a phrase's end.
std::vector<BreakAt> strictJapaneseBreaks(const std::string& utf8);

// The same places, with those inside a phrase marked: a place after a space,
// a newline or the text's end, or where the model sees a phrase boundary,
// ends a phrase.
std::vector<BreakAt> japaneseBreaks(const std::string& utf8);

// Splits `utf8` at `breaks` into lines no wider than `width`: whole phrases
// as long as they fit, a phrase wider than the line at its own inner breaks,
// and a run with no break that is still too wide between characters. A hard
// break always ends a line. Where a paragraph's last line would hold a single
// character, the last phrase of the line before it moves down with it if the
// two fit. `width` <= 0 means no wrapping. Spaces at the end of a line are
// dropped.
std::vector<std::string> fillLines(const std::string& utf8, const std::vector<BreakAt>& breaks, float width,
                                   const MeasureFn& measure);

inline std::vector<std::string> breakLines(const std::string& utf8, float width, const MeasureFn& measure) {
  return fillLines(utf8, japaneseBreaks(utf8), width, measure);
}

}  // namespace eng::text
