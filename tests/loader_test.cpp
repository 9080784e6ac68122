// The scene loader refuses a broken scene with messages that name the file
// and the place in it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <functional>

#include <nlohmann/json.hpp>

#include "Common/Registry.h"
#include "engine/Engine.h"
#include "engine/HeadlessServices.h"
#include "engine/Loader.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// A component with one field or handler of each sort the loader has to fill in or refuse: object
// references, a label, a sound source, a setting, a state value, and handlers with and without an
// argument. The fixture registers it under its own name, so scene text asks for it with "type":
// "Lamp". Its methods do nothing, because the tests look at the bindings the loader made or at the
// error it gave, not at what a lamp does.
struct Lamp : Component {
  // The one field a scene must set: it is declared without Need::Optional, and a Lamp that leaves
  // it out is refused with "field "target" of Lamp is not set".
  Object* target = nullptr;
  Object* spare = nullptr;
  Label* caption = nullptr;
  SoundSource* click = nullptr;
  int32_t level = 0;
  // Declared as state, not as a setting, so a scene that gives it a value is refused with "is set
  // by Lamp itself".
  int32_t count = 0;
  void Toggle() {}
  // Takes an int so that a tap entry has to carry "arg": {"call": "root.Set", "arg": 3} binds,
  // while the same call with no argument is a scene error. Toggle is the handler without one.
  void Set(int) {}
  // The names given here are the keys a scene may use under "fields" and after the dot of a
  // "call". They also appear in the expected messages, so renaming one means changing the scene
  // texts and the expectations with it.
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

// Uses what a game component typically needs of its objects.
struct Torch : Component {
  Object* glass = nullptr;
  Object* sign = nullptr;
  static void describe(Describer<Torch>& d) {
    // Demands two sound sources on the object that carries the Torch. With a single "beep" the
    // scene is refused, and the message gives both numbers, 2 wanted and 1 present.
    d.ownSounds(2);
    // Each needs… call applies to the ref just before it, so glass must have an image and sign a
    // label. Optional only lets a scene leave sign out: once it names an object, that object
    // without a label is an error.
    d.ref("glass", &Torch::glass).needsImage().ref("sign", &Torch::sign, Need::Optional).needsLabel();
  }
};

// Reaches a Lamp through the fixed name of its object, as the view
// controller reaches the locks.
struct Keeper : Component {
  Lamp* lamp = nullptr;
  // The scene sets no field for this pointer. The loader finds the object "lampPost" itself and
  // puts its Lamp component here, or refuses the scene when the object or the component is not
  // there.
  static void describe(Describer<Keeper>& d) { d.lookup<Lamp>("lampPost", "Lamp", &Keeper::lamp); }
};

// Gives each test its own small assets folder on disk, with a manifest, one clip file and one
// scene file that load() rewrites. A test passes scene text to load() or loadText() and compares
// the returned error, where an empty string means the scene loaded.
struct LoaderFixture : ::testing::Test {
  // The process id and the test's name keep tests that run at the same time in separate processes
  // from writing into each other's folder.
  fs::path dir = fs::temp_directory_path() / ("vornick-loader-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  ComponentRegistry registry;
  HeadlessServices headless;
  // Built from headless.memory, so it has to stay declared after headless: members are initialised
  // in the order of their declaration.
  Store store{headless.memory};

  // Clears the folder first, since an interrupted run may have left one under the same name. The
  // manifest then lists a.json as the only scene file, and "beep" is the only clip a test scene
  // can name without an error.
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir / "Scene");
    fs::create_directories(dir / "Audio");
    std::ofstream(dir / "Audio" / "clips.json") << R"({"clips": {"beep": {"segments": []}}})";
    std::ofstream(dir / "Scene" / "scene.json")
        << R"({"design": [900, 1600], "clips": ["Audio/clips.json"], "files": ["a.json"]})";
    registry.add<Lamp>("Lamp");
    registry.add<Torch>("Torch");
    registry.add<Keeper>("Keeper");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Loads a scene whose only file holds `objects`; returns the error text.
  std::string load(const std::string& objects, Engine** out = nullptr) {
    return loadText("{\"objects\": " + objects + "}", out);
  }
  // Takes the whole text of a.json, for tests that need control over the outer object or over
  // exact columns. Only SceneError becomes a returned string; an exception of another type leaves
  // the function and fails the test.
  std::string loadText(const std::string& text, Engine** out = nullptr) {
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before loadScene reads it.
    std::ofstream(dir / "Scene" / "a.json") << text;
    // Static so that the engine outlives the call and the pointer handed out through `out` can be
    // used by the test. The next load replaces it, so objects taken from an earlier load must not
    // be used after that.
    static std::unique_ptr<Engine> keep;
    keep = std::make_unique<Engine>(headless.with(store));
    if (out) *out = keep.get();
    try {
      loadScene(*keep, registry, {(dir / "Scene" / "scene.json").string(), {}});
    } catch (const SceneError& e) {
      return e.what();
    }
    return {};
  }
};

// The Lamp on "root" refers to "kid", which is written further down as its child, so the loader
// must connect references after the objects exist and not while it reads the entry.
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
  // Two numbers in "pos" are enough; z is then 0.
  EXPECT_EQ(root->position, (Vec3{1, 2, 0}));
  auto* lamp = root->get<Lamp>();
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp->target, kid);
  EXPECT_EQ(lamp->caption, root->label.get());
  // Sound sources are counted from 1 in scene text: "root#1" is sounds[0]. The mistake table below
  // asks for "a#2" on an object without sounds and gets "has only 0 sound sources".
  EXPECT_EQ(lamp->click, root->sounds[0].get());
  EXPECT_EQ(lamp->level, 4);
  // The actions keep the order they are written in: first the call with its argument 3, then the
  // show of "kid".
  ASSERT_EQ(kid->button->onTap.size(), 2u);
  EXPECT_EQ(kid->button->onTap[0].arg, 3);
  EXPECT_EQ(kid->button->onTap[1].target, kid);
}

