#pragma once
// Japanese phrase boundaries from BudouX's Japanese model (the model's data is
// vendored in platform/text/budoux/): each place between two characters gets
// the sum of the weights of the features the model knows around it (single
// characters, pairs and triples at fixed offsets), and is a boundary where
// that sum is above half the sum of all weights.

#include <cstddef>
#include <string_view>
#include <vector>

namespace eng::text {

// Byte offsets, ascending, where a phrase of `utf8` ends and the next begins;
// neither 0 nor the end of the text is listed. The whole run is treated as
// one sentence: callers split it at newlines first.
std::vector<size_t> phraseBoundaries(std::string_view utf8);

}  // namespace eng::text
