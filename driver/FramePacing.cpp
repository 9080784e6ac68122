/*
 * Works out how far a front-end's loop moves the clock on waking and how long it may sleep, both
 * from the scheduler's next due time.
 */
#include "FramePacing.h"

#include <algorithm>

namespace vk {

FrameStep planFrame(const eng::Engine& e, double elapsed, bool input, double frameTime) {
  const bool moving = e.animating();
  const double due = e.scheduler().nextDue();
  FrameStep s;
  s.dt = std::max(0.0, elapsed);
  s.run = moving || input || (due >= 0 && e.time() + s.dt >= due);
  const double limit = moving || due < 0 ? kMaxStep : std::max(kMaxStep, due - e.time() + 0.001);
  s.dt = std::min(s.dt, limit);
  if (input && s.dt > frameTime) {
    // After 5 idle seconds at 60 fps, about 0.083 passes before the input and 0.017 after.
    s.before = s.dt - frameTime;
    s.dt = frameTime;
  }
  return s;
}

double untilDue(const eng::Engine& e) {
  const double due = e.scheduler().nextDue();
  return due < 0 ? -1 : std::max(0.0, due - e.time());
}

}  // namespace vk