// A small picture takes taps in its touch area, larger than itself; a
// picture's bleed reaches past its rectangle and takes no taps.
TEST_F(LoaderFixture, ATouchAreaTakesTapsBeyondItsPictureAndABleedTakesNone) {
  Engine* e = nullptr;
  ASSERT_EQ(load(R"([
    {"name": "wall", "size": [100, 100], "image": {"bleed": [1000, 0, 1000, 0]}, "blocksTaps": true},
    {"name": "screw", "size": [10, 10], "touchSize": [40, 40], "button": {"tap": [{"hide": "screw"}]}}
  ])",
                 &e),
            "");
  const Object* wall = e->scene().get("wall");
  const Object* screw = e->scene().get("screw");
  EXPECT_FLOAT_EQ(wall->image->bleed[0], 1000);
  EXPECT_TRUE(wall->image->bleeds());
  // Screen points (y down) from the centre of the 900×1600 screen.
  EXPECT_EQ(e->hitTest({450 + 19, 800 - 19}), screw);
  // The touch area of 40 reaches 20 units from the centre, so 19 hits the screw and 21 falls
  // through to the wall. The wall of 100 reaches 50, so the point 60 away hits nothing, although
  // the wall's bleed of 1000 is drawn there.
  EXPECT_EQ(e->hitTest({450 + 21, 800}), wall);
  EXPECT_EQ(e->hitTest({450 + 60, 800}), nullptr);
  // 18 units off in both directions is outside the picture, which reaches only 5, but inside the
  // touch area. The button must therefore run its hide action.
  e->tap({450 - 18, 800 + 18});
  EXPECT_FALSE(screw->shown());
}

