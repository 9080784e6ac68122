// The inventory bar, the field items, the item close-up and the use of items,
// played through taps on the real scene. States behind a lock come from the
// store and Continue, the way a returning player finds them.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "GameHarness.h"
#include "ItemKinds.h"
#include "Timeline.h"

namespace vk::test {
namespace {

using Saved = GameHarness::Saved;

void taps(GameHarness& g, const std::vector<std::string>& names) {
  for (auto& n : names) g.run("tap " + n);
}

int flag(GameHarness& g, const std::string& f) { return g.state("ItemBox", f); }
std::string text(GameHarness& g, const std::string& o) { return g.object(o)["text"].get<std::string>(); }
// The bar's sounds since the last look.
std::vector<std::string> barSounds(GameHarness& g) { return g.heard("ItemBox"); }

const std::vector<std::string> kControls = {"ArrowBack", "Button_home", "Button_hint"};

void expectControls(GameHarness& g, bool shown) {
  for (auto& c : kControls) EXPECT_EQ(g.visible(c), shown) << c;
}

using vk::test::plus;
Saved plus(Saved a, const Saved& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Routes from view 0 of room 1, by taps.
const std::vector<std::string> kToDoorPanel = {"ArrowRight", "ArrowRight", "Room1_Panel_2_DoorPanel_Button"};
const std::vector<std::string> kToIronDoor = {"ArrowRight", "Room1_Panel_1_Hole_Button",
                                              "Room1_Panel_1_IronHole_Button"};
// The store that has the iron door open with the keyhole behind the poster.
const Saved kKeyholeOpen = {{"EventPoster", 1}, {"EventKeyHole", 1}};

// The picture rises from below the screen to the centre over 0.4 s with
// in-out-quart easing: slow at first, fast in the middle, slow at the end.
TEST(Items, TheCloseUpPictureSlidesUpOnItsCurve) {
  GameHarness g;
  g.newGame();
  g.run("tap Room1_Panel_0_cage_Button");
  g.run("tap Item_greenStone");
  const auto y = [&] { return g.object("Large_ObjGreen")["pos"][1].get<double>(); };
  EXPECT_NEAR(y(), -1000, 1e-3);
  // 1000 units times 8t^4 at t = 1/4, and 1 - (2 - 2t)^4 / 2 at t = 3/4.
  g.run("wait 0.1");
  EXPECT_NEAR(y(), -1000 + 31.25, 0.5);
  g.run("wait 0.1");
  EXPECT_NEAR(y(), -500, 0.5);
  g.run("wait 0.1");
  EXPECT_NEAR(y(), -31.25, 0.5);
  g.run("wait 0.1");
  EXPECT_EQ(y(), 0);
}

TEST(Items, PickUpOpensTheCloseUpSavesAndIsTakenOnce) {
  GameHarness g;
  g.newGame();
  g.run("tap Room1_Panel_0_cage_Button");
  g.run("sounds");
  g.run("tap Item_greenStone");

  EXPECT_FALSE(g.visible("Item_greenStone"));
  EXPECT_TRUE(g.visible("box0"));
  EXPECT_FALSE(g.visible("frameBox0"));
  EXPECT_EQ(flag(g, "ObjectGreen_flg"), 1);
  EXPECT_EQ(g.flushed("ItemObjectGreen"), 1);
  EXPECT_EQ(text(g, "Large_Text"), "緑色の石を手に入れた");
  EXPECT_TRUE(g.visible("Large_ObjGreen"));
  EXPECT_TRUE(g.visible("Large_BackImg"));
  EXPECT_FALSE(g.visible("Large_CloseButton"));
  // The pick-up sound from the shared source; no "look" sound on a pick-up.
  const std::vector<Sound> s = g.played();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].object, "FieldItemSound");
  EXPECT_EQ(s[0].text, "play pickup #1");

  g.run("wait 0.2");
  EXPECT_TRUE(g.visible("Large_CloseButton"));
  g.run("wait 0.25");
  EXPECT_EQ(g.object("Large_ObjGreen")["pos"], json::array({0.0, 0.0, 10.0}));
  EXPECT_NEAR(g.object("Large_BackImg")["tint"][3].get<double>(), 0.70, 1e-4);

