#pragma once
// A chain of delayed calls checked on the clock, step by step from the tap
// that started it: a little before each step's time nothing of the step has
// happened yet, a little after it all of it has.

#include <string>
#include <vector>

#include "GameHarness.h"

namespace vk::test {

struct Step {
  double at;  // seconds after the start
  std::vector<std::string> shows, hides;
  // The sounds the step plays, in order, as GameHarness::heard gives them;
  // each must come within a frame of the step's time.
  std::vector<std::string> sounds;
  std::vector<std::string> keeps = {};  // still visible at this step
};

// How far before and after a step's time it is looked at: less than the
// shortest gap between two steps, more than a frame.
inline constexpr double kBefore = 0.05, kAfter = 0.02;

// Runs the clock through `steps` from `t0` (the engine time of the start) and
// checks each. A step at 0 is only looked at after. Only the sounds of
// `soundsOf` count when it is given.
void expectTimeline(GameHarness& g, double t0, const std::vector<Step>& steps, const std::string& soundsOf = {});

// The lists joined, for steps that show a group beside their own objects.
std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b);

}  // namespace vk::test