// A copy follows the own flag of the picture it copies, wherever that one
// sits (here under a hidden parent, as a close-up's picture is while the room
// view is on screen), and may name an object of a later entry.
TEST_F(LoaderFixture, ACopyShowsOrHidesWithTheOwnFlagOfAnotherObject) {
  Engine* e = nullptr;
  ASSERT_EQ(load(R"([
    {"name": "view", "children": [{"name": "copy", "showsWith": "picture", "children": [{"name": "inCopy"}]},
                                  {"name": "cue", "hidesWith": "picture"}]},
    {"name": "closeUp", "shown": false, "children": [{"name": "picture", "shown": false}]}
  ])",
                 &e),
            "");
  Object* picture = e->scene().get("picture");
  auto visible = [&](const char* n) { return e->scene().get(n)->visible(); };
  // "picture" starts with its own flag off, so the showsWith copy and its child are hidden and the
  // hidesWith cue is on screen.
  EXPECT_FALSE(visible("copy"));
  EXPECT_FALSE(visible("inCopy"));
  EXPECT_TRUE(visible("cue"));
  // Only the picture's own flag changes here. Its parent "closeUp" stays hidden, so the picture
  // itself is still not visible, yet the copy appears and the cue goes: the link reads the flag,
  // not the visibility.
  picture->show();
  EXPECT_FALSE(visible("picture"));
  EXPECT_TRUE(visible("copy"));
  EXPECT_TRUE(visible("inCopy"));
  EXPECT_FALSE(visible("cue"));
  // The copy's own flag and its parents still count.
  e->scene().get("view")->hide();
  EXPECT_FALSE(visible("copy"));
  // findVisible follows the same rule for a descendant: "inCopy" is not returned once "view", two
  // levels above it, is hidden.
  EXPECT_EQ(e->scene().findVisible("inCopy"), nullptr);
}

// A copy takes its original's rotation and tint once a frame has run, also
// when the copy comes first in the files.
TEST_F(LoaderFixture, ACopyTakesTheRotationAndTintOfItsOriginalAfterEachFrame) {
  Engine* e = nullptr;
  ASSERT_EQ(load(R"([
    {"name": "copy", "copyOf": "dial", "image": {"shape": "ellipse"}},
    {"name": "dial", "rot": 30, "image": {"tint": [1, 0, 0, 1]}}
  ])",
                 &e),
            "");
  // The copy has the dial's rotation of 30 and its red tint right after start, before the test
  // runs a frame. The later change to -45 and green is looked for only after frame().
  e->start();
  Object* copy = e->scene().get("copy");
  Object* dial = e->scene().get("dial");
  EXPECT_EQ(copy->rotation.z, 30);
  EXPECT_EQ(copy->image->tint.r, 1);
  EXPECT_EQ(copy->image->tint.g, 0);
  dial->rotation.z = -45;
  dial->image->tint = {0, 1, 0, 1};
  e->frame(0.1);
  EXPECT_EQ(copy->rotation.z, -45);
  EXPECT_EQ(copy->image->tint.g, 1);
  // Only rotation and tint are taken over. The copy keeps the ellipse from its own entry, though
  // the dial names no shape.
  EXPECT_EQ(copy->image->shape, Shape::Ellipse);
}

// Each row is a scene with a mistake and a piece of the message it must give. The piece is
// searched for anywhere in the error, so a row beginning with "." checks just the end of the
// place, and one beginning with "a.json:" checks the file name and the full place.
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
      {R"([{"name": "a", "showsWith": "nobody"}])", "objects[0] \"a\": \"showsWith\" names no object: \"nobody\""},
      {R"([{"name": "a", "hidesWith": 3}])", "objects[0] \"a\": \"hidesWith\" names no object: 3"},
      {R"([{"name": "a", "copyOf": "b"}])", "objects[0] \"a\": \"copyOf\" names no object: \"b\""},
      {R"([{"name": "a",}])", "a.json: line 1, column"},
      {R"([{"name": "a", "image": {"bleed": [10, 0, 10]}}])",
       "objects[0] \"a\".image: \"bleed\" must be [left, top, right, bottom]: four numbers of 0 or more"},
      {R"([{"name": "a", "image": {"bleed": [10, -1, 10, 0]}}])", "\"bleed\" must be [left, top, right, bottom]"},
      {R"([{"name": "a", "size": [50, 50], "touchSize": [60, 40]}])",
       "objects[0] \"a\": \"touchSize\" must be at least the object's \"size\" in both directions"},
      {R"([{"name": "a", "touchSize": [60]}])", "objects[0] \"a\": \"touchSize\" must be an array of 2 numbers"},
  };
  for (const Case& c : cases) {
    const std::string err = load(c.objects);
    // A scene that loads gives an empty error, in which the expected piece cannot be found, so a
    // mistake the loader lets through fails here as well.
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.objects << "\n  gave: " << err;
  }
}

