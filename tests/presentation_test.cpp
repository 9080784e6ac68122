// Press feedback, the tap pulse and the fade-in of images.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Common/Registry.h"
#include "GameHarness.h"
#include "engine/Engine.h"
#include "engine/HeadlessServices.h"
#include "engine/Loader.h"

namespace fs = std::filesystem;
using vk::test::GameHarness;
using vk::test::json;

namespace {

float alphaOf(GameHarness& g, const std::string& name) { return g.object(name)["tint"][3].get<float>(); }

TEST(FadeIn, TheTitleSubtitleWaitsThenFadesAtItsSpeedAndStops) {
  GameHarness g;
  // The delay and the speed as the scene gives them, from alpha 0.
  const json fields = vk::test::authoredFields("TitleSubtitle", "FadeScript");
  ASSERT_TRUE(fields.contains("fadeStart") && fields.contains("fadeSpeed")) << fields;
  const double start = fields["fadeStart"].get<double>(), speed = fields["fadeSpeed"].get<double>();
  ASSERT_GT(start, 0.2);
  ASSERT_GT(speed, 0);
  ASSERT_FLOAT_EQ(alphaOf(g, "TitleSubtitle"), 0);
  g.until(start - 0.1);
  EXPECT_FLOAT_EQ(alphaOf(g, "TitleSubtitle"), 0);
  g.until(start + 0.1);
  EXPECT_GT(alphaOf(g, "TitleSubtitle"), 0);
  // Opaque a frame before 1 / speed seconds of fading, not yet a frame before.
  g.until(start + 1 / speed - 2 * g.frameTime());
  EXPECT_LT(alphaOf(g, "TitleSubtitle"), 1.0f);
  g.until(start + 1 / speed + 2 * g.frameTime());
  const float done = alphaOf(g, "TitleSubtitle");
  EXPECT_GE(done, 1.0f);
  EXPECT_LT(done, 1.0f + speed * g.frameTime() + 1e-5f);  // no clamp, at most one step past 1
  g.run("wait 1");
  EXPECT_FLOAT_EQ(alphaOf(g, "TitleSubtitle"), done);
}

// The component on its own, with the settings a scene may give it.
struct FadeCase {
  const char* fields;
  float startAlpha;
  int frames;
  float expected;
};

class FadeSettings : public ::testing::TestWithParam<FadeCase> {};

TEST_P(FadeSettings, FollowTheDelaySwitchAndSpeed) {
  const FadeCase& c = GetParam();
  const fs::path dir = fs::temp_directory_path() / ("vornick-fade-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "Scene");
  fs::create_directories(dir / "Audio");
  std::ofstream(dir / "Audio" / "c.json") << R"({"clips": {}})";
  std::ofstream(dir / "Scene" / "scene.json") << R"({"clips": ["Audio/c.json"], "files": ["f.json"]})";
  std::ofstream(dir / "Scene" / "f.json")
      << R"({"objects": [{"name": "img", "image": {"tint": [1, 1, 1, )" << c.startAlpha
      << R"(]}, "components": [{"type": "FadeScript", "fields": )" << c.fields << "}]}]}";
  eng::ComponentRegistry registry;
  game::registerGame(registry);
  eng::HeadlessServices headless;
  eng::Store store(headless.memory);
  eng::Engine engine(headless.with(store));
  eng::loadScene(engine, registry, {(dir / "Scene" / "scene.json").string(), dir.string()});
  engine.start();
  for (int i = 0; i < c.frames; ++i) engine.frame(0.1);
  EXPECT_NEAR(engine.scene().get("img")->image->tint.a, c.expected, 1e-5) << c.fields;
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Fade, FadeSettings,
                         ::testing::Values(
                             // fadeStart 0: the first frame already fades.
                             FadeCase{R"({"fadeStart": 0, "fadeSpeed": 2})", 0, 1, 0.2f},
                             // The default second of delay, then 1 alpha a second.
                             FadeCase{"{}", 0, 10, 0}, FadeCase{"{}", 0, 11, 0.1f},
                             // Switched off: never written, though the delay counts down.
                             FadeCase{R"({"fadeStart": 0, "fadeIn": false})", 0.3f, 20, 0.3f},
                             // Already opaque (or more): left alone.
                             FadeCase{R"({"fadeStart": 0})", 1.0f, 5, 1.0f},
                             FadeCase{R"({"fadeStart": 0})", 1.5f, 5, 1.5f}));

TEST(PressFeedback, ControlImagesGrowWhileHeldAndComeBackOnRelease) {
  GameHarness g;
  g.newGame();
  const json big = json::parse("[1.2, 1.2, 0.0]"), normal = json::parse("[1.0, 1.0, 0.0]");
  const char* images[] = {"RightArrowImg", "LeftArrowImg", "BackArrowImg", "LeftHomeButton", "RightHintButton"};
  // Each control through a real press and release; `then` undoes what its
  // tap opened so the next control is reachable.
  struct Control {
    const char* button;
    const char* image;
    const char* before;
    const char* then;
  };
  const Control controls[] = {{"ArrowRight", "RightArrowImg", "", ""},
                              {"ArrowLeft", "LeftArrowImg", "", ""},
                              {"ArrowBack", "BackArrowImg", "tap Room1_Panel_0_hint1_Button", ""},
                              {"Button_home", "LeftHomeButton", "", "tap Home_NO"},
                              {"Button_hint", "RightHintButton", "", "tap Hint_NO"}};
  for (const Control& c : controls) {
    SCOPED_TRACE(c.button);
    if (*c.before) g.run(c.before);
    g.run(std::string("press ") + c.button);
    EXPECT_EQ(g.object(c.image)["scale"], big);
    // The other images keep their size (the scene's has z 1).
    for (const char* img : images) EXPECT_TRUE(img == c.image || g.object(img)["scale"][0] == 1.0) << img;
    g.run(std::string("release ") + c.button);
    EXPECT_EQ(g.object(c.image)["scale"], normal);
    if (*c.then) g.run(c.then);
  }
  // A release without a press sets the normal size; a press alone leaves it big.
  g.run("call ControlsFeedback.OnClickBackBig_Out");
  EXPECT_EQ(g.object("BackArrowImg")["scale"], normal);
  g.run("call ControlsFeedback.OnClickBackBig");
  g.run("wait 1");
  EXPECT_EQ(g.object("BackArrowImg")["scale"], big);
}

TEST(TapPulse, TwoQuickTapsOverlapAndEndAtNormalSize) {
  GameHarness g;
  g.newGame();
  g.run("tap ArrowRight");
  g.run("wait 0.05");
  const float mid = g.object("ArrowRight")["scale"][0].get<float>();
  EXPECT_GT(mid, 1.0f);
  EXPECT_LT(mid, 1.2f);
  g.run("tap ArrowRight");
  g.run("wait 0.1");
  EXPECT_GT(g.object("ArrowRight")["scale"][0].get<float>(), 1.0f);
  g.run("wait 0.2");
  EXPECT_EQ(g.object("ArrowRight")["scale"], json::parse("[1.0, 1.0, 0.0]"));
}

}  // namespace
