#pragma once
// ICU's line rules for "ja@lb=strict", the reference that the game's own
// Japanese line breaking is checked against in the tests.

#include <string>
#include <vector>

#include "text/LineBreak.h"

namespace eng::desktop {

// Where ICU lets a line end, as byte offsets into `utf8`.
std::vector<text::BreakAt> icuStrictBreaks(const std::string& utf8);

}  // namespace eng::desktop