TEST_F(LoaderFixture, WhatAComponentUsesOfItsObjectsMustBeThere) {
  // "lit" has all that a Torch may ask of another object. It comes first in each scene, which is
  // why the Torch's own object "t" is objects[1] in the expected places.
  const std::string ok = R"({"name": "lit", "image": {}, "label": {}, "sounds": ["beep", "beep"]})";
  // Shows first that the complete scene loads. The cases below each take one part away, so their
  // errors can only come from that part.
  EXPECT_EQ(load("[" + ok + R"(, {"name": "t", "sounds": ["beep", "beep"],
      "components": [{"type": "Torch", "fields": {"glass": "lit", "sign": "lit"}}]}])"),
            "");
  struct Case {
    std::string torch, expected;
  } cases[] = {
      {R"({"name": "t", "sounds": ["beep", "beep"], "components": [{"type": "Torch", "fields": {"glass": "t"}}]})",
       "a.json: objects[1] \"t\".components[0] Torch.fields.glass: object \"t\" has no image"},
      {R"({"name": "t", "sounds": ["beep", "beep"],
           "components": [{"type": "Torch", "fields": {"glass": "lit", "sign": "t"}}]})",
       ".fields.sign: object \"t\" has no label"},
      {R"({"name": "t", "sounds": ["beep"], "components": [{"type": "Torch", "fields": {"glass": "lit"}}]})",
       "objects[1] \"t\".components[0] Torch: Torch plays 2 sound sources of its own object, and \"t\" has 1"},
  };
  for (const Case& c : cases) {
    const std::string err = load("[" + ok + ", " + c.torch + "]");
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.torch << "\n  gave: " << err;
  }
}

// Inputs at or past the limits: 100 levels of JSON, 32 levels of objects, and numbers too large
// for their type. 1e400 already overflows while the text is parsed, so the message has a line and
// column; 1e300 parses and is then refused by "pos".
TEST_F(LoaderFixture, HostileFilesAreSceneErrorsWithAPlace) {
  // Column 1425 follows from this text. The opening takes 13 characters and 2 levels, and each
  // object adds 2 levels, so 49 objects reach level 100. Ten of them are 28 characters long and 39
  // are 29, which ends at column 1424; the next brace opens level 101.
  std::string deepChildren = R"({"objects": [)";
  for (int i = 0; i < 10000; ++i) deepChildren += R"({"name": "n)" + std::to_string(i) + R"(", "children": [)";
  for (int i = 0; i < 10000; ++i) deepChildren += "]}";
  deepChildren += "]}";
  // Nested through "parent" instead of "children", so the JSON stays shallow and only the limit on
  // objects applies. n0 is level 1 and n31 level 32, which makes n32, at objects[32], the first
  // one refused.
  std::string parentChain = R"({"objects": [{"name": "n0"})";
  for (int i = 1; i < 100; ++i)
    parentChain += R"(, {"name": "n)" + std::to_string(i) + R"(", "parent": "n)" + std::to_string(i - 1) + "\"}";
  parentChain += "]}";
  struct Case {
    std::string text, expected;
  } cases[] = {
      {R"({"objects": [{"name": "a", "image": {"svg": ")" + std::string(5000, 'x') + R"("}}]})",
       "a.json: objects[0] \"a\".image: vector image \"xxx"},
      {R"({"objects": [{"name": "a", "image": {"svg": "/etc/passwd"}}]})", "must be a path inside the assets folder"},
      {R"({"objects": [{"name": "a", "image": {"svg": "Scene"}}]})", "vector image \"Scene\" not found"},
      {"{\"objects\": [{\"name\": \"a\",\n \"pos\": [1e400, 0]}]}", "a.json: line 2, column 10: number overflow"},
      {R"({"objects": [{"name": "a", "pos": [1e300, 0]}]})", "\"pos\" must hold numbers"},
      {deepChildren, "a.json: line 1, column 1425: nested deeper than 100 levels"},
      // Too deep is told before a syntax error, even one that comes first.
      {R"({"objects": [}, "x": )" + std::string(150, '['), "a.json: line 1, column 121: nested deeper than 100 levels"},
      {parentChain, "a.json: objects[32] \"n32\": objects nested deeper than 32 levels"},
  };
  for (const Case& c : cases) {
    const std::string err = loadText(c.text);
    // The texts can run to hundreds of thousands of characters, so a failure prints only the start
    // of the text and of the error.
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.text.substr(0, 100) << "\n  gave: " << err.substr(0, 300);
  }
}

