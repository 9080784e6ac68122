// The tunnel between the rooms: the move, the black cover, the white flash and
// the arrows' cycle afterwards, frame by frame on the real scene.

#include <string>
#include <vector>

#include "GameHarness.h"

namespace vk::test {
namespace {

std::string message(GameHarness& g) { return g.engine().scene().get("textMassageBox")->label->text; }

bool coverShown(GameHarness& g) { return g.visible("Room1_Panel_1_In_Room2_black"); }

void controls(GameHarness& g, bool shown, const std::string& where) {
  SCOPED_TRACE(where);
  for (const char* o : {"Button_hint", "Button_home", "ArrowRight", "ArrowLeft"}) EXPECT_EQ(g.visible(o), shown) << o;
  EXPECT_FALSE(g.visible("ArrowBack"));
}

// From the frame of the tap on: the cover with its message, sound and hidden
// controls for 3 s, then the flash fading from 0.99 by 0.01 a frame (each
// 0.01 s wait lasts one frame at 60 fps) with the controls back.
void checkPassage(GameHarness& g, const std::string& hotspotUnderCover) {
  EXPECT_TRUE(coverShown(g));
  EXPECT_EQ(message(g), "トンネルに入った");
  controls(g, false, "under the cover");
  const std::vector<Sound> sounds = g.played();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].object, "ViewStrip");
  EXPECT_EQ(sounds[0].text, "play room_tunnel #7");
  EXPECT_EQ(g.logLines(), json({"トンネルを渡る"}));
  EXPECT_NE(g.runError("tap " + hotspotUnderCover).find("covered by \"Room1_Panel_1_In_Room2_black\""),
            std::string::npos);

  const double start = g.engine().time();
  while (coverShown(g) && g.engine().time() - start < 4) {
    EXPECT_EQ(message(g), "トンネルに入った");
    EXPECT_FALSE(g.visible("WhiteImage"));
    g.run("frames 1");
  }
  EXPECT_NEAR(g.engine().time() - start, 3.0, 1.0 / 60 + 1e-6);

  std::vector<double> alphas;
  controls(g, true, "at the flash");
  EXPECT_EQ(message(g), "");
  while (g.visible("WhiteImage") && alphas.size() < 200) {
    alphas.push_back(g.object("WhiteImage")["tint"][3].get<double>());
    g.run("frames 1");
  }
  ASSERT_EQ(alphas.size(), 100u);
  for (size_t i = 0; i < alphas.size(); ++i) EXPECT_NEAR(alphas[i], 0.99 - 0.01 * i, 1e-3) << i;
  EXPECT_NEAR(g.object("WhiteImage")["tint"][3].get<double>(), 0.0, 1e-3);
  EXPECT_TRUE(g.heard().empty());
}

json stripPos(GameHarness& g) { return g.object("ViewStrip")["pos"]; }

TEST(Passage, TunnelLeadsToRoom2AndBackWithTheArrowsOfEachRoom) {
  GameHarness g;
  g.newGame();
  // Room 1's end is tapped inside the iron-door close-up: the handler puts the
  // player at layer 0 all the same.
  g.script("tap ArrowRight\ntap Room1_Panel_1_Hole_Button\nsounds\nlog");
  g.engine().scene().get("textMassageBox")->label->text = "メモ";
  g.run("call PanelChanger.Room1_Panel_1_In_Room2");
  EXPECT_EQ(g.state("PanelChanger", "room2_flug"), 1);
  EXPECT_EQ(g.state("PanelChanger", "position_val"), -5000);
  EXPECT_EQ(g.state("PanelChanger", "position_layer"), 0);
  EXPECT_EQ(stripPos(g), json({-5000, 0, 0}));
  checkPassage(g, "Room2_Panel0_Box_Button");

  struct Step {
    const char* arrow;
    int x;
  };
  for (const Step& s : {Step{"ArrowRight", -6000}, Step{"ArrowLeft", -5000}, Step{"ArrowLeft", -8000},
                        Step{"ArrowRight", -5000}, Step{"ArrowLeft", -8000}, Step{"ArrowLeft", -7000}}) {
    g.run(std::string("tap ") + s.arrow);
    EXPECT_EQ(stripPos(g), json({s.x, 0, 0})) << s.arrow << " to " << s.x;
  }
  EXPECT_EQ(g.logLines(), json::array());  // arrow steps in room 2 write no position line
  g.run("sounds");

  // Room 2's end lies in its view 2.
  g.run("tap Room2_Panel_2_In_Room1");
  EXPECT_EQ(g.state("PanelChanger", "room2_flug"), 0);
  EXPECT_EQ(g.state("PanelChanger", "position_val"), -4000);
  EXPECT_EQ(stripPos(g), json({-4000, 0, 0}));
  checkPassage(g, "Room1_Panel_3_Box_Button");

  g.run("tap ArrowRight");
  EXPECT_EQ(stripPos(g), json({-1000, 0, 0}));
  g.script("tap ArrowLeft\ntap ArrowLeft");
  EXPECT_EQ(stripPos(g), json({-3000, 0, 0}));
}

}  // namespace
}  // namespace vk::test
