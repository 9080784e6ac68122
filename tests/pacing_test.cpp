// How a front-end's loop moves the clock at each wake-up: the rules both the
// desktop window and the browser page follow.

#include <gtest/gtest.h>

#include "FramePacing.h"
#include "engine/Engine.h"
#include "engine/HeadlessServices.h"

namespace vk {
namespace {

constexpr double kFrame = 1.0 / 60;

struct Pacing : ::testing::Test {
  eng::HeadlessServices headless;
  eng::Store store{headless.memory};
  eng::Engine engine{headless.with(store)};

  void moveSomething() {
    eng::Object& o = engine.scene().create("mover", nullptr);
    engine.tweens().to({&o, eng::TweenSpec::Property::Position, {10, 0, 0}, 1.0});
  }
};

TEST_F(Pacing, AStillSceneWithNothingDueSleepsUntilInput) {
  EXPECT_LT(untilDue(engine), 0);
  EXPECT_FALSE(planFrame(engine, 5.0, false, kFrame).run);
  const FrameStep tap = planFrame(engine, 5.0, true, kFrame);
  EXPECT_TRUE(tap.run);
  // The sleep passes before the tap (clamped), the tap's frame is one frame.
  EXPECT_DOUBLE_EQ(tap.before, kMaxStep - kFrame);
  EXPECT_DOUBLE_EQ(tap.dt, kFrame);
}

TEST_F(Pacing, ALongSleepCatchesUpToTheDueCallButNoFurther) {
  engine.scheduler().delay(2.0, [] {});
  EXPECT_DOUBLE_EQ(untilDue(engine), 2.0);
  EXPECT_FALSE(planFrame(engine, 1.5, false, kFrame).run);
  const FrameStep due = planFrame(engine, 30.0, false, kFrame);
  ASSERT_TRUE(due.run);
  EXPECT_EQ(due.before, 0);
  EXPECT_NEAR(due.dt, 2.001, 1e-9);
  engine.frame(due.dt);
  EXPECT_TRUE(engine.scheduler().idle());
}

TEST_F(Pacing, WhileSomethingMovesEveryWakeUpRunsAndStepsAreClamped) {
  moveSomething();
  const FrameStep s = planFrame(engine, 0.5, false, kFrame);
  EXPECT_TRUE(s.run);
  EXPECT_DOUBLE_EQ(s.dt, kMaxStep);
  EXPECT_DOUBLE_EQ(planFrame(engine, kFrame / 2, false, kFrame).dt, kFrame / 2);
  EXPECT_EQ(planFrame(engine, -1, false, kFrame).dt, 0);  // a clock that went back
}

}  // namespace
}  // namespace vk