TEST_F(LoaderFixture, ManifestPathsStayInsideTheAssetsFolder) {
  // A real scene file with valid contents, reached by both the absolute and the "../" path. The
  // refusal must come from the form of the path and not from a file that cannot be found or
  // parsed.
  std::ofstream(dir / "outside.json") << R"({"objects": []})";
  // A folder with a scene file's name: its path is acceptable, so the loader gets as far as
  // opening it and must report that it cannot be read.
  fs::create_directories(dir / "Scene" / "folder.json");
  const std::string abs = (dir / "outside.json").string();
  struct Case {
    std::string files, expected;
  } cases[] = {
      {"[\"" + abs + "\"]", "scene.json: files[0]: scene files must be relative paths inside the assets folder"},
      {R"(["a.json", "../outside.json"])", "scene.json: files[1]: scene files must be relative paths"},
      {R"(["folder.json"])", "folder.json: cannot be read"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "Scene" / "scene.json")
        << R"({"design": [900, 1600], "clips": ["Audio/clips.json"], "files": )" << c.files << "}";
    // An empty object list keeps a.json free of mistakes, so the error can only come from the
    // manifest written just above.
    const std::string err = load("[]");
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.files << "\n  gave: " << err;
  }
  std::ofstream(dir / "Scene" / "scene.json")
      << R"({"design": [900, 1600], "clips": ["/etc/clips.json"], "files": ["a.json"]})";
  EXPECT_NE(load("[]").find("scene.json: clips: clip files must be relative paths"), std::string::npos);
}

