// The dimmed places of the home and hint buttons tell the player to wait
// while an effect runs with the controls hidden; they must never stand there
// once nothing is left to wait for (the open exit door keeps the controls
// hidden for good).

#include <fstream>
#include <string>

#include "GameHarness.h"

namespace vk::test {
namespace {

// A dimmed place is in sight when it is drawn and its button, drawn over it,
// is not.
bool dimmedSeen(GameHarness& g) {
  eng::Scene& s = g.engine().scene();
  return (s.get("HomeButton_dimmed")->visible() && !s.get("Button_home")->visible()) ||
         (s.get("HintButton_dimmed")->visible() && !s.get("Button_hint")->visible());
}

TEST(DimmedControls, ShowOnlyWhileSomethingIsLeftToWaitForThroughTheWholeGame) {
  GameHarness g;
  int seen = 0, idleSeen = 0;
  g.session().runFrame = [&](double dt) {
    g.engine().frame(dt);
    if (!dimmedSeen(g)) return;
    ++seen;
    if (g.engine().scheduler().idle()) ++idleSeen;
  };
  std::ifstream in(std::string(VORNICK_TEST_DIR) + "/scripts/full_game.txt");
  std::string last;
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '#') {
      if (!last.empty()) g.run(last);
      last = l;
    }
  // All but the last tap, on the open door, which leads to the ending screen:
  // the door has opened, the controls stay hidden, and no dimmed place is left.
  ASSERT_EQ(last, "tap DoorOpenIMG_3");
  g.run("wait 1");
  g.session().runFrame = nullptr;
  EXPECT_TRUE(g.visible("DoorOpenIMG_3"));
  EXPECT_FALSE(g.visible("Button_home"));
  EXPECT_FALSE(dimmedSeen(g));
  EXPECT_GT(seen, 0) << "the effects of the game show the dimmed places";
  EXPECT_EQ(idleSeen, 0) << "frames with a dimmed place and nothing left to wait for";
}

TEST(DimmedControls, StandInForTheControlsWhileTheDoorOpens) {
  GameHarness g;
  g.continueWith({{"ItemObjectGreen", 1}, {"ItemObjectRed", 1}, {"ItemObjectBlue", 1}});
  g.script(
      "tap ArrowRight\ntap ArrowRight\ntap Room1_Panel_2_DoorPanel_Button\ntap box0\ntap DoorPanel_Place_Green\n"
      "tap box6\ntap DoorPanel_Place_Red\ntap box7\ntap DoorPanel_Place_Blue");
  for (double t : {0.5, 1.5, 2.5, 3.5, 4.5}) {
    SCOPED_TRACE(t);
    EXPECT_TRUE(dimmedSeen(g));
    g.run("wait 1");
  }
  g.run("wait 0.1");
  EXPECT_TRUE(g.visible("DoorOpenIMG_3"));
  EXPECT_FALSE(g.visible("HomeButton_dimmed"));
  EXPECT_FALSE(g.visible("HintButton_dimmed"));
}

}  // namespace
}  // namespace vk::test
