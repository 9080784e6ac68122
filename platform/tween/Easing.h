#pragma once
// Easing curves: plain functions of a normalised time t in [0, 1].

#include <cmath>

namespace eng::ease {

// Quadratic family. OutQuad is the tweening facility's default.
inline float inQuad(float t) { return t * t; }
inline float outQuad(float t) { return 1 - (1 - t) * (1 - t); }

// Quartic family.
inline float inOutQuart(float t) { return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2; }

// Circular family.
inline float outCirc(float t) { return std::sqrt(1 - (t - 1) * (t - 1)); }

inline float linear(float t) { return t; }

}  // namespace eng::ease

namespace eng {
enum class Ease { OutQuad, OutCirc, InOutQuart, Linear };
inline float applyEase(Ease e, float t) {
  switch (e) {
    case Ease::OutCirc:
      return ease::outCirc(t);
    case Ease::InOutQuart:
      return ease::inOutQuart(t);
    case Ease::Linear:
      return ease::linear(t);
    case Ease::OutQuad:
      break;
  }
  return ease::outQuad(t);
}
}  // namespace eng
