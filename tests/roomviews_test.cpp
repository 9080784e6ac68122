// Room views show what their close-ups show: opened boxes and drawers, fitted
// stones, the battery in its box, the tunnel and the items still lying about
// have small copies in the room view (and the desk's drawers in the desk
// close-up). Each copy is a child of the close-up's own picture or follows its
// shown flag, so it shows exactly when that picture does, whether a tap or
// Continue showed it.

#include <cmath>
#include <string>
#include <vector>

#include "GameHarness.h"

namespace vk::test {
namespace {

struct Copy {
  const char* picture;          // the copy in the room view
  const char* view;             // the room view it belongs to
  GameHarness::Saved shownBy;   // a continued game that shows it (empty: a new game)
  GameHarness::Saved hiddenBy;  // one that hides it again (empty: none)
};

const std::vector<Copy> kCopies = {
    {"Item_greenStone_small", "Room1_Panel_0", {}, {{"ItemObjectGreen", 1}}},
    {"Room1_Panel_1_HoleIron_large_copy", "Room1_Panel_1", {{"EventPoster", 1}, {"EventKeyHole", 1}}, {}},
    {"DoorMainLight_red_small", "Room1_Panel_2", {}, {}},
    {"DoorPanel_Green_small", "Room1_Panel_2", {{"ItemObjectGreen", 3}}, {}},
    {"DoorPanel_Red_small", "Room1_Panel_2", {{"ItemObjectRed", 3}}, {}},
    {"DoorPanel_Blue_small", "Room1_Panel_2", {{"ItemObjectBlue", 3}}, {}},
    {"Room1_Panel_2_BBox_open_small", "Room1_Panel_2", {{"ItemObjectBattery", 3}}, {}},
    {"Room1_Panel_3_Box_open2_small", "Room1_Panel_3", {{"ItemObjectDriver", 3}}, {}},
    {"Item_RedStone_small",
     "Room1_Panel_3",
     {{"ItemObjectDriver", 3}},
     {{"ItemObjectDriver", 3}, {"ItemObjectRed", 1}}},
    {"Room2_Panel0_box_open_small", "Room2_Panel0", {{"EventCircleBox", 1}}, {}},
    {"Item_Battery_small", "Room2_Panel0", {{"EventCircleBox", 1}}, {{"EventCircleBox", 1}, {"ItemObjectBattery", 1}}},
    {"Room2_Panel1_wallbox_open_small", "Room2_Panel1", {{"EventWallBox", 1}}, {}},
    {"Item_blueStone_small", "Room2_Panel1", {{"EventWallBox", 1}}, {{"EventWallBox", 1}, {"ItemObjectBlue", 1}}},
    {"Room2_Panel3_Pipe_Open2_small", "Room2_Panel3", {{"ItemObjectSpana", 3}}, {}},
    {"Item_totte_small", "Room2_Panel3", {{"ItemObjectSpana", 3}}, {{"ItemObjectSpana", 3}, {"ItemObjectTotte", 1}}},
    // The desk's drawers, in the room view and in the desk close-up.
    {"Room1_Panel_1_DeskLeft_open_small", "Room1_Panel_1", {{"EventDeskLeftKey", 1}}, {}},
    {"Room1_Panel_1_DeskLeft_open_desk", "Room1_Panel_1_Desk_large", {{"EventDeskLeftKey", 1}}, {}},
    {"Item_key_small", "Room1_Panel_1", {{"EventDeskLeftKey", 1}}, {{"EventDeskLeftKey", 1}, {"ItemObjectKey", 1}}},
    {"Item_key_desk",
     "Room1_Panel_1_Desk_large",
     {{"EventDeskLeftKey", 1}},
     {{"EventDeskLeftKey", 1}, {"ItemObjectKey", 3}}},
    {"Room1_Panel_1_DeskRight_open_small", "Room1_Panel_1", {{"EventDeskRightKey", 1}}, {}},
    {"Room1_Panel_1_DeskRight_open_desk", "Room1_Panel_1_Desk_large", {{"EventDeskRightKey", 1}}, {}},
    {"Item_spana_small",
     "Room1_Panel_1",
     {{"EventDeskRightKey", 1}},
     {{"EventDeskRightKey", 1}, {"ItemObjectSpana", 1}}},
    {"Item_spana_desk",
     "Room1_Panel_1_Desk_large",
     {{"EventDeskRightKey", 1}},
     {{"EventDeskRightKey", 1}, {"ItemObjectSpana", 1}}},
    {"Room1_Panel_1_DeskCenter_open_small", "Room1_Panel_1", {{"ItemObjectTotte", 3}}, {}},
    {"Room1_Panel_1_DeskCenter_open_desk", "Room1_Panel_1_Desk_large", {{"ItemObjectTotte", 3}}, {}},
    {"Item_driver_small", "Room1_Panel_1", {{"ItemObjectTotte", 3}}, {{"ItemObjectTotte", 3}, {"ItemObjectDriver", 1}}},
    {"Item_driver_desk",
     "Room1_Panel_1_Desk_large",
     {{"ItemObjectTotte", 3}},
     {{"ItemObjectTotte", 3}, {"ItemObjectDriver", 1}}},
    // The tunnel behind the iron door, at once in a continued game.
    {"Room1_Panel_1_HoleKey_open_view",
     "Room1_Panel_1",
     {{"EventPoster", 1}, {"EventKeyHole", 1}, {"ItemObjectKey", 3}},
     {}},
    {"Room1_Panel_1_HoleKey_open_wall",
     "Room1_Panel_1_Hole_large",
     {{"EventPoster", 1}, {"EventKeyHole", 1}, {"ItemObjectKey", 3}},
     {}},
};

// The copy's centre lies inside its room view's picture.
void expectInside(GameHarness& g, const Copy& c) {
  const eng::Object* pic = g.engine().scene().get(c.picture);
  const eng::Object* view = g.engine().scene().get(c.view);
  ASSERT_TRUE(pic && view);
  const eng::Vec2 at = pic->worldTransform().apply({0, 0});
  const eng::Vec2 centre = view->worldTransform().apply({0, 0});
  EXPECT_LT(std::abs(at.x - centre.x), view->size.x / 2) << c.picture << " is not in " << c.view;
  EXPECT_LT(std::abs(at.y - centre.y), view->size.y / 2) << c.picture << " is not in " << c.view;
}

TEST(RoomViews, CopiesShowWithTheirCloseUpPicturesInTheirRoomView) {
  GameHarness fresh;
  fresh.newGame();
  for (const Copy& c : kCopies) {
    SCOPED_TRACE(c.picture);
    EXPECT_EQ(fresh.visible(c.picture), c.shownBy.empty()) << "in a new game";
    expectInside(fresh, c);
    if (!c.shownBy.empty()) {
      GameHarness g;
      g.continueWith(c.shownBy);
      EXPECT_TRUE(g.visible(c.picture)) << "continued";
    }
    if (!c.hiddenBy.empty()) {
      GameHarness g;
      g.continueWith(c.hiddenBy);
      EXPECT_FALSE(g.visible(c.picture)) << "continued, picked up";
    }
  }
}

// A close-up's pictures and their room-view copies are one drawing seen at two
// sizes: each copy has its original's picture and tint, and every copy of one
// close-up is its original scaled by the same factor about the same point, so
// that the parts keep their sizes and places relative to one another.
TEST(RoomViews, CopiesOfACloseUpAreItsPicturesAtOneScale) {
  const std::vector<std::vector<std::pair<const char*, const char*>>> closeUps = {
      // The pipe: its joint and hatch, the opened hatch, the handle in it, the cover on the floor.
      {{"Room2_Panel3_Pipe_picture", "Room2_Panel3_Pipe_small"},
       {"Room2_Panel3_Pipe_Open2", "Room2_Panel3_Pipe_Open2_small"},
       {"Item_totte", "Item_totte_small"},
       {"SpanaHazureIMG", "SpanaHazureIMG_small"}},
      // The iron door in the wall, shut and opened.
      {{"Room1_Panel_1_IronDoor", "Room1_Panel_1_Hole_small"},
       {"Room1_Panel_1_HoleIron_large", "Room1_Panel_1_HoleIron_large_copy"},
       {"Room1_Panel_1_HoleIron_large", "Room1_Panel_1_HoleKey_open_view"}},
  };
  GameHarness g;
  auto& scene = g.engine().scene();
  for (const auto& pairs : closeUps) {
    const eng::Object* original0 = scene.get(pairs[0].first);
    const eng::Object* copy0 = scene.get(pairs[0].second);
    ASSERT_TRUE(original0 && copy0) << pairs[0].first;
    const float k = copy0->size.x / original0->size.x;
    const eng::Vec2 o0 = original0->worldTransform().apply({0, 0}), c0 = copy0->worldTransform().apply({0, 0});
    for (const auto& [originalName, copyName] : pairs) {
      SCOPED_TRACE(copyName);
      const eng::Object* original = scene.get(originalName);
      const eng::Object* copy = scene.get(copyName);
      ASSERT_TRUE(original && copy && original->image && copy->image);
      EXPECT_EQ(copy->image->svg, original->image->svg);
      EXPECT_FALSE(copy->image->svg.empty());
      EXPECT_EQ(copy->image->tint, original->image->tint);
      EXPECT_NEAR(copy->size.x, k * original->size.x, 0.5);
      EXPECT_NEAR(copy->size.y, k * original->size.y, 0.5);
      const eng::Vec2 o = original->worldTransform().apply({0, 0}), c = copy->worldTransform().apply({0, 0});
      EXPECT_NEAR(c.x - c0.x, k * (o.x - o0.x), 1);
      EXPECT_NEAR(c.y - c0.y, k * (o.y - o0.y), 1);
    }
  }
}

TEST(RoomViews, AFittedStoneAndAPickedUpStoneChangeTheRoomViewAtOnce) {
  GameHarness g;
  g.newGame();
  g.run("tap Room1_Panel_0_cage_Button");
  g.run("tap Item_greenStone");
  EXPECT_FALSE(g.visible("Item_greenStone_small"));
  g.run("wait 1");
  g.run("tap Large_CloseButton");
  g.run("wait 0.5");
  g.run("tap ArrowBack");
  g.run("tap ArrowRight");
  g.run("tap ArrowRight");
  g.run("tap Room1_Panel_2_DoorPanel_Button");
  g.run("tap box0");
  g.run("tap DoorPanel_Place_Green");
  g.run("tap ArrowBack");
  EXPECT_TRUE(g.visible("DoorPanel_Green_small"));
  EXPECT_FALSE(g.visible("DoorPanel_Red_small"));
}

// Both drawer locks solved by taps: from then on the drawer is open in the
// desk close-up and in the room view, after leaving the room view and coming
// back too, with its item until that is picked up.
TEST(RoomViews, ADrawerOpenedByItsLockLooksOpenOnEveryVisit) {
  struct Case {
    const char* button;                // the drawer's hotspot in the desk close-up
    std::vector<const char*> presses;  // the solving taps
    double opening;                    // until the drawer is shown open
    const char *drawer, *item;
  };
  const Case cases[] = {
      {"Room1_Panel_1_DeskLeft_Button",
       {"Room1_Panel_1_DeskLeft_TextLeft", "Room1_Panel_1_DeskLeft_TextLeft", "Room1_Panel_1_DeskLeft_TextLeft",
        "Room1_Panel_1_DeskLeft_TextLeft", "Room1_Panel_1_DeskLeft_TextLeft", "Room1_Panel_1_DeskLeft_TextCenter",
        "Room1_Panel_1_DeskLeft_TextCenter", "Room1_Panel_1_DeskLeft_TextCenter", "Room1_Panel_1_DeskLeft_TextRight",
        "Room1_Panel_1_DeskLeft_TextRight"},
       2,
       "Room1_Panel_1_DeskLeft",
       "Item_key"},
      {"Room1_Panel_1_DeskRight_Button",
       {"targetButton0", "targetButton0", "targetButton3", "targetButton1", "targetButton2", "targetButton1"},
       1.8,
       "Room1_Panel_1_DeskRight",
       "Item_spana"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawer);
    GameHarness g;
    g.newGame();
    const std::string copies[] = {std::string(c.drawer) + "_open_desk", std::string(c.drawer) + "_open_small",
                                  std::string(c.item) + "_desk", std::string(c.item) + "_small"};
    g.script(std::string("tap ArrowRight\ntap Room1_Panel_1_desk_Button\ntap ") + c.button);
    for (const char* p : c.presses) g.run(std::string("tap ") + p);
    g.run("wait " + std::to_string(c.opening - 0.1));
    for (const std::string& o : copies) EXPECT_FALSE(g.visible(o)) << o << " before the drawer opens";
    g.run("wait 0.2");
    g.run("tap ArrowBack");
    EXPECT_TRUE(g.visible(copies[0]));
    EXPECT_TRUE(g.visible(copies[2]));
    g.run("tap ArrowBack");
    EXPECT_TRUE(g.visible(copies[1]));
    EXPECT_TRUE(g.visible(copies[3]));
    // Once round the room and into the desk again.
    g.script("tap ArrowRight\ntap ArrowRight\ntap ArrowRight\ntap ArrowRight\ntap Room1_Panel_1_desk_Button");
    EXPECT_TRUE(g.visible(copies[0]));
    // The drawer in the desk close-up leads into it, by its own button and
    // by its pulled-out front; the item picked up leaves both copies empty.
    g.run("tap " + copies[0] + "_front_Button");
    EXPECT_TRUE(g.visible(c.drawer + std::string("_large")));
    g.run("tap ArrowBack");
    g.run(std::string("tap ") + c.button);
    g.run(std::string("tap ") + c.item);
    g.script("wait 1\ntap Large_CloseButton\nwait 0.5\ntap ArrowBack");
    EXPECT_TRUE(g.visible(copies[0]));
    EXPECT_FALSE(g.visible(copies[2]));
    g.run("tap ArrowBack");
    EXPECT_TRUE(g.visible(copies[1]));
    EXPECT_FALSE(g.visible(copies[3]));
  }
}

// An open drawer keeps showing the code that opened it, in a continued game
// too (the lock's own digits and colours are not restored); its controls
// still take the taps.
TEST(RoomViews, AnOpenDrawerShowsItsSolutionAfterContinue) {
  GameHarness g;
  g.continueWith({{"EventDeskLeftKey", 1}, {"EventDeskRightKey", 1}});
  g.script("tap ArrowRight\ntap Room1_Panel_1_desk_Button\ntap Room1_Panel_1_DeskLeft_Button");
  EXPECT_EQ(g.object("Room1_Panel_1_DeskLeft_TextLeft")["text"], "0");
  int i = 0;
  for (const char* w : {"Left", "Center", "Right"}) {
    const json d = g.object(std::string("Room1_Panel_1_DeskLeft_Open_digit") + w);
    EXPECT_TRUE(d["visible"].get<bool>()) << w;
    EXPECT_EQ(d["text"], std::string(1, "532"[i++])) << w;
  }
  g.run("tap Room1_Panel_1_DeskLeft_TextLeft");
  EXPECT_EQ(g.object("Room1_Panel_1_DeskLeft_TextLeft")["text"], "1");
  g.script("tap ArrowBack\ntap Room1_Panel_1_DeskRight_Button");
  const json want[] = {json::array({0.0, 0.0, 1.0, 1.0}), json::array({1.0, 0.0, 0.0, 1.0}),
                       json::array({1.0, 0.0, 1.0, 1.0}), json::array({0.0, 1.0, 1.0, 1.0})};
  for (int c = 0; c < 4; ++c) {
    const json d = g.object("Room1_Panel_1_DeskRight_Open_circle" + std::to_string(c + 1));
    EXPECT_TRUE(d["visible"].get<bool>()) << c;
    EXPECT_EQ(d["tint"], want[c]) << c;
  }
  g.run("tap targetButton0");
  EXPECT_EQ(g.state("DeskRightKey", "col_num"), 2);
}

// The handle opens the centre drawer: the sub-view, the desk close-up and the
// room view show it open with the handle on its front.
TEST(RoomViews, TheCentreDrawerOpenedWithTheHandleLooksOpenEverywhere) {
  GameHarness g;
  g.continueWith({{"ItemObjectTotte", 1}});
  g.script(
      "tap ArrowRight\ntap Room1_Panel_1_desk_Button\ntap Room1_Panel_1_DeskCenter_Button\ntap box3\n"
      "tap Room1_Panel_1_DeskCenter_Socket\nwait 2.1");
  EXPECT_TRUE(g.visible("Room1_Panel_1_DeskCenter_open3_handle"));
  EXPECT_TRUE(g.visible("Item_driver"));
  g.run("tap ArrowBack");
  EXPECT_TRUE(g.visible("Room1_Panel_1_DeskCenter_open_desk_handle"));
  EXPECT_TRUE(g.visible("Item_driver_desk"));
  g.run("tap ArrowBack");
  EXPECT_TRUE(g.visible("Room1_Panel_1_DeskCenter_open_small_handle"));
}

// The lid is opened once: every later visit of the box, through the room
// view's hotspot, finds it open, and the room view shows it open, until the
// game is started over.
TEST(RoomViews, TheBatteryBoxOnceOpenedStaysOpenUntilStartingOver) {
  GameHarness g;
  g.newGame();
  g.script("tap ArrowRight\ntap ArrowRight");
  EXPECT_FALSE(g.visible("Room1_Panel_2_BBox_opened_small"));
  g.script("tap Room1_Panel_2_BBox_Button\ntap Room1_Panel_2_BBox_Lid_Button\ntap ArrowBack");
  EXPECT_TRUE(g.visible("Room1_Panel_2_BBox_opened_small"));
  expectInside(g, {"Room1_Panel_2_BBox_opened_small", "Room1_Panel_2", {}, {}});
  // A neighbouring close-up in between hides the open box; the hotspot opens it again.
  g.script("tap Room1_Panel_2_DoorPanel_Button\ntap ArrowBack\ntap ArrowLeft\ntap ArrowRight\nsounds");
  EXPECT_TRUE(g.visible("Room1_Panel_2_BBox_opened_small"));
  g.run("tap Room1_Panel_2_BBox_opened_small");
  EXPECT_TRUE(g.visible("Room1_Panel_2_BBox_large_open"));
  EXPECT_FALSE(g.visible("Room1_Panel_2_BBox_large"));
  const json played = g.sounds();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0]["index"], 6);  // the open box's own sound
  g.script("tap ArrowBack\ntap Button_home\ntap Home_YES\ntap ButtonStart\ntap Button_Reset_Yes\nwait 1.4");
  EXPECT_FALSE(g.engine().scene().get("Room1_Panel_2_BBox_opened_small")->shown());
}

