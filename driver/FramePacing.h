#pragma once
// How a front-end's loop moves the clock when it wakes up: the same rules on
// every front-end, so that play on the desktop and in a browser steps tweens,
// delayed calls and taps alike.

#include "engine/Engine.h"

namespace vk {

// Longest frame step while something moves: a stalled window or page
// (dragged, in the background, stopped in a debugger) must not make tweens jump.
constexpr double kMaxStep = 0.1;

struct FrameStep {
  bool run = false;   // something moves, input came, or a call is due
  double before = 0;  // time that passes before the input is delivered
  double dt = 0;      // the frame after the input
};

// The step for `elapsed` seconds since the last frame, with input waiting
// (`input`) or not. A long sleep catches up to the next due time but no
// further than kMaxStep past it; time slept before input passes before the
// input, so that a tween the input starts is not stepped by the whole sleep.
FrameStep planFrame(const eng::Engine& engine, double elapsed, bool input, double frameTime);

// Seconds of engine time until the next delayed call or routine step, or -1
// when nothing waits.
double untilDue(const eng::Engine& engine);

}  // namespace vk
