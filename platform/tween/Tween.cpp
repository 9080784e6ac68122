#include "tween/Tween.h"

#include "scene/Object.h"

namespace eng {

Vec3& tweenedValue(TweenSpec& s) {
  return s.property == TweenSpec::Property::Position ? s.target->position : s.target->scale;
}

bool Tweener::begin(Running& r) {
  while (r.index < r.steps.size()) {
    TweenSpec& s = r.steps[r.index];
    if (s.duration > 0) {
      r.from = tweenedValue(s);
      return true;
    }
    // A duration of 0 is a jump, not a division by zero.
    tweenedValue(s) = s.to;
    ++r.index;
    r.elapsed = 0;
  }
  return false;
}

void Tweener::sequence(std::vector<TweenSpec> steps) {
  Running r;
  r.steps = std::move(steps);
  if (begin(r)) running_.push_back(std::move(r));
}

void Tweener::step(double dt) {
  for (auto it = running_.begin(); it != running_.end();) {
    Running& r = *it;
    double left = dt;
    bool alive = true;
    while (alive) {
      TweenSpec& s = r.steps[r.index];
      const double need = s.duration - r.elapsed;
      if (left < need) {
        r.elapsed += left;
        const float k = applyEase(s.ease, static_cast<float>(r.elapsed / s.duration));
        tweenedValue(s) = r.from + (s.to - r.from) * k;
        break;
      }
      // This step ends within the frame; the rest of the time goes on.
      tweenedValue(s) = s.to;
      left -= need;
      ++r.index;
      r.elapsed = 0;
      alive = begin(r);
    }
    it = alive ? std::next(it) : running_.erase(it);
  }
}

}  // namespace eng
