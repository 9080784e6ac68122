#include "text/Phrases.h"

#include <algorithm>
#include <cstdint>

#include "text/Utf8.h"

namespace eng::text {

namespace {

struct Feature {
  uint64_t key;
  int weight;
};

#include "text/BudouxJa.inc"

// Feature numbers, in the generator's order.
enum : uint64_t { UW1, UW2, UW3, UW4, UW5, UW6, BW1, BW2, BW3, TW1, TW2, TW3, TW4 };

// A code point that no key can hold; it matches nothing.
constexpr char32_t kNone = 0xFFFFF;

uint64_t code(char32_t c) { return c < kNone ? c : kNone; }

int weight(uint64_t feature, char32_t a, char32_t b = 0, char32_t c = 0) {
  const uint64_t key = feature << 60 | code(a) << 40 | code(b) << 20 | code(c);
  const auto* it = std::lower_bound(std::begin(kFeatures), std::end(kFeatures), key,
                                    [](const Feature& f, uint64_t k) { return f.key < k; });
  return it != std::end(kFeatures) && it->key == key ? it->weight : 0;
}

}  // namespace

std::vector<size_t> phraseBoundaries(std::string_view s) {
  std::vector<char32_t> cs;
  std::vector<size_t> at;  // byte offset of each code point
  for (size_t i = 0; i < s.size();) {
    at.push_back(i);
    cs.push_back(decodeNext(s, i));
  }
  std::vector<size_t> out;
  const size_t n = cs.size();
  // Place i lies between characters i - 1 and i; a feature that would reach
  // past either end of the text is left out.
  for (size_t i = 1; i < n; ++i) {
    long long score = 0;
    if (i > 2) score += weight(UW1, cs[i - 3]) + weight(TW1, cs[i - 3], cs[i - 2], cs[i - 1]);
    if (i > 1)
      score += weight(UW2, cs[i - 2]) + weight(BW1, cs[i - 2], cs[i - 1]) + weight(TW2, cs[i - 2], cs[i - 1], cs[i]);
    score += weight(UW3, cs[i - 1]) + weight(UW4, cs[i]) + weight(BW2, cs[i - 1], cs[i]);
    if (i + 1 < n)
      score += weight(UW5, cs[i + 1]) + weight(BW3, cs[i], cs[i + 1]) + weight(TW3, cs[i - 1], cs[i], cs[i + 1]);
    if (i + 2 < n) score += weight(UW6, cs[i + 2]) + weight(TW4, cs[i], cs[i + 1], cs[i + 2]);
    // Above half the total, in integers.
    if (2 * score > kTotalWeight) out.push_back(at[i]);
  }
  return out;
}

}  // namespace eng::text
