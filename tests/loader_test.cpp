// The scene loader refuses a broken scene with messages that name the file
// and the place in it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "scene/Loader.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

struct Lamp : Component {
  Object* target = nullptr;
  Object* spare = nullptr;
  Label* caption = nullptr;
  SoundSource* click = nullptr;
  int32_t level = 0;
  int32_t count = 0;
  void Toggle() {}
  void Set(int) {}
  static void describe(Describer<Lamp>& d) {
    d.ref("target", &Lamp::target)
        .ref("spare", &Lamp::spare, Need::Optional)
        .label("caption", &Lamp::caption, Need::Optional)
        .sound("click", &Lamp::click, Need::Optional)
        .setting("level", &Lamp::level)
        .state("count", &Lamp::count)
        .handler("Toggle", &Lamp::Toggle)
        .handler("Set", &Lamp::Set);
  }
};

struct LoaderFixture : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("vornick-loader-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  ComponentRegistry registry;
  MemoryBackend backend;
  Store store{backend};
  RecordingAudio audio;
  RecordingLog log;
  RecordingWebOpener web;

  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir / "Scene");
    fs::create_directories(dir / "Audio");
    std::ofstream(dir / "Audio" / "clips.json") << R"({"clips": {"beep": {"segments": []}}})";
    std::ofstream(dir / "Scene" / "scene.json")
        << R"({"design": [900, 1600], "clips": ["Audio/clips.json"], "files": ["a.json"]})";
    registry.add<Lamp>("Lamp");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Loads a scene whose only file holds `objects`; returns the error text.
  std::string load(const std::string& objects, Engine** out = nullptr) {
    std::ofstream(dir / "Scene" / "a.json") << "{\"objects\": " << objects << "}";
    static std::unique_ptr<Engine> keep;
    keep = std::make_unique<Engine>(Services{store, audio, log, web});
    if (out) *out = keep.get();
    try {
      loadScene(*keep, registry, {(dir / "Scene" / "scene.json").string(), {}});
    } catch (const SceneError& e) {
      return e.what();
    }
    return {};
  }
};

TEST_F(LoaderFixture, AValidSceneBuildsTheTreeWithFieldsSoundsAndBindings) {
  Engine* e = nullptr;
  ASSERT_EQ(load(R"([
    {"name": "root", "pos": [1, 2], "sounds": ["beep"], "label": {"text": "やあ"},
     "components": [{"type": "Lamp", "fields": {"target": "kid", "caption": "root", "click": "root#1", "level": 4}}],
     "children": [{"name": "kid", "shown": false, "size": [10, 10],
                   "button": {"tap": [{"call": "root.Set", "arg": 3}, {"show": "kid"}]}}]}
  ])",
                 &e),
            "");
  Object* root = e->scene().get("root");
  Object* kid = e->scene().get("kid");
  ASSERT_TRUE(root && kid);
  EXPECT_EQ(kid->parent(), root);
  EXPECT_EQ(root->position, (Vec3{1, 2, 0}));
  auto* lamp = root->get<Lamp>();
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp->target, kid);
  EXPECT_EQ(lamp->caption, root->label.get());
  EXPECT_EQ(lamp->click, root->sounds[0].get());
  EXPECT_EQ(lamp->level, 4);
  ASSERT_EQ(kid->button->onTap.size(), 2u);
  EXPECT_EQ(kid->button->onTap[0].arg, 3);
  EXPECT_EQ(kid->button->onTap[1].target, kid);
}

TEST_F(LoaderFixture, EveryMistakeIsReportedWithTheFileAndThePlace) {
  struct Case {
    const char* objects;
    const char* expected;
  } cases[] = {
      {R"([{"name": "a"}, {"name": "a"}])", "a.json: objects[1] \"a\": duplicate object name"},
      {R"([{"name": "a", "colour": 1}])", "objects[0] \"a\": unknown key \"colour\""},
      {R"([{"name": "a", "components": [{"type": "Lantern"}]}])", "unknown component type \"Lantern\""},
      {R"([{"name": "a", "components": [{"type": "Lamp", "fields": {"target": "a", "bright": 1}}]}])",
       ".fields.bright: unknown field of Lamp"},
      {R"([{"name": "a", "components": [{"type": "Lamp"}]}])", "field \"target\" of Lamp is not set"},
      {R"([{"name": "a", "components": [{"type": "Lamp", "fields": {"target": "nobody"}}]}])",
       ".fields.target: unknown object \"nobody\""},
      {R"([{"name": "a", "components": [{"type": "Lamp", "fields": {"target": "a", "level": "high"}}]}])",
       ".fields.level: must be a 32-bit integer"},
      {R"([{"name": "a", "components": [{"type": "Lamp", "fields": {"target": "a", "count": 2}}]}])",
       ".fields.count: is set by Lamp itself"},
      {R"([{"name": "a", "components": [{"type": "Lamp", "fields": {"target": "a", "click": "a#2"}}]}])",
       "has only 0 sound sources"},
      {R"([{"name": "a", "sounds": ["boom"]}])", "objects[0] \"a\".sounds[0]: unknown clip \"boom\""},
      {R"([{"name": "a", "size": [1, 1], "button": {"tap": [{"call": "a.Toggle"}]}}])",
       "\"a\" is neither an object with a game component nor a component type"},
      {R"([{"name": "a", "size": [1, 1], "components": [{"type": "Lamp", "fields": {"target": "a"}}],
            "button": {"tap": [{"call": "Lamp.Set"}]}}])",
       ".button.tap[0]: Set takes an integer argument"},
      {R"([{"name": "a", "size": [1, 1], "components": [{"type": "Lamp", "fields": {"target": "a"}}],
            "button": {"tap": [{"call": "Lamp.Glow"}]}}])",
       "Lamp has no handler \"Glow\""},
      {R"([{"name": "a", "button": {"tap": []}}])", "a button needs a \"size\""},
      {R"([{"name": "a", "parent": "later"}, {"name": "later"}])", "is not an object defined before this one"},
      {R"([{"extend": "ghost", "children": []}])", "(extend \"ghost\"): no object of that name"},
      {R"([{"name": "a", "image": {"svg": "../../etc/passwd"}}])", "must be a path inside the assets folder"},
      {R"([{"name": "a", "image": {"svg": "Art/none.svg"}}])", "vector image \"Art/none.svg\" not found"},
      {R"([{"name": "a", "pos": [1, "x"]}])", "\"pos\" must hold numbers"},
      {R"([{"name": "a",}])", "a.json: line 1, column"},
  };
  for (const Case& c : cases) {
    const std::string err = load(c.objects);
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.objects << "\n  gave: " << err;
  }
}

TEST_F(LoaderFixture, AllErrorsOfAFileAreListedAtOnce) {
  const std::string err = load(R"([{"name": "a", "sounds": ["boom"]}, {"name": "b", "shown": 1}])");
  EXPECT_NE(err.find("unknown clip"), std::string::npos);
  EXPECT_NE(err.find("\"shown\" must be true or false"), std::string::npos);
}

}  // namespace
