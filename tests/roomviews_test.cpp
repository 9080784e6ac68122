// Room views show what their close-ups show: opened boxes, fitted stones, the
// battery in its box and the items still lying about have small copies in the
// room view. Each copy is a child of the close-up's own picture, so it shows
// exactly when that picture does, whether a tap or Continue showed it.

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