// Room 2's dials, lamp and grid cells in the room views turn and colour with
// their close-up originals, and go back with them when starting over.
TEST(RoomViews, TheRoomViewsDialsAndCellsFollowTheirCloseUps) {
  std::vector<std::pair<std::string, std::string>> pairs;  // copy, original
  for (const char* d : {"left", "center", "right"})
    pairs.push_back(
        {std::string("Room2_Panel0_box_circle_") + d + "_small", std::string("Room2_Panel0_box_circle_") + d});
  pairs.push_back({"Room2_Panel0_box_ramp_small", "Room2_Panel0_box_ramp"});
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const std::string cell = "targetPuzzleBox" + std::to_string(r) + "_" + std::to_string(c);
      pairs.push_back({cell + "_small", cell});
    }
  auto expectAlike = [&](GameHarness& g, const char* when) {
    SCOPED_TRACE(when);
    for (auto& [copy, original] : pairs) {
      const json a = g.object(copy), b = g.object(original);
      EXPECT_EQ(a["rot"], b["rot"]) << copy;
      EXPECT_EQ(a["tint"], b["tint"]) << copy;
    }
  };
  GameHarness g;
  g.newGame();
  g.script("call PanelChanger.Room1_Panel_1_In_Room2\nwait 5");
  expectAlike(g, "at the start");
  g.script(
      "tap Room2_Panel0_Box_Button\ntap Room2_Panel0_box_button_left\ntap Room2_Panel0_box_button_left\n"
      "tap Room2_Panel0_box_button_center\ntap ArrowBack\ntap ArrowRight\ntap Room2_Panel1_wallbox_Button\n"
      "tap Room2_Panel1_wallbox_row0\ntap Room2_Panel1_wallbox_row1\ntap ArrowBack");
  EXPECT_EQ(g.object("Room2_Panel0_box_circle_left_small")["rot"][2], -90.0);
  EXPECT_NE(g.object("targetPuzzleBox0_0_small")["tint"], g.object("targetPuzzleBox0_1_small")["tint"]);
  expectAlike(g, "after turns and presses");
  g.script("tap Button_home\ntap Home_YES\ntap ButtonStart\ntap Button_Reset_Yes");
  EXPECT_EQ(g.object("Room2_Panel0_box_circle_left_small")["rot"][2], 0.0);
  expectAlike(g, "after starting over");
}

TEST(RoomViews, TheBatteryBoxStaysOpenOnceTheBatteryIsIn) {
  GameHarness g;
  g.continueWith({{"ItemObjectBattery", 3}});
  g.run("tap ArrowRight");
  g.run("tap ArrowRight");
  g.run("tap Room1_Panel_2_BBox_open_Button");
  EXPECT_TRUE(g.visible("Room1_Panel_2_BBox_large_open"));
  EXPECT_TRUE(g.visible("Room1_Panel_2_BBox_set"));
  EXPECT_FALSE(g.visible("Room1_Panel_2_BBox_large"));
}

}  // namespace
}  // namespace vk::test