  // The item is gone from the room: a second pick-up changes nothing.
  g.run("log");
  g.run("call Item_greenStone.Onthis");
  EXPECT_EQ(g.logLines(), json::array({"既に一度クリックしました"}));
  EXPECT_TRUE(g.heard().empty());

  // Close: the button pulses and ticks; everything goes 0.2 s later and the
  // picture waits parked, still shown.
  g.run("tap Large_CloseButton");
  EXPECT_EQ(barSounds(g), std::vector<std::string>{"play item_close #10"});
  g.run("wait 0.15");
  EXPECT_TRUE(g.visible("Large_BackImg"));
  g.run("wait 0.1");
  for (auto* o : {"Large_BackImg", "Large_BackImgBinnete", "Large_Text", "Large_CloseButton"})
    EXPECT_FALSE(g.visible(o)) << o;
  EXPECT_TRUE(g.visible("Large_ObjGreen"));
  EXPECT_EQ(g.object("Large_ObjGreen")["pos"], json::array({0.0, -1000.0, 10.0}));
  EXPECT_EQ(g.object("Large_BackImg")["tint"][3], 0.0);

  // Made collectable again for a new game, the same item picks up again.
  g.run("call Item_greenStone.OnInitial_Item");
  g.run("call ItemBox.OnInitialize_ItemBox");
  EXPECT_EQ(g.state("item@Item_greenStone", "ClickCounter"), 0);
  g.run("call Item_greenStone.Onthis");
  EXPECT_EQ(flag(g, "ObjectGreen_flg"), 1);
}

TEST(Items, EverySlotSitsUnderTheFrameItSelects) {
  for (const ItemKind& c : kItems) {
    SCOPED_TRACE(c.slot);
    GameHarness g;
    g.continueWith({{c.key, 1}});
    EXPECT_EQ(flag(g, c.flag), 1);
    g.run(std::string("tap ") + c.slot);
    EXPECT_EQ(flag(g, c.flag), 2);
    for (int f = 0; f < 5; ++f) {
      const std::string frame = "frameBox" + std::to_string(f);
      EXPECT_EQ(g.visible(frame), frame == c.frame) << frame;
    }
    auto& scene = g.engine().scene();
    const eng::Vec2 a = g.engine().screenCentre(*scene.get(c.slot));
    const eng::Vec2 b = g.engine().screenCentre(*scene.get(c.frame));
    EXPECT_NEAR(a.x, b.x, 0.01);
    EXPECT_NEAR(a.y, b.y, 0.01);
    // The selection pulse: down to 0.9 at 0.1 s, back to 1 at 0.2 s.
    g.run("wait 0.1");
    EXPECT_NEAR(g.object(c.frame)["scale"][0].get<double>(), 0.9, 0.02);
    g.run("wait 0.12");
    EXPECT_EQ(g.object(c.frame)["scale"], json::array({1.0, 1.0, 0.0}));
    // The first tap selects without a close-up.
    EXPECT_FALSE(g.visible("Large_BackImg"));
  }
}

TEST(Items, SelectingMovesTheSelectionAndTheSelectedSlotShowsItsName) {
  GameHarness g;
  g.continueWith({{"ItemObjectGreen", 1}, {"ItemObjectKey", 1}, {"ItemObjectSpana", 1}, {"ItemObjectDriver", 3}});
  g.run("tap box2");
  g.run("tap box1");
  EXPECT_EQ(flag(g, "key_flg"), 2);
  EXPECT_EQ(flag(g, "spana_flg"), 1);
  EXPECT_EQ(flag(g, "driver_flg"), 3);
  EXPECT_TRUE(g.visible("frameBox1"));
  EXPECT_FALSE(g.visible("frameBox2"));

  g.run("tap box2");
  g.run("sounds");
  g.run("tap box2");
  EXPECT_EQ(flag(g, "spana_flg"), 2);
  EXPECT_EQ(flag(g, "key_flg"), 1);
  EXPECT_EQ(text(g, "Large_Text"), "スパナ");
  EXPECT_TRUE(g.visible("Large_Spana"));
  EXPECT_EQ(barSounds(g), std::vector<std::string>{"play item_look #11"});

  // A held item's slot while the close-up is open: closed at once, nothing new.
  g.run("wait 0.3");
  g.run("tap box0");
  EXPECT_EQ(flag(g, "ObjectGreen_flg"), 2);
  EXPECT_EQ(flag(g, "spana_flg"), 1);
  for (auto* o : {"Large_BackImg", "Large_BackImgBinnete", "Large_CloseButton", "Large_Spana", "Large_ObjGreen"})
    EXPECT_FALSE(g.visible(o)) << o;
  EXPECT_EQ(g.object("Large_Spana")["pos"], json::array({0.0, -1000.0, 10.0}));
  EXPECT_TRUE(barSounds(g).empty());
  // Selecting writes nothing to the store.
  EXPECT_EQ(g.flushed("ItemObjectGreen"), 1);
  EXPECT_TRUE(g.run("store")["pending"].empty());
}

TEST(Items, AHotspotWithoutItsItemSelectedOnlyFlushes) {
  struct Case {
    const char* name;
    Saved saved;
    std::vector<std::string> route;  // taps from view 0 of room 1
    const char* hotspot;
    const char* flagName;
    const char* slot;
  };
  const std::vector<std::string> keyhole = {"ArrowRight", "Room1_Panel_1_Hole_Button", "Room1_Panel_1_IronHole_Button"};
  const Case cases[] = {
      {"not found", kKeyholeOpen, keyhole, "Room1_Panel_1_HoleKey", "key_flg", "box1"},
      {"held, not selected", plus(kKeyholeOpen, {{"ItemObjectKey", 1}}), keyhole, "Room1_Panel_1_HoleKey", "key_flg",
       "box1"},
      {"another kind selected", plus(kKeyholeOpen, {{"ItemObjectKey", 1}, {"ItemObjectSpana", 1}}),
       plus(keyhole, {"box2"}), "Room1_Panel_1_HoleKey", "key_flg", "box1"},
      {"already used", {{"ItemObjectGreen", 3}}, kToDoorPanel, "DoorPanel_Place_Green", "ObjectGreen_flg", "box0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness g;
    g.continueWith(c.saved);
    taps(g, c.route);
    const int before = flag(g, c.flagName);
    const bool slotBefore = g.visible(c.slot);
    const json shownBefore = g.run("dump");
    g.run("sounds");
    g.run("log");
    // A write held back shows whether the tap flushed the store.
    g.engine().store().write("probe", 7);
    g.run(std::string("tap ") + c.hotspot);
    EXPECT_EQ(g.flushed("probe"), 7);
    EXPECT_EQ(flag(g, c.flagName), before);
    EXPECT_EQ(g.visible(c.slot), slotBefore);
    // Nothing in the scene changed: no object shown or hidden, no message.
    const json after = g.run("dump");
    for (auto& [name, o] : shownBefore["objects"].items())
      EXPECT_EQ(after["objects"][name]["shown"], o["shown"]) << name;
    EXPECT_EQ(text(g, "textMassageBox"), "");
    EXPECT_TRUE(barSounds(g).empty());
    json log = g.logLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "何も起こらない"), log.end());
  }
}