// The authored scene with one part taken away: the loader names the file and
// the place instead of the game crashing when the part is used.
TEST(AuthoredScene, APartAComponentUsesCannotBeLeftOut) {
  const fs::path assets(VORNICK_ASSET_DIR);
  const fs::path dir = fs::temp_directory_path() / ("vornick-parts-" + std::to_string(::getpid()));
  ComponentRegistry registry;
  // Registers the game's real components, since the authored scene uses those and not the small
  // ones of the fixture.
  game::registerGame(registry);
  struct Case {
    const char* object;
    const char* part;
    const char* expected;
  } cases[] = {
      {"BlackImage", "image", "PanelChanger.fields.BlackImage: object \"BlackImage\" has no image"},
      {"TitleImage", "image", "TitleImage: object \"TitleImage\" has no image"},
      {"Room2_Panel0_box_ramp", "image", "CircleBox.fields.Room2_Panel0_box_ramp: object"},
      {"targetPuzzleBox1_1", "image", "wallbox_man.fields.targetPuzzleBox1_1: object"},
      {"ViewStrip", "sounds", "strip.json: objects[0] \"ViewStrip\".components[0] PanelChanger: PanelChanger plays 7"},
      {"ItemBox", "sounds", "ItemBox plays 11 sound sources of its own object"},
      {"CircleBoxMan", "sounds", "CircleBox plays 3 sound sources"},
      // What starting over resets: refused at load, not when Start is tapped.
      {"KeyHoleMan", "components", "PanelChanger needs the KeyHole component of \"KeyHoleMan\""},
      {"Item_Battery", "components", "PanelChanger needs the item component of \"Item_Battery\""},
  };
  for (const Case& c : cases) {
    // Starts each case from a fresh copy of the authored scene, because strip() changes the files
    // on disk and the part removed for one case would still be gone in the next.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(assets / "Scene", dir / "Scene", fs::copy_options::recursive);
    bool found = false;
    // Walks the whole JSON tree and removes the part from the object's own entry and from entries
    // that extend it. A part may be added in an extension in another file, and leaving it there
    // could still satisfy the component.
    std::function<void(nlohmann::json&)> strip = [&](nlohmann::json& j) {
      // erase comes before `|| found` on purpose: the other way round, the first hit would
      // short-circuit the rest and leave the part in later entries. `found` stays true once
      // anything was removed.
      if (j.is_object() && (j.value("name", "") == c.object || j.value("extend", "") == c.object))
        found = j.erase(c.part) == 1 || found;
      if (j.is_structured())
        for (auto& v : j) strip(v);
    };
    for (auto& f : fs::directory_iterator(dir / "Scene")) {
      // The reading stream is a temporary that closes with this statement, before the same path is
      // opened for writing below.
      nlohmann::json j = nlohmann::json::parse(std::ifstream(f.path()));
      strip(j);
      std::ofstream(f.path()) << j.dump(1);
    }
    // Stops when the scene no longer has the object or the part, so that a renamed object is
    // reported as such and not as a wrong loader message.
    ASSERT_TRUE(found) << c.object;
    HeadlessServices headless;
    Store store(headless.memory);
    Engine engine(headless.with(store));
    std::string err;
    try {
      // The manifest comes from the stripped copy but the assets folder is the authored one,
      // because only the Scene folder was copied.
      loadScene(engine, registry, {(dir / "Scene" / "scene.json").string(), assets.string()});
    } catch (const SceneError& e) {
      err = e.what();
    }
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.object << "\n  gave: " << err;
  }
  fs::remove_all(dir);
}

// A component found by its object's name is found at load, shown or not;
// a missing one is a scene error there, not a failure when it is first used.
TEST_F(LoaderFixture, AComponentReachedByNameIsFoundAtLoadOrTheSceneIsRefused) {
  // The keeper is listed before the lamp post, so the lookup succeeds only if it is done once all
  // entries have been built.
  const std::string keeper = R"({"name": "keeper", "components": [{"type": "Keeper"}]})";
  const std::string lamp = R"("components": [{"type": "Lamp", "fields": {"target": "lampPost"}}])";
  Engine* e = nullptr;
  ASSERT_EQ(load("[" + keeper + R"(, {"name": "lampPost", "shown": false, )" + lamp + "}]", &e), "");
  EXPECT_EQ(e->scene().get("keeper")->get<Keeper>()->lamp, e->scene().get("lampPost")->get<Lamp>());

  // Two ways to fail, with different messages: no object has the name (it is spelled "lampPst"),
  // or the object is there but carries a Torch instead of a Lamp.
  struct Case {
    std::string other;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"name": "lampPst", )" + lamp + "}",
       "a.json: objects[0] \"keeper\".components[0] Keeper: Keeper needs the object \"lampPost\" with its Lamp "
       "component, and the scene has no object of that name"},
      {R"({"name": "lampPost", "components": [{"type": "Torch", "fields": {"glass": "lampPost"}}]})",
       "a.json: objects[0] \"keeper\".components[0] Keeper: Keeper needs the Lamp component of \"lampPost\", and "
       "that object has none"},
  };
  for (const Case& c : cases) {
    const std::string err = load("[" + keeper + ", " + c.other + "]");
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
  }
}

