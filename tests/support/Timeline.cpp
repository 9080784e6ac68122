/*
 * Walks the engine clock through the steps and looks at the scene on both sides of each one. With
 * t0 = 10, a step at 1.0 is looked at at 10.95 and 11.02.
 */
#include "Timeline.h"

namespace vk::test {

void expectTimeline(GameHarness& g, double t0, const std::vector<Step>& steps, const std::string& soundsOf) {
  for (const Step& s : steps) {
    SCOPED_TRACE("the step at " + std::to_string(s.at) + " s");
    if (s.at > 0) {
      g.until(t0 + s.at - kBefore);
      for (auto& o : s.shows) EXPECT_FALSE(g.visible(o)) << o << " too early";
      for (auto& o : s.hides) EXPECT_TRUE(g.visible(o)) << o << " too early";
      // Reading uses the sounds up, so a stray one between two steps fails here and not in the
      // next list.
      EXPECT_TRUE(g.heard(soundsOf).empty()) << "a sound too early";
      g.until(t0 + s.at + kAfter);
    }
    for (auto& o : s.shows) EXPECT_TRUE(g.visible(o)) << o;
    for (auto& o : s.keeps) EXPECT_TRUE(g.visible(o)) << o;
    for (auto& o : s.hides) EXPECT_FALSE(g.visible(o)) << o;
    std::vector<std::string> heard;
    for (const Sound& p : g.played(soundsOf)) {
      heard.push_back(p.text);
      // One frame of slack, plus a little for rounding.
      EXPECT_NEAR(p.t - t0, s.at, g.frameTime() + 1e-6) << p.text;
    }
    EXPECT_EQ(heard, s.sounds);
  }
}

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace vk::test