// One use, on a timeline from the hotspot's tap: at each step's time the
// listed objects change (and not before) and the bar plays the listed sounds.
struct Use {
  const char* name;
  Saved saved;
  std::vector<std::string> route;  // script lines from view 0 of room 1
  const char* slot;
  const char* frame;
  const char* hotspot;
  const char* key;
  std::vector<Step> steps;
  const char* reward;  // tapped at the end: what the use opened
  const char* message = "";
};

const std::vector<std::string> kIronDoorRoute = {"tap ArrowRight", "tap Room1_Panel_1_Hole_Button",
                                                 "tap Room1_Panel_1_IronHole_Button"};

// clang-format off
const std::vector<Use> kUses = {
  {"key", plus(kKeyholeOpen, {{"ItemObjectKey", 1}}), kIronDoorRoute,
   "box1", "frameBox1", "Room1_Panel_1_HoleKey", "ItemObjectKey",
   {{0, plus(kControls, {"Room1_Panel_1_HoleKey_open", "Room1_Panel_1_HoleIron_small", "Room1_Panel_1_HoleKey_open_small"}),
     {"box1", "frameBox1", "Room1_Panel_1_HoleIron_large"}, {"play item_key_turn #1"}}},
   "Room1_Panel_1_HoleKey_open", "トンネルだ。どこかにつながっているようだ"},
  {"spanner", plus(kKeyholeOpen, {{"ItemObjectKey", 3}, {"ItemObjectSpana", 1}}),
   plus(kIronDoorRoute, {"tap Room1_Panel_1_HoleKey_open", "settle", "tap ArrowLeft", "tap Room2_Panel3_Pipe_Button"}),
   "box2", "frameBox2", "Room2_Panel3_Pipe_Joint", "ItemObjectSpana",
   {{0, {}, plus(kControls, {"box2", "frameBox2"}), {"play item_ratchet #2"}},
    {3.6, {"SpanaHazureIMG"}, {}, {"stop item_ratchet #2"}},
    {4.6, plus(kControls, {"Room2_Panel3_Pipe_Open2", "Item_totte"}), {}, {"stop item_ratchet #2", "play item_clank #3"}}},
   "Item_totte"},
  {"battery", {{"ItemObjectBattery", 1}},
   {"tap ArrowRight", "tap ArrowRight", "tap Room1_Panel_2_BBox_Button", "tap Room1_Panel_2_BBox_Lid_Button"},
   "box4", "frameBox4", "Room1_Panel_2_BBox_Socket", "ItemObjectBattery",
   {{0, {"Room1_Panel_2_BBox_set"}, plus(kControls, {"box4", "frameBox4"}), {"play item_battery_in #5"}},
    {1, {"BatteryBoxinIMG2"}, {}, {"stop item_battery_in #5"}},
    {2, {"BatteryBoxinIMG3", "BatteryBoxinIMG4", "Room1_Panel_2_Door_Open2_door_open1", "Room1_Panel_2_Door_Open2_door_open2"},
     {}, {"play item_power_on #9"}},
    {3, kControls, {"BatteryBoxinIMG2", "BatteryBoxinIMG3", "BatteryBoxinIMG4"}, {},
     {"Room1_Panel_2_BBox_set", "Room1_Panel_2_Door_Open2_door_open1", "Room1_Panel_2_Door_Open2_door_open2"}}},
   "ArrowBack"},
  {"handle", {{"ItemObjectTotte", 1}},
   {"tap ArrowRight", "tap Room1_Panel_1_desk_Button", "tap Room1_Panel_1_DeskCenter_Button"},
   "box3", "frameBox2", "Room1_Panel_1_DeskCenter_Socket", "ItemObjectTotte",
   {{0, {"HikiCenterIMG1"}, plus(kControls, {"box3", "frameBox2"}), {"play item_ratchet #2"}},
    {1, {"HikiCenterIMG2"}, {}, {"stop item_ratchet #2"}},
    {2, plus(kControls, {"Room1_Panel_1_DeskCenter_open3", "Item_driver"}), {}, {"play item_drawer #4"}}},
   "Item_driver"},
  {"screwdriver", {{"ItemObjectDriver", 1}},
   {"tap ArrowLeft", "tap Room1_Panel_3_Box_Button"},
   "box5", "frameBox1", "Room1_Panel_3_Box_Lid", "ItemObjectDriver",
   {{0, {}, plus(kControls, {"box5", "frameBox1"}), {"play item_ratchet #2"}},
    {2, {"NejiBox1"}, {}, {"stop item_ratchet #2"}},
    {3, plus(kControls, {"Room1_Panel_3_Box_open2", "Item_RedStone"}), {}, {"play item_clank #3"}}},
   "Item_RedStone"},
};
// clang-format on

