#pragma once
// Tweens of an object's local position or scale. A tween takes its start value
// when it begins; a sequence runs its tweens one after another, handing the
// time one did not use to the next. Tweens are never stopped once started, and
// tweens on the same object run side by side (the last one stepped wins).

#include <list>
#include <vector>

#include "core/Math.h"
#include "tween/Easing.h"

namespace eng {

class Object;

struct TweenSpec {
  enum class Property { Position, Scale };
  Object* target = nullptr;
  Property property = Property::Position;
  Vec3 to;
  double duration = 0;
  Ease ease = Ease::OutQuad;
};

class Tweener {
 public:
  // A single tween; a duration of 0 sets the value at once.
  void to(const TweenSpec& spec) { sequence({spec}); }
  // Tweens run one after the other; the first one begins at once.
  void sequence(std::vector<TweenSpec> steps);

  // Advances every running tween by dt seconds.
  void step(double dt);
  bool idle() const { return running_.empty(); }
  size_t running() const { return running_.size(); }

 private:
  struct Running {
    std::vector<TweenSpec> steps;
    size_t index = 0;
    double elapsed = 0;  // within the current step
    Vec3 from;
  };
  // Starts steps from `r.index` on; instant steps apply at once. Returns false
  // when the sequence has finished.
  static bool begin(Running& r);
  std::list<Running> running_;
};

Vec3& tweenedValue(TweenSpec& s);

}  // namespace eng