// The mistakes are in two entries and of two kinds, an unknown clip and a wrong value type. Both
// must be in the text of one load, so the loader may not stop at the first.
TEST_F(LoaderFixture, AllErrorsOfAFileAreListedAtOnce) {
  const std::string err = load(R"([{"name": "a", "sounds": ["boom"]}, {"name": "b", "shown": 1}])");
  EXPECT_NE(err.find("unknown clip"), std::string::npos);
  EXPECT_NE(err.find("\"shown\" must be true or false"), std::string::npos);
}

TEST_F(LoaderFixture, APlaceIsANonEmptyName) {
  for (const char* bad : {R"([{"name": "a", "place": 3}])", R"([{"name": "a", "place": ""}])"})
    EXPECT_NE(load(bad).find("\"place\" must be a short name"), std::string::npos) << bad;
  // A name outside ASCII is accepted.
  EXPECT_EQ(load(R"([{"name": "a", "place": "部屋"}])"), "");
}

}  // namespace

namespace {

// A place names the entry through its parents and the extension it belongs
// to; a duplicate names where the first one was defined.
TEST_F(LoaderFixture, APlaceNamesTheEntryThroughItsParents) {
  struct Case {
    const char* objects;
    const char* expected;
  } cases[] = {
      {R"([{"name": "a", "children": [{"name": "b"}, {"name": "c", "shown": 1}]}])",
       "a.json: objects[0] \"a\".children[1] \"c\": \"shown\" must be true or false"},
      {R"([{"name": "a", "children": [{"note": "x"}]}])", "a.json: objects[0] \"a\".children[0]: an object needs"},
      {R"([{"name": "a"}, {"extend": "a", "children": [{"name": "b", "children": [{"name": "c", "pos": 1}]}]}])",
       "a.json: objects[1] (extend \"a\").children[0] \"b\".children[0] \"c\": \"pos\" must be an array of 2 or 3"},
      {R"([{"name": "a", "children": [{"name": "b"}]}, {"name": "b"}])",
       "a.json: objects[1] \"b\": duplicate object name (first defined at "},
      {R"([{"name": "a", "children": [{"name": "b", "image": {"radius": "x"}, "label": {"align": 1}}]}])",
       "a.json: objects[0] \"a\".children[0] \"b\".image: \"radius\" must be a number"},
      {R"([{"name": "a", "children": [{"name": "b", "label": {"align": 1}}]}])",
       "a.json: objects[0] \"a\".children[0] \"b\".label: \"align\" must be"},
      {R"([{"name": "a", "size": [1, 1], "button": {"tap": [{"show": "a"}], "release": [{"show": "nobody"}]}}])",
       "a.json: objects[0] \"a\".button.release[0]: unknown object \"nobody\""},
      {R"([{"name": "a"}, {"extend": "a", "pos": [1, 1]}])",
       "a.json: objects[1] (extend \"a\"): unknown key \"pos\" (an extension may add"},
      {R"([{"name": "a"}, {"extend": "a", "sounds": ["beep", 2]}])",
       "a.json: objects[1] (extend \"a\").sounds[1]: a sound source is given by its clip's name"},
  };
  for (const Case& c : cases) {
    const std::string err = load(c.objects);
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.objects << "\n  gave: " << err;
  }
  // The row's expected text ends at "first defined at " because the rest holds the path of the
  // temporary folder, known only at run time. The same scene is loaded again to check that part.
  // The index 3 means the duplicate-name row, so a row inserted above it must move the index too.
  EXPECT_NE(load(cases[3].objects).find((dir / "Scene" / "a.json").string() + ": objects[0] \"a\".children[0])"),
            std::string::npos);
}

// A picture is a regular file, or a link to one, each time it is drawn.
TEST_F(LoaderFixture, APictureIsARegularFileEachTimeItIsDrawn) {
  fs::create_directories(dir / "Art" / "sub");
  // A folder whose name ends like a picture's, so a check of the name or of mere existence would
  // not be enough.
  fs::create_directories(dir / "Art" / "folder.svg");
  std::ofstream(dir / "Art" / "a.svg") << "<svg/>";
  std::ofstream(dir / "Art" / "sub" / "b.svg") << "<svg/>";
  // A link's relative target is resolved from the folder the link is in, so this one leads to
  // Art/a.svg and the next one leads nowhere.
  fs::create_symlink("a.svg", dir / "Art" / "link.svg");
  fs::create_symlink("gone.svg", dir / "Art" / "broken.svg");
  // Builds an object list with one picture per object, named o0, o1 and so on, so a test can tell
  // from the error which use of a picture was refused.
  const auto drawn = [](std::initializer_list<const char*> svgs) {
    std::string objects;
    int n = 0;
    for (const char* svg : svgs)
      objects += std::string(objects.empty() ? "" : ", ") + R"({"name": "o)" + std::to_string(n++) +
                 R"(", "image": {"svg": ")" + svg + "\"}}";
    return "[" + objects + "]";
  };
  for (const auto* found : {"Art/a.svg", "Art/sub/b.svg", "Art/link.svg", "Art/./a.svg"})
    EXPECT_EQ(load(drawn({found, found})), "") << found;
  for (const auto* missing :
       {"Art/none.svg", "Art/folder.svg", "Art/broken.svg", "Art/sub", "Art/a.svg/", "Art/a.svg/b.svg", "None/a.svg"}) {
    // The same bad path stands on both sides of a good one. The error must name o0 and o2, so a
    // path already refused once is reported again at its second use, and it must not name o1 in
    // between.
    const std::string err = load(drawn({missing, "Art/a.svg", missing}));
    const std::string message = std::string(".image: vector image \"") + missing + "\" not found in ";
    EXPECT_NE(err.find("objects[0] \"o0\"" + message), std::string::npos) << missing << "\n  gave: " << err;
    EXPECT_NE(err.find("objects[2] \"o2\"" + message), std::string::npos) << missing << "\n  gave: " << err;
    EXPECT_EQ(err.find("\"o1\""), std::string::npos) << err;
  }
}

// The clip names are the keys of the top-level "clips" object, each once,
// as a parsed object lists them; a key given twice keeps its last value.
TEST_F(LoaderFixture, AClipFileNamesItsClipsOnce) {
  // clipNames is called directly here, without an engine or a scene. The expected names are in
  // sorted order, "a" before "b" although the file has "b" first, and keys deeper down, such as
  // "c", are not clip names.
  struct Case {
    std::string text;
    std::vector<std::string> names;
    const char* error;
  } cases[] = {
      {R"({"clips": {"b": {"segments": []}, "a": {"x": {"c": 1}}, "b": 2}, "other": {"d": 1}})", {"a", "b"}, ""},
      {R"({"clips": {"a": 1}, "clips": {"z": 1}})", {"z"}, ""},
      {R"({"clips": {"a": 1}, "clips": [{"z": 1}]})", {}, "must hold a \"clips\" object"},
      {R"({"clips": 1, "clips": {"z": 1}})", {"z"}, ""},
      {R"({"other": {"clips": {"a": 1}}})", {}, "must hold a \"clips\" object"},
      {R"([{"clips": {"a": 1}}])", {}, "must hold a \"clips\" object"},
      {R"({"clips": {"a": 1},})", {}, "clips.json: line 1, column 20: syntax error"},
      {R"({"clips": {"a": 1}, "x": )" + std::string(120, '['), {}, "clips.json: line 1, column 125: nested deeper"},
  };
  const std::string file = (dir / "Audio" / "clips.json").string();
  for (const Case& c : cases) {
    std::ofstream(file) << c.text;
    std::string err;
    // Stays empty when clipNames throws, because the assignment never happens; the rows that
    // expect an error therefore list no names.
    std::vector<std::string> names;
    try {
      names = clipNames(file);
    } catch (const SceneError& e) {
      err = e.what();
    }
    EXPECT_EQ(names, c.names) << c.text;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.text << "\n  gave: " << err;
    // Needed beside the search above, which is satisfied by any text when a row expects no error.
    // This line makes an unexpected error fail such a row.
    EXPECT_EQ(err.empty(), std::string(c.error).empty()) << c.text << "\n  gave: " << err;
  }
}

}  // namespace