TEST(Items, EachUsePlaysItsChainOnTime) {
  for (const Use& u : kUses) {
    SCOPED_TRACE(u.name);
    GameHarness g;
    g.continueWith(u.saved);
    for (auto& line : u.route) g.run(line);
    g.run(std::string("tap ") + u.slot);
    ASSERT_TRUE(g.visible(u.frame));
    g.run("sounds");
    g.run(std::string("tap ") + u.hotspot);
    const double t0 = g.now();
    EXPECT_EQ(g.flushed(u.key), 3);
    EXPECT_EQ(text(g, "textMassageBox"), u.message);
    expectTimeline(g, t0, u.steps, "ItemBox");
    g.settle();
    EXPECT_TRUE(barSounds(g).empty()) << "nothing after the last step";
    g.run(std::string("tap ") + u.reward);
  }
}

TEST(Items, TheThirdStoneInAnyOrderOpensTheDoorAndClearsTheGame) {
  const std::vector<std::pair<const char*, const char*>> stones = {
      {"box0", "DoorPanel_Place_Green"}, {"box6", "DoorPanel_Place_Red"}, {"box7", "DoorPanel_Place_Blue"}};
  std::vector<int> order = {0, 1, 2};
  const char* pieces[] = {"DoorPanel_Green", "DoorPanel_Red", "DoorPanel_Blue"};
  const char* keys[] = {"ItemObjectGreen", "ItemObjectRed", "ItemObjectBlue"};
  bool first = true;
  do {
    SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
    GameHarness g;
    g.continueWith({{"ItemObjectGreen", 1}, {"ItemObjectRed", 1}, {"ItemObjectBlue", 1}});
    taps(g, kToDoorPanel);
    EXPECT_TRUE(g.visible("DoorMainLight_red"));
    for (int n = 0; n < 3; ++n) {
      const int i = order[n];
      g.run("sounds");
      g.run(std::string("tap ") + stones[i].first);
      g.run(std::string("tap ") + stones[i].second);
      EXPECT_TRUE(g.visible(pieces[i]));
      EXPECT_FALSE(g.visible(stones[i].first));
      EXPECT_EQ(g.flushed(keys[i]), 3);
      EXPECT_EQ(barSounds(g), std::vector<std::string>{"play item_stone_fit #6"});
      if (n < 2) {
        // Not yet: the light and the play controls are left alone.
        EXPECT_TRUE(g.visible("DoorMainLight_red"));
        EXPECT_FALSE(g.visible("DoorMainLight_green"));
        expectControls(g, true);
        EXPECT_EQ(g.flushed("VornickClear_Flg"), -1);
      }
    }
    const double t0 = g.now();
    EXPECT_EQ(g.flushed("VornickClear_Flg"), 1);
    EXPECT_FALSE(g.visible("DoorMainLight_red"));
    EXPECT_TRUE(g.visible("DoorMainLight_green"));
    expectControls(g, false);
    if (first) {
      // The door opens over five seconds, a picture a second from 2 s on,
      // with the power, the rumble and the fanfare at 1, 3 and 5 s.
      expectTimeline(g, t0,
                     {{1, {}, {}, {"play item_power_on #9"}},
                      {2, {"DoorOpenIMG_1"}, {}, {}},
                      {3, {"DoorOpenIMG_2"}, {}, {"play item_door_rumble #8"}},
                      {4, {"DoorOpenIMG_2_sub"}, {}, {}},
                      {5, {"DoorOpenIMG_3"}, {}, {"play item_door_fanfare #7"}}},
                     "ItemBox");
      first = false;
    }
    g.settle();
    // The controls stay hidden; the open door leads to the ending screen.
    expectControls(g, false);
    g.run("tap DoorOpenIMG_3");
    EXPECT_TRUE(g.visible("GameClearImg"));
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(Items, KindsWithoutBehaviourChangeNothingAndAnUnfoundKindOnlyShowsItsPickUp) {
  GameHarness g;
  g.continueWith({{"ItemObjectKey", 1}});
  g.run("tap box1");
  g.run("sounds");
  // Bulb, poster and the default kind take no slot, no flag and no effect; the
  // pick-up and the use still flush, and a slot tap leaves an empty caption.
  for (const char* kind : {"DefItem", "Bulb", "Poster"}) {
    for (const char* op : {"SetItem", "OnClick_ItemBox", "UseItem"}) {
      SCOPED_TRACE(std::string(op) + " " + kind);
      const json before = g.run("dump");
      g.engine().store().write("probe", 7);
      g.run(std::string("call ItemBox.") + op + " " + kind);
      if (std::string(op) != "OnClick_ItemBox") {
        EXPECT_EQ(g.flushed("probe"), 7);
      }
      const json after = g.run("dump");
      for (auto& [name, o] : before["objects"].items())
        if (name != "Large_Text") {
          EXPECT_EQ(after["objects"][name]["shown"], o["shown"]) << name;
        }
      EXPECT_EQ(text(g, "Large_Text"), "");
      EXPECT_EQ(flag(g, "key_flg"), 2);
      EXPECT_TRUE(barSounds(g).empty());
    }
  }
  EXPECT_EQ(g.flushed("ItemObjectKey"), 1);

  // A kind not found yet (its slot is hidden, so only a direct call reaches
  // it): the pick-up close-up opens and the selection stays where it was.
  g.run("call ItemBox.OnClick_ItemBox Spana");
  EXPECT_TRUE(g.visible("Large_Spana"));
  EXPECT_EQ(text(g, "Large_Text"), "スパナを手に入れた");
  EXPECT_EQ(flag(g, "spana_flg"), 0);
  EXPECT_EQ(flag(g, "key_flg"), 2);
  EXPECT_TRUE(g.visible("frameBox1"));
  EXPECT_FALSE(g.visible("frameBox2"));
  EXPECT_TRUE(barSounds(g).empty());
}

TEST(Items, ContinueRestoresHeldAndUsedItemsAndIgnoresOtherValues) {
  GameHarness g;
  g.continueWith({{"ItemObjectGreen", 1},
                  {"ItemObjectKey", 3},
                  {"ItemObjectSpana", 2},
                  {"ItemObjectBattery", 1},
                  {"ItemObjectTotte", 3},
                  {"ItemObjectDriver", 2},
                  {"ItemObjectRed", 7},
                  {"ItemObjectBlue", 3}});
  struct Row {
    const char* flagName;
    const char* slot;
    const char* fieldItem;
    int flag;
  };
  const Row rows[] = {
      {"ObjectGreen_flg", "box0", "Item_greenStone", 1},
      {"key_flg", "box1", "Item_key", 3},
      {"spana_flg", "box2", "Item_spana", 0},
      {"battery_flg", "box4", "Item_Battery", 1},
      {"totte_flg", "box3", "Item_totte", 3},
      {"driver_flg", "box5", "Item_driver", 0},
      {"ObjRed_flg", "box6", "Item_RedStone", 0},
      {"ObjBlue_flg", "box7", "Item_blueStone", 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.flagName);
    EXPECT_EQ(flag(g, r.flagName), r.flag);
    EXPECT_EQ(g.object(r.slot)["shown"], r.flag == 1);
    EXPECT_EQ(g.object(r.fieldItem)["shown"], r.flag == 0);
  }
  for (int f = 0; f < 5; ++f) EXPECT_FALSE(g.visible("frameBox" + std::to_string(f)));
}

TEST(Items, StartingOverClearsTheBarAndEveryEffectPictureButNotTheFrames) {
  GameHarness g;
  // A game as far as it goes: everything used but the battery, held and
  // selected; the restored end states are the pictures the effects show.
  g.continueWith({{"EventPoster", 1},
                  {"EventKeyHole", 1},
                  {"ItemObjectGreen", 3},
                  {"ItemObjectKey", 3},
                  {"ItemObjectSpana", 3},
                  {"ItemObjectBattery", 1},
                  {"ItemObjectTotte", 3},
                  {"ItemObjectDriver", 3},
                  {"ItemObjectRed", 3},
                  {"ItemObjectBlue", 3}});
  g.run("tap box4");
  g.run("call ItemBox.OnInitialize_ItemBox");
  for (auto* f : {"ObjectGreen_flg", "key_flg", "spana_flg", "totte_flg", "battery_flg", "driver_flg", "ObjRed_flg",
                  "ObjBlue_flg", "hint_counter"})
    EXPECT_EQ(flag(g, f), 0) << f;
  EXPECT_EQ(flag(g, "Obj_clear_flg"), 3);
  for (int b = 0; b < 8; ++b) EXPECT_FALSE(g.object("box" + std::to_string(b))["shown"]) << b;
  EXPECT_TRUE(g.visible("frameBox4"));
  for (auto* o : {"DoorPanel_Green",
                  "DoorPanel_Red",
                  "DoorPanel_Blue",
                  "DoorMainLight_red",
                  "DoorMainLight_green",
                  "Room1_Panel_1_HoleIron_large",
                  "Room1_Panel_1_HoleKey_open",
                  "Room1_Panel_1_HoleKey_open_small",
                  "Room1_Panel_2_BBox_set",
                  "Room1_Panel_2_Door_Open2_door_open1",
                  "Room1_Panel_2_Door_Open2_door_open2",
                  "Room1_Panel_1_DeskCenter_open3",
                  "Room1_Panel_3_Box_open2",
                  "Room2_Panel3_Pipe_Open2",
                  "HikiCenterIMG1",
                  "HikiCenterIMG2",
                  "BatteryBoxinIMG2",
                  "NejiBox1",
                  "SpanaHazureIMG",
                  "DoorOpenIMG_1",
                  "DoorOpenIMG_2",
                  "DoorOpenIMG_2_sub",
                  "DoorOpenIMG_3"})
    EXPECT_FALSE(g.object(o)["shown"]) << o;
  EXPECT_TRUE(g.object("Room1_Panel_1_HoleIron_small")["shown"]);
}

TEST(Items, TheDeveloperSwitchHandsOverStonesAndBatteryWithoutSaving) {
  // The real scene with the switch on, in a scratch copy of the assets.
  namespace fs = std::filesystem;
  const fs::path root = fs::path(::testing::TempDir()) / "vornick_items_debug";
  fs::remove_all(root);
  fs::create_directories(root / "Scene");
  for (auto& e : fs::directory_iterator(assetDir() + "/Scene"))
    fs::copy(e.path(), root / "Scene" / e.path().filename());
  for (const char* d : {"Art", "Audio"}) fs::create_directory_symlink(fs::path(assetDir()) / d, root / d);
  std::ifstream in(root / "Scene" / "items.json");
  json items = json::parse(in);
  in.close();
  bool set = false;
  for (auto& o : items["objects"])
    if (o.value("extend", "") == "ItemBox") {
      o["components"][0]["fields"]["debug_flg"] = 1;
      set = true;
    }
  ASSERT_TRUE(set);
  std::ofstream(root / "Scene" / "items.json") << items.dump();

  GameHarness g("memory", (root / "Scene" / "scene.json").string());
  g.newGame();
  for (auto* f : {"ObjectGreen_flg", "ObjRed_flg", "ObjBlue_flg", "battery_flg"}) EXPECT_EQ(flag(g, f), 1) << f;
  EXPECT_EQ(flag(g, "key_flg"), 0);
  for (auto* b : {"box0", "box4", "box6", "box7"}) EXPECT_TRUE(g.visible(b)) << b;
  EXPECT_FALSE(g.visible("box1"));
  const json flushed = g.run("store")["flushed"];
  EXPECT_EQ(flushed, json::parse(R"({"EventStartFlug": 1})"));
  EXPECT_TRUE(g.object("Item_greenStone")["shown"]);
  EXPECT_TRUE(g.object("Item_Battery")["shown"]);
  fs::remove_all(root);
}

}  // namespace
}  // namespace vk::test
