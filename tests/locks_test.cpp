// The five locks, driven through the real scene with taps: each lock's
// shortest solve and opening timeline, wrap-around, shared counters, taps
// after the solve, positions out of range and resets. The last suite reads
// the clue pictures in the hint close-ups and solves every lock from them
// alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "GameHarness.h"

namespace {

using nlohmann::json;
using vk::test::GameHarness;

using Rgba = std::array<double, 4>;
const Rgba kYellow{1, 235.0 / 255, 4.0 / 255, 1}, kBlue{0, 0, 1, 1}, kCyan{0, 1, 1, 1}, kGreen{0, 1, 0, 1},
    kMagenta{1, 0, 1, 1}, kRed{1, 0, 0, 1}, kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1};

bool same(const json& tint, const Rgba& c) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(tint[i].get<double>() - c[i]) > 1e-4) return false;
  return true;
}

class LockScene : public ::testing::Test {
 protected:
  GameHarness g;

  void drain() {
    g.sounds();
    g.logLines();
  }
  void tap(const std::string& name, int times = 1) {
    for (int i = 0; i < times; ++i) g.run("tap " + name);
  }
  double now() { return g.run("dump ViewStrip")["time"].get<double>(); }
  // Runs the clock on to `t` seconds of engine time.
  void until(double t) {
    const double d = t - now();
    if (d > 0) g.run("wait " + std::to_string(d));
  }
  json tint(const std::string& name) { return g.object(name)["tint"]; }
  std::string text(const std::string& name) { return g.object(name)["text"].get<std::string>(); }
  // The sound events since the last look, as "event clip #index".
  std::vector<std::string> heard() {
    std::vector<std::string> out;
    for (const json& e : g.sounds())
      out.push_back(e["event"].get<std::string>() + " " + e["clip"].get<std::string>() + " #" +
                    std::to_string(e["index"].get<int>()));
    return out;
  }
  std::vector<std::string> logged() { return g.logLines().get<std::vector<std::string>>(); }
  bool playControlsShown() { return g.visible("ArrowBack") && g.visible("Button_home") && g.visible("Button_hint"); }
  bool playControlsHidden() {
    return !g.object("ArrowBack")["shown"].get<bool>() && !g.object("Button_home")["shown"].get<bool>() &&
           !g.object("Button_hint")["shown"].get<bool>();
  }

  // Each lock's view, reached the way a player gets there.
  void openDesk(const std::string& drawerButton) {
    g.newGame();
    tap("ArrowRight");
    tap("Room1_Panel_1_desk_Button");
    tap(drawerButton);
    drain();
  }
  void openIronDoor() {
    g.newGame();
    tap("ArrowRight");
    tap("Room1_Panel_1_Hole_Button");
    tap("Room1_Panel_1_Poster_Button", 4);
    tap("Room1_Panel_1_IronHole_Button");
    drain();
  }
  void enterRoom2() {
    g.run("call PanelChanger.Room1_Panel_1_In_Room2");
    g.run("wait 4.2");
  }
  void openCircleBox() {
    g.newGame();
    enterRoom2();
    tap("Room2_Panel0_Box_Button");
    drain();
  }
  void openWallBox() {
    g.newGame();
    enterRoom2();
    tap("ArrowRight");
    tap("Room2_Panel1_wallbox_Button");
    drain();
  }
};

// ---- Desk left drawer ----

using LocksDeskLeft = LockScene;

TEST_F(LocksDeskLeft, ShortestSolveSavesAtOnceAndOpensTheDrawerTwoSecondsLater) {
  openDesk("Room1_Panel_1_DeskLeft_Button");
  // Ten taps in mixed order; the lock opens on the last, whichever wheel.
  for (const char* w : {"Left", "Center", "Right", "Left", "Center", "Left", "Center", "Left", "Right"})
    tap(std::string("Room1_Panel_1_DeskLeft_Text") + w);
  EXPECT_EQ(g.flushed("EventDeskLeftKey"), -1);
  drain();
  tap("Room1_Panel_1_DeskLeft_TextLeft");
  const double t0 = now();
  EXPECT_EQ(heard(), (std::vector<std::string>{"play lock_click #1", "play lock_solve #2"}));
  EXPECT_EQ(g.flushed("EventDeskLeftKey"), 1);
  EXPECT_EQ(text("Room1_Panel_1_DeskLeft_TextLeft") + text("Room1_Panel_1_DeskLeft_TextCenter") +
                text("Room1_Panel_1_DeskLeft_TextRight"),
            "532");
  const auto lines = logged();
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"引き出しが開いた！", "机の左の引き出しのクリア状態をセーブしました"}));

  until(t0 + 1.95);
  EXPECT_FALSE(g.visible("Room1_Panel_1_DeskLeft_Open"));
  EXPECT_TRUE(heard().empty());
  until(t0 + 2.02);
  EXPECT_TRUE(g.visible("Room1_Panel_1_DeskLeft_Open"));
  // The opening sound starts half a second into its clip.
  const json s = g.sounds();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0]["event"], "seek");
  EXPECT_EQ(s[1]["event"], "play");
  EXPECT_EQ(s[1]["index"], 3);
  EXPECT_DOUBLE_EQ(s[1]["pos"].get<double>(), 0.5);
  EXPECT_NEAR(s[1]["t"].get<double>(), t0 + 2.0, 0.02);
  EXPECT_TRUE(g.visible("Item_key"));
  logged();

  // Solved: a tap only says so.
  tap("Room1_Panel_1_DeskLeft_TextLeft");
  EXPECT_EQ(logged(), std::vector<std::string>{"既にクリアしている"});
  EXPECT_TRUE(heard().empty());
  EXPECT_EQ(text("Room1_Panel_1_DeskLeft_TextLeft"), "5");
}

TEST_F(LocksDeskLeft, EachWheelWrapsFromNineToZeroAlone) {
  openDesk("Room1_Panel_1_DeskLeft_Button");
  const std::array<std::string, 3> wheels{"Left", "Center", "Right"};
  for (size_t w = 0; w < 3; ++w) {
    const std::string name = "Room1_Panel_1_DeskLeft_Text" + wheels[w];
    tap(name, 9);
    EXPECT_EQ(text(name), "9");
    tap(name);
    EXPECT_EQ(text(name), "0") << name;
    EXPECT_EQ(g.state("DeskLeftKey", "currentText" + std::to_string(w)), 0);
  }
  EXPECT_EQ(g.flushed("EventDeskLeftKey"), -1);
}

TEST_F(LocksDeskLeft, PositionOutOfRangeClicksAndChangesNoDigit) {
  openDesk("Room1_Panel_1_DeskLeft_Button");
  for (int p : {3, -1}) {
    g.run("call Room1_Panel_1_DeskLeft_large.OnclickText " + std::to_string(p));
    EXPECT_EQ(heard(), std::vector<std::string>{"play lock_click #1"});
  }
  for (const char* w : {"Left", "Center", "Right"})
    EXPECT_EQ(text(std::string("Room1_Panel_1_DeskLeft_Text") + w), "0");
}

TEST_F(LocksDeskLeft, ResetClosesTheDrawerAndTheSameCodeOpensItAgain) {
  openDesk("Room1_Panel_1_DeskLeft_Button");
  auto solve = [&] {
    tap("Room1_Panel_1_DeskLeft_TextLeft", 5);
    tap("Room1_Panel_1_DeskLeft_TextCenter", 3);
    tap("Room1_Panel_1_DeskLeft_TextRight", 2);
  };
  solve();
  g.run("wait 2.1");
  ASSERT_TRUE(g.visible("Room1_Panel_1_DeskLeft_Open"));
  g.run("call Room1_Panel_1_DeskLeft_large.OnInitializeDeskLeft");
  EXPECT_FALSE(g.visible("Room1_Panel_1_DeskLeft_Open"));
  EXPECT_EQ(g.state("DeskLeftKey", "cleared_flg"), 0);
  for (const char* w : {"Left", "Center", "Right"})
    EXPECT_EQ(text(std::string("Room1_Panel_1_DeskLeft_Text") + w), "0");
  solve();
  EXPECT_EQ(g.state("DeskLeftKey", "cleared_flg"), 1);
  g.run("wait 2.1");
  EXPECT_TRUE(g.visible("Room1_Panel_1_DeskLeft_Open"));
}

TEST_F(LocksDeskLeft, StartingOverDuringTheOpeningKeepsTheNewGamesDrawerShut) {
  openDesk("Room1_Panel_1_DeskLeft_Button");
  tap("Room1_Panel_1_DeskLeft_TextLeft", 5);
  tap("Room1_Panel_1_DeskLeft_TextCenter", 3);
  tap("Room1_Panel_1_DeskLeft_TextRight", 2);
  drain();
  g.run("call Room1_Panel_1_DeskLeft_large.OnInitializeDeskLeft");
  g.run("wait 2.1");
  EXPECT_FALSE(g.visible("Room1_Panel_1_DeskLeft_Open"));
  EXPECT_TRUE(heard().empty());
}

// ---- Desk right drawer ----

using LocksDeskRight = LockScene;

TEST_F(LocksDeskRight, ShortestSolveOfSixTapsThenTheDrawerAfterOnePointEightSeconds) {
  openDesk("Room1_Panel_1_DeskRight_Button");
  struct Step {
    int button;
    Rgba colour;
  };
  // Yellow, blue, cyan, green, magenta, red: circle 1 ends blue, 4 cyan,
  // 3 magenta, 2 red; the fourth tap goes where a later one paints over it.
  const Step steps[] = {{0, kYellow}, {0, kBlue}, {3, kCyan}, {1, kGreen}, {2, kMagenta}, {1, kRed}};
  for (const Step& s : steps) {
    EXPECT_EQ(g.flushed("EventDeskRightKey"), -1);
    drain();
    tap("targetButton" + std::to_string(s.button));
    EXPECT_TRUE(same(tint("Room1_Panel_1_DeskRight_circle" + std::to_string(s.button + 1)), s.colour))
        << "circle " << s.button + 1;
  }
  const double t0 = now();
  EXPECT_EQ(heard(), (std::vector<std::string>{"play lock_click #1", "play lock_solve #2"}));
  EXPECT_EQ(g.flushed("EventDeskRightKey"), 1);
  EXPECT_EQ(logged(), (std::vector<std::string>{"ポジション：1、フラグ：1111",
                                                "机の右の引き出しのクリア状態をセーブしました", "引き出しが開いた！"}));
  until(t0 + 1.75);
  EXPECT_FALSE(g.visible("Room1_Panel_1_DeskRight_Open"));
  until(t0 + 1.82);
  EXPECT_TRUE(g.visible("Room1_Panel_1_DeskRight_Open"));
  EXPECT_EQ(heard(), std::vector<std::string>{"play lock_drawer #3"});
  EXPECT_TRUE(g.visible("Item_spana"));
  logged();

  tap("targetButton2");
  EXPECT_EQ(logged(), std::vector<std::string>{"既にクリアしている"});
  EXPECT_TRUE(heard().empty());
  EXPECT_TRUE(same(tint("Room1_Panel_1_DeskRight_circle3"), kMagenta));
}

TEST_F(LocksDeskRight, OneCounterForAllCirclesCyclesThroughSevenColours) {
  openDesk("Room1_Panel_1_DeskRight_Button");
  // Circle 1 four times follows the total count, not its own colour; the
  // seventh tap of the cycle is black and the next, on any circle, yellow.
  const std::pair<int, Rgba> taps[] = {{0, kYellow},  {0, kBlue}, {0, kCyan},  {0, kGreen},
                                       {3, kMagenta}, {3, kRed},  {2, kBlack}, {1, kYellow}};
  int n = 0;
  for (const auto& [button, colour] : taps) {
    tap("targetButton" + std::to_string(button));
    EXPECT_TRUE(same(tint("Room1_Panel_1_DeskRight_circle" + std::to_string(button + 1)), colour)) << "tap " << n + 1;
    EXPECT_EQ(g.state("DeskRightKey", "col_num"), (++n % 7) + 1);
  }
  EXPECT_TRUE(same(tint("Room1_Panel_1_DeskRight_circle1"), kGreen));
}

TEST_F(LocksDeskRight, ARightCircleTappedAgainLosesItsFlagUntilMadeRightAgain) {
  openDesk("Room1_Panel_1_DeskRight_Button");
  tap("targetButton0", 2);
  EXPECT_EQ(g.state("DeskRightKey", "currentText0"), 1);
  tap("targetButton0");  // cyan
  EXPECT_EQ(g.state("DeskRightKey", "currentText0"), 0);
  // Green on 2, magenta on 3 (right), red on 2 (right), black and yellow on
  // 4: three circles right, circle 1 wrong, so the drawer stays shut.
  for (int b : {1, 2, 1, 3, 3}) tap("targetButton" + std::to_string(b));
  EXPECT_EQ(g.flushed("EventDeskRightKey"), -1);
  tap("targetButton0");  // blue again
  EXPECT_EQ(g.flushed("EventDeskRightKey"), -1);
  tap("targetButton3");  // cyan: the last one right
  EXPECT_EQ(g.flushed("EventDeskRightKey"), 1);
}

TEST_F(LocksDeskRight, PositionOutOfRangeOnlyClicks) {
  openDesk("Room1_Panel_1_DeskRight_Button");
  for (int p : {4, -1}) {
    g.run("call Room1_Panel_1_DeskRight_large.ChangeCol " + std::to_string(p));
    EXPECT_EQ(heard(), std::vector<std::string>{"play lock_click #1"});
    EXPECT_TRUE(logged().empty());
  }
  EXPECT_EQ(g.state("DeskRightKey", "col_num"), 1);
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(same(tint("Room1_Panel_1_DeskRight_circle" + std::to_string(i)), kWhite));
}

TEST_F(LocksDeskRight, ResetPaintsTheCirclesWhiteAndRestartsTheCounter) {
  openDesk("Room1_Panel_1_DeskRight_Button");
  for (int b : {0, 0, 3, 1, 2, 1}) tap("targetButton" + std::to_string(b));
  g.run("wait 2");
  ASSERT_TRUE(g.visible("Room1_Panel_1_DeskRight_Open"));
  g.run("call Room1_Panel_1_DeskRight_large.OnInitializeDeskRight");
  EXPECT_FALSE(g.visible("Room1_Panel_1_DeskRight_Open"));
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(same(tint("Room1_Panel_1_DeskRight_circle" + std::to_string(i)), kWhite));
  tap("targetButton2");
  EXPECT_TRUE(same(tint("Room1_Panel_1_DeskRight_circle3"), kYellow));
}

// Both drawers leave the play controls up while they open, so a player can go
// home and start over before the delayed opening comes; the new game's drawer
// must stay shut and still open with its own code.
struct Drawer {
  const char* button;
  std::vector<std::string> solve;
  const char* open;
};
void PrintTo(const Drawer& d, std::ostream* os) { *os << d.open; }

class LocksDrawers : public LockScene, public ::testing::WithParamInterface<Drawer> {};

TEST_P(LocksDrawers, StartingOverByTapsDuringTheOpeningKeepsTheNewGamesDrawerShut) {
  const Drawer& d = GetParam();
  openDesk(d.button);
  for (const auto& t : d.solve) tap(t);
  const double t0 = now();
  g.script("tap Button_home\ntap Home_YES\ntap ButtonStart\ntap Button_Reset_Yes");
  ASSERT_LT(now() - t0, 1.0);
  until(t0 + 2.5);
  EXPECT_FALSE(g.object(d.open)["shown"].get<bool>());
  for (const std::string& s : heard()) EXPECT_EQ(s.find("lock_drawer"), std::string::npos) << s;
  EXPECT_EQ(g.run("store")["flushed"], json::parse(R"({"EventStartFlug": 1})"));

  // The same code opens the new game's drawer as usual.
  tap("ArrowRight");
  tap("Room1_Panel_1_desk_Button");
  tap(d.button);
  for (const auto& t : d.solve) tap(t);
  g.run("wait 2.1");
  EXPECT_TRUE(g.visible(d.open));
}

INSTANTIATE_TEST_SUITE_P(
    Desk, LocksDrawers,
    ::testing::Values(Drawer{"Room1_Panel_1_DeskLeft_Button",
                             {"Room1_Panel_1_DeskLeft_TextLeft", "Room1_Panel_1_DeskLeft_TextLeft",
                              "Room1_Panel_1_DeskLeft_TextLeft", "Room1_Panel_1_DeskLeft_TextLeft",
                              "Room1_Panel_1_DeskLeft_TextLeft", "Room1_Panel_1_DeskLeft_TextCenter",
                              "Room1_Panel_1_DeskLeft_TextCenter", "Room1_Panel_1_DeskLeft_TextCenter",
                              "Room1_Panel_1_DeskLeft_TextRight", "Room1_Panel_1_DeskLeft_TextRight"},
                             "Room1_Panel_1_DeskLeft_Open"},
                      Drawer{"Room1_Panel_1_DeskRight_Button",
                             {"targetButton0", "targetButton0", "targetButton3", "targetButton1", "targetButton2",
                              "targetButton1"},
                             "Room1_Panel_1_DeskRight_Open"}));

// ---- Iron-door dial ----

using LocksKeyHole = LockScene;

TEST_F(LocksKeyHole, TwentyTapsOpenTheDoorInThreeFramesOverFiveSeconds) {
  openIronDoor();
  tap("Room1_Panel_1_HoleIron_dial0", 8);
  tap("Room1_Panel_1_HoleIron_dial1", 1);
  tap("Room1_Panel_1_HoleIron_dial3", 7);
  tap("Room1_Panel_1_HoleIron_dial2", 3);
  EXPECT_EQ(g.flushed("EventKeyHole"), -1);
  drain();
  tap("Room1_Panel_1_HoleIron_dial2");
  const double t0 = now();
  EXPECT_EQ(heard(), (std::vector<std::string>{"play lock_dial #1", "play lock_solve #2"}));
  EXPECT_EQ(g.flushed("EventKeyHole"), 1);
  EXPECT_EQ(logged(),
            (std::vector<std::string>{"2KeyHoleClick!!! 8147==8147", "円形数字のクリア状態をセーブしました"}));
  EXPECT_TRUE(g.visible("Room1_Panel_1_HoleIro_open1"));
  for (int i = 0; i < 4; ++i) {
    const json dial = g.object("Room1_Panel_1_HoleIron_dial" + std::to_string(i));
    EXPECT_TRUE(dial["visible"].get<bool>());
    EXPECT_FALSE(dial["textEnabled"].get<bool>());
  }
  EXPECT_TRUE(playControlsHidden());

  until(t0 + 1.45);
  EXPECT_FALSE(g.visible("Room1_Panel_1_HoleIro_open2"));
  until(t0 + 1.52);
  EXPECT_TRUE(g.visible("Room1_Panel_1_HoleIro_open2"));
  EXPECT_EQ(heard(), std::vector<std::string>{"play lock_door #3"});
  until(t0 + 2.95);
  EXPECT_FALSE(g.visible("Room1_Panel_1_HoleIro_open3"));
  until(t0 + 3.02);
  EXPECT_TRUE(g.visible("Room1_Panel_1_HoleIro_open3"));
  until(t0 + 4.95);
  EXPECT_TRUE(playControlsHidden());
  EXPECT_FALSE(g.visible("Room1_Panel_1_HoleKey"));
  until(t0 + 5.02);
  EXPECT_TRUE(playControlsShown());
  for (const char* f : {"Room1_Panel_1_HoleIro_open1", "Room1_Panel_1_HoleIro_open2", "Room1_Panel_1_HoleIro_open3"})
    EXPECT_FALSE(g.visible(f)) << f;
  EXPECT_TRUE(g.visible("Room1_Panel_1_HoleIro_open4"));
  EXPECT_TRUE(g.visible("Room1_Panel_1_HoleKey"));
  EXPECT_EQ(text("textMassageBox"), "鍵穴だ");
  // The open door covers the dials; the keyhole is free for the key.
  EXPECT_NE(g.runError("tap Room1_Panel_1_HoleIron_dial0").find("covered by"), std::string::npos);
  g.run("tap Room1_Panel_1_HoleKey");
}

TEST_F(LocksKeyHole, ADialWrapsFromNineToZero) {
  openIronDoor();
  tap("Room1_Panel_1_HoleIron_dial3", 9);
  EXPECT_EQ(text("Room1_Panel_1_HoleIron_dial3"), "9");
  tap("Room1_Panel_1_HoleIron_dial3");
  EXPECT_EQ(text("Room1_Panel_1_HoleIron_dial3"), "0");
  EXPECT_EQ(g.state("KeyHole", "currentText3"), 0);
}

TEST_F(LocksKeyHole, WithoutASolvedFlagTheDigitsTurnOnAndMatchingAgainReopens) {
  openIronDoor();
  tap("Room1_Panel_1_HoleIron_dial0", 8);
  tap("Room1_Panel_1_HoleIron_dial1", 1);
  tap("Room1_Panel_1_HoleIron_dial2", 4);
  tap("Room1_Panel_1_HoleIron_dial3", 7);
  g.run("wait 5.1");
  drain();

  // An out-of-range position turns nothing but still runs the test: the
  // digits still read 8-1-4-7, so the door opens again.
  g.run("call KeyHoleMan.OnclickText 4");
  EXPECT_EQ(heard(), (std::vector<std::string>{"play lock_dial #1", "play lock_solve #2"}));
  EXPECT_EQ(logged(),
            (std::vector<std::string>{"4KeyHoleClick!!! 8147==8147", "円形数字のクリア状態をセーブしました"}));
  EXPECT_TRUE(g.visible("Room1_Panel_1_HoleIro_open1"));
  EXPECT_TRUE(playControlsHidden());
  g.run("wait 5.1");
  EXPECT_TRUE(playControlsShown());

  // A digit moved off and back: the hidden label follows, the door reopens.
  g.run("call KeyHoleMan.OnclickText 0");
  EXPECT_EQ(text("Room1_Panel_1_HoleIron_dial0"), "9");
  EXPECT_FALSE(g.object("Room1_Panel_1_HoleIron_dial0")["textEnabled"].get<bool>());
  EXPECT_FALSE(g.visible("Room1_Panel_1_HoleIro_open1"));
  drain();
  for (int i = 0; i < 9; ++i) g.run("call KeyHoleMan.OnclickText 0");
  EXPECT_EQ(text("Room1_Panel_1_HoleIron_dial0"), "8");
  EXPECT_TRUE(g.visible("Room1_Panel_1_HoleIro_open1"));
  EXPECT_EQ(heard().back(), "play lock_solve #2");
}

TEST_F(LocksKeyHole, ResetShowsTheDialsAgainAndClosesTheDoor) {
  openIronDoor();
  tap("Room1_Panel_1_HoleIron_dial0", 8);
  tap("Room1_Panel_1_HoleIron_dial1", 1);
  tap("Room1_Panel_1_HoleIron_dial2", 4);
  tap("Room1_Panel_1_HoleIron_dial3", 7);
  g.run("wait 5.1");
  g.run("call KeyHoleMan.OnInitialKeyHole");
  for (int i = 0; i < 4; ++i) {
    const json dial = g.object("Room1_Panel_1_HoleIron_dial" + std::to_string(i));
    EXPECT_TRUE(dial["textEnabled"].get<bool>());
    EXPECT_EQ(dial["text"], "0");
  }
  for (const char* o : {"Room1_Panel_1_HoleIro_open1", "Room1_Panel_1_HoleIro_open2", "Room1_Panel_1_HoleIro_open3",
                        "Room1_Panel_1_HoleIro_open4", "Room1_Panel_1_HoleKey"})
    EXPECT_FALSE(g.visible(o)) << o;
  tap("Room1_Panel_1_HoleIron_dial0");
  EXPECT_EQ(text("Room1_Panel_1_HoleIron_dial0"), "1");
}

TEST_F(LocksKeyHole, LoadEventOpensTheDoorOnlyWhenTheStoreSaysSolved) {
  drain();
  g.run("call KeyHoleMan.OnLoadKeyHoleEvent");
  EXPECT_TRUE(logged().empty());
  EXPECT_FALSE(g.object("Room1_Panel_1_HoleIro_open4")["shown"].get<bool>());

  g.run("save EventKeyHole 1");
  g.run("call KeyHoleMan.OnLoadKeyHoleEvent");
  EXPECT_EQ(logged(), std::vector<std::string>{"円形の数字をクリアした後の状態をロードします"});
  EXPECT_TRUE(g.object("Room1_Panel_1_HoleIro_open4")["shown"].get<bool>());
  EXPECT_TRUE(g.object("Room1_Panel_1_HoleKey")["shown"].get<bool>());
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(g.object("Room1_Panel_1_HoleIron_dial" + std::to_string(i))["textEnabled"].get<bool>());
}

TEST_F(LocksKeyHole, ContinuedGameShowsTheOpenDoorAndAReachableKeyhole) {
  g.run("save EventStartFlug 1");
  g.run("save EventPoster 1");
  g.run("save EventKeyHole 1");
  g.run("relaunch");
  tap("ButtonContinue");
  g.run("wait 1.4");
  tap("ArrowRight");
  tap("Room1_Panel_1_Hole_Button");
  EXPECT_TRUE(g.visible("Room1_Panel_1_HoleIron_large"));
  tap("Room1_Panel_1_IronHole_Button");
  EXPECT_TRUE(g.visible("Room1_Panel_1_HoleIro_open4"));
  EXPECT_TRUE(g.visible("Room1_Panel_1_HoleKey"));
  g.run("tap Room1_Panel_1_HoleKey");
}

// ---- Circle box dials ----

using LocksCircleBox = LockScene;

TEST_F(LocksCircleBox, FifteenTapsTurnTheLampGreenAndOpenTheBoxAfterOnePointFiveSeconds) {
  openCircleBox();
  EXPECT_TRUE(same(tint("Room2_Panel0_box_ramp"), kRed));
  tap("Room2_Panel0_box_button_right", 5);
  tap("Room2_Panel0_box_button_left", 7);
  tap("Room2_Panel0_box_button_center", 2);
  EXPECT_EQ(g.flushed("EventCircleBox"), -1);
  drain();
  tap("Room2_Panel0_box_button_center");
  const double t0 = now();
  EXPECT_EQ(heard(), (std::vector<std::string>{"play lock_dial #1", "play lock_solve #2"}));
  EXPECT_EQ(g.flushed("EventCircleBox"), 1);
  EXPECT_EQ(logged(), (std::vector<std::string>{"x0=-315 x1=-135 x2=-225",
                                                "サークルボックスを開けた状態をセーブしました", "クリア！！！"}));
  EXPECT_TRUE(same(tint("Room2_Panel0_box_ramp"), kGreen));
  EXPECT_TRUE(playControlsHidden());
  const std::pair<const char*, int> targets[] = {{"left", -315}, {"center", -135}, {"right", -225}};
  for (const auto& [dial, angle] : targets)
    EXPECT_EQ(g.object(std::string("Room2_Panel0_box_circle_") + dial)["rot"], json::array({0, 0, angle}));
  // Solved: while the box opens, a tap on a dial only says so.
  tap("Room2_Panel0_box_button_left");
  EXPECT_EQ(logged(), std::vector<std::string>{"なにもしない"});
  EXPECT_TRUE(heard().empty());
  EXPECT_EQ(g.object("Room2_Panel0_box_circle_left")["rot"], json::array({0, 0, -315}));

  until(t0 + 1.45);
  EXPECT_FALSE(g.visible("Room2_Panel0_box_large_open"));
  until(t0 + 1.52);
  EXPECT_TRUE(g.visible("Room2_Panel0_box_large_open"));
  EXPECT_TRUE(g.visible("Item_Battery"));
  EXPECT_TRUE(playControlsShown());
  EXPECT_EQ(heard(), std::vector<std::string>{"play lock_box #3"});
  // The open box covers the dials; the battery is free.
  EXPECT_NE(g.runError("tap Room2_Panel0_box_button_left").find("covered by"), std::string::npos);
  g.run("tap Item_Battery");
}

TEST_F(LocksCircleBox, TheEighthTurnStoresZeroButKeepsTheFullTurnOnScreen) {
  openCircleBox();
  tap("Room2_Panel0_box_button_right", 8);
  EXPECT_EQ(g.state("CircleBox", "x2"), 0);
  EXPECT_EQ(g.object("Room2_Panel0_box_circle_right")["rot"], json::array({0, 0, -360}));
  EXPECT_EQ(logged().back(), "x0=0 x1=0 x2=-360");
  tap("Room2_Panel0_box_button_right");
  EXPECT_EQ(g.state("CircleBox", "x2"), -45);
  EXPECT_EQ(g.object("Room2_Panel0_box_circle_right")["rot"], json::array({0, 0, -45}));
}

TEST_F(LocksCircleBox, PositionOutOfRangeClicksAndTurnsNothing) {
  openCircleBox();
  g.run("call CircleBoxMan.OnclickCircle 3");
  EXPECT_EQ(heard(), std::vector<std::string>{"play lock_dial #1"});
  EXPECT_TRUE(logged().empty());
  for (const char* d : {"left", "center", "right"})
    EXPECT_EQ(g.object(std::string("Room2_Panel0_box_circle_") + d)["rot"], json::array({0, 0, 0}));
}

TEST_F(LocksCircleBox, ResetTurnsTheDialsBackRelightsRedAndClosesTheBox) {
  openCircleBox();
  tap("Room2_Panel0_box_button_left", 7);
  tap("Room2_Panel0_box_button_center", 3);
  tap("Room2_Panel0_box_button_right", 5);
  g.run("wait 1.6");
  drain();
  g.run("call CircleBoxMan.OnInitialCircleBox");
  EXPECT_EQ(logged(), std::vector<std::string>{"サークルボックスをイニシャライズします"});
  EXPECT_FALSE(g.visible("Room2_Panel0_box_large_open"));
  EXPECT_TRUE(same(tint("Room2_Panel0_box_ramp"), kRed));
  for (const char* d : {"left", "center", "right"})
    EXPECT_EQ(g.object(std::string("Room2_Panel0_box_circle_") + d)["rot"], json::array({0, 0, 0}));
  tap("Room2_Panel0_box_button_left");
  EXPECT_EQ(heard(), std::vector<std::string>{"play lock_dial #1"});
  EXPECT_EQ(g.state("CircleBox", "x0"), -45);
}

// ---- Wall box colour grid ----

std::vector<Rgba> rowOf(const std::string& pattern) {
  std::vector<Rgba> out;
  for (char c : pattern) out.push_back(c == 'R' ? kRed : kWhite);
  return out;
}

class LocksWallBox : public LockScene {
 protected:
  bool rowIs(int row, const std::string& pattern) {
    const auto want = rowOf(pattern);
    for (int c = 0; c < 3; ++c)
      if (!same(tint("targetPuzzleBox" + std::to_string(row) + "_" + std::to_string(c)), want[c])) return false;
    return true;
  }
  void row(int r) { tap("Room2_Panel1_wallbox_row" + std::to_string(r)); }
};

TEST_F(LocksWallBox, SixTapsSolveThenTheGridGivesWayToAnOpeningDrawer) {
  openWallBox();
  const std::pair<int, const char*> taps[] = {{0, "RWW"}, {1, "RRW"}, {0, "RWR"}, {2, "RRR"}, {0, "WRR"}, {2, "WWR"}};
  for (const auto& [r, pattern] : taps) {
    EXPECT_EQ(g.flushed("EventWallBox"), -1);
    drain();
    row(r);
    EXPECT_TRUE(rowIs(r, pattern)) << "row " << r << " " << pattern;
  }
  const double t0 = now();
  EXPECT_EQ(heard(), (std::vector<std::string>{"play lock_grid #1", "play lock_solve #2"}));
  EXPECT_EQ(g.flushed("EventWallBox"), 1);
  EXPECT_EQ(logged(), (std::vector<std::string>{"ポジション：2、フラグ：111", "パズルが解けた!!!",
                                                "ウォールボックスを開けた状態をセーブしました"}));
  EXPECT_TRUE(playControlsHidden());
  // Solved: while the box opens, a tap on a row only says so.
  row(0);
  EXPECT_EQ(logged(), std::vector<std::string>{"既にクリアしている"});
  EXPECT_TRUE(heard().empty());
  EXPECT_TRUE(rowIs(0, "WRR"));

  until(t0 + 1.95);
  EXPECT_TRUE(g.visible("targetPuzzleBox1_1"));
  until(t0 + 2.02);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_FALSE(g.visible("targetPuzzleBox" + std::to_string(r) + "_" + std::to_string(c)));
  EXPECT_TRUE(g.visible("Room2_Panel1_wallbox_hikiClose"));
  EXPECT_FALSE(g.visible("Room2_Panel1_wallbox_hikiOpen"));
  until(t0 + 3.02);
  EXPECT_TRUE(g.visible("Room2_Panel1_wallbox_hikiOpen"));
  EXPECT_EQ(heard(), std::vector<std::string>{"play lock_drawer #3"});
  EXPECT_FALSE(g.visible("Room2_Panel1_wallbox_large_open"));
  EXPECT_TRUE(playControlsHidden());
  until(t0 + 3.52);
  EXPECT_TRUE(g.visible("Room2_Panel1_wallbox_large_open"));
  EXPECT_TRUE(g.visible("Room2_Panel1_wallbox_hikiClose"));
  EXPECT_TRUE(g.visible("Item_blueStone"));
  EXPECT_TRUE(playControlsShown());
  // The open drawer covers the grid; the blue stone is free.
  EXPECT_NE(g.runError("tap Room2_Panel1_wallbox_row0").find("covered by"), std::string::npos);
  g.run("tap Item_blueStone");
}

TEST_F(LocksWallBox, OneRowShowsTheSevenPatternsInOrderAndLosesItsMatch) {
  openWallBox();
  const char* patterns[] = {"RWW", "RRW", "RWR", "RRR", "WRR", "WWR", "WWW", "RWW"};
  for (int i = 0; i < 8; ++i) {
    row(1);
    EXPECT_TRUE(rowIs(1, patterns[i])) << "tap " << i + 1;
    // Row 1 is right only straight after the second tap.
    EXPECT_EQ(g.state("wallbox_man", "currentText1"), i == 1 ? 1 : 0);
    EXPECT_TRUE(rowIs(0, "WWW"));
  }
}

TEST_F(LocksWallBox, PositionOutOfRangeOnlyClicks) {
  openWallBox();
  g.run("call wallbox_man.ChangeColPuzzle 3");
  EXPECT_EQ(heard(), std::vector<std::string>{"play lock_grid #1"});
  EXPECT_TRUE(logged().empty());
  EXPECT_EQ(g.state("wallbox_man", "col_num"), 1);
}

TEST_F(LocksWallBox, ResetBringsBackAWhiteGridAndRestartsTheCounter) {
  openWallBox();
  for (int r : {0, 1, 0, 2, 0, 2}) row(r);
  g.run("wait 3.6");
  g.run("call wallbox_man.OnInitialize_wallbox");
  for (int r = 0; r < 3; ++r) {
    EXPECT_TRUE(rowIs(r, "WWW"));
    EXPECT_TRUE(g.visible("targetPuzzleBox" + std::to_string(r) + "_0"));
  }
  for (const char* o :
       {"Room2_Panel1_wallbox_hikiClose", "Room2_Panel1_wallbox_hikiOpen", "Room2_Panel1_wallbox_large_open"})
    EXPECT_FALSE(g.visible(o)) << o;
  row(2);
  EXPECT_TRUE(rowIs(2, "RWW"));
}

// ---- Opened locks after Continue ----

// A continued game shows an opened lock's end picture over controls whose
// lock starts unsolved again; no corner of any control may peek out from
// under it, or a tap there would click and turn a hidden part.
struct Restored {
  const char* key;
  std::vector<std::string> way;
  const char* cover;
  std::vector<std::string> controls;
};
void PrintTo(const Restored& r, std::ostream* os) { *os << r.key; }

class LocksRestored : public LockScene, public ::testing::WithParamInterface<Restored> {};

TEST_P(LocksRestored, TheOpenedPictureCoversEveryControlOfItsLock) {
  const Restored& r = GetParam();
  g.continueWith({{r.key, 1}, {"EventPoster", 1}});
  for (const auto& line : r.way) g.run(line);
  ASSERT_TRUE(g.visible(r.cover));
  eng::Engine& e = g.engine();
  for (const std::string& name : r.controls) {
    const eng::Object* o = e.scene().get(name);
    ASSERT_TRUE(o->visible()) << name;
    const float hx = o->size.x / 2 - 1, hy = o->size.y / 2 - 1;
    for (const eng::Vec2 corner : {eng::Vec2{-hx, -hy}, eng::Vec2{hx, -hy}, eng::Vec2{-hx, hy}, eng::Vec2{hx, hy}}) {
      const eng::Vec2 at = e.scene().worldToScreen(o->worldTransform().apply(corner));
      EXPECT_NE(e.hitTest(at), o) << name << " at " << at.x << ", " << at.y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Continue, LocksRestored,
    ::testing::Values(
        Restored{"EventKeyHole",
                 {"tap ArrowRight", "tap Room1_Panel_1_Hole_Button", "tap Room1_Panel_1_IronHole_Button"},
                 "Room1_Panel_1_HoleIro_open4",
                 {"Room1_Panel_1_HoleIron_dial0", "Room1_Panel_1_HoleIron_dial1", "Room1_Panel_1_HoleIron_dial2",
                  "Room1_Panel_1_HoleIron_dial3"}},
        Restored{"EventCircleBox",
                 {"call PanelChanger.Room1_Panel_1_In_Room2", "wait 4.2", "tap Room2_Panel0_Box_Button"},
                 "Room2_Panel0_box_large_open",
                 {"Room2_Panel0_box_button_left", "Room2_Panel0_box_button_center", "Room2_Panel0_box_button_right"}},
        Restored{"EventWallBox",
                 {"call PanelChanger.Room1_Panel_1_In_Room2", "wait 4.2", "tap ArrowRight",
                  "tap Room2_Panel1_wallbox_Button"},
                 "Room2_Panel1_wallbox_large_open",
                 {"Room2_Panel1_wallbox_row0", "Room2_Panel1_wallbox_row1", "Room2_Panel1_wallbox_row2"}}));

// ---- The clues solve the locks ----

// Each test opens the clue close-ups by taps, reads what a player sees there
// and solves the lock from that alone.
class LocksClues : public LockScene {
 protected:
  void openClue(const std::vector<std::string>& taps) {
    g.newGame();
    for (const auto& t : taps) tap(t);
  }
  Rgba colourOf(const std::string& name) {
    const json t = tint(name);
    return {t[0].get<double>(), t[1].get<double>(), t[2].get<double>(), t[3].get<double>()};
  }
  static bool near(const Rgba& a, const Rgba& b) {
    for (int i = 0; i < 4; ++i)
      if (std::abs(a[i] - b[i]) > 1e-4) return false;
    return true;
  }
};

TEST_F(LocksClues, TheOneRightEquationOnTheWallGivesTheLeftDrawersCode) {
  openClue({"Room1_Panel_0_hint1_Button"});
  std::vector<std::array<int, 3>> right;
  for (int i = 1; i <= 3; ++i) {
    const std::string name = "Room1_Panel_0_hint1_clue_line" + std::to_string(i);
    ASSERT_TRUE(g.visible(name));
    int a = 0, b = 0, c = 0;
    char op = 0;
    ASSERT_EQ(std::sscanf(text(name).c_str(), "%d %c %d = %d", &a, &op, &b, &c), 4) << text(name);
    if ((op == '+' ? a + b : a - b) == c) right.push_back({a, b, c});
  }
  ASSERT_EQ(right.size(), 1u) << "exactly one equation must be right";
  tap("ArrowBack");
  tap("ArrowRight");
  tap("Room1_Panel_1_desk_Button");
  tap("Room1_Panel_1_DeskLeft_Button");
  tap("Room1_Panel_1_DeskLeft_TextLeft", right[0][0]);
  tap("Room1_Panel_1_DeskLeft_TextCenter", right[0][1]);
  tap("Room1_Panel_1_DeskLeft_TextRight", right[0][2]);
  EXPECT_EQ(g.flushed("EventDeskLeftKey"), 1);
}

TEST_F(LocksClues, TheColourRingOnTheWallAndTheCardOnTheDeskOpenTheRightDrawer) {
  openClue({"Room1_Panel_0_hint2_Button"});
  std::vector<Rgba> ring;
  for (int k = 1; k <= 7; ++k) {
    const std::string name = "Room1_Panel_0_hint2_clue_colour" + std::to_string(k);
    ASSERT_TRUE(g.visible(name));
    ring.push_back(colourOf(name));
  }
  // The ring starts where the drawer's circles start, before the first press.
  const Rgba start = colourOf("Room1_Panel_0_hint2_clue_startDisc");
  tap("ArrowBack");
  tap("ArrowRight");
  tap("Room1_Panel_1_desk_Button");
  tap("Room1_Panel_1_DeskHint_Button");
  std::vector<Rgba> card;
  for (int i = 1; i <= 4; ++i) {
    const std::string name = "Room1_Panel_1_DeskHint_clue_circle" + std::to_string(i);
    ASSERT_TRUE(g.visible(name));
    card.push_back(colourOf(name));
  }
  tap("ArrowBack");
  tap("Room1_Panel_1_DeskRight_Button");
  for (int i = 1; i <= 4; ++i)
    EXPECT_TRUE(near(colourOf("Room1_Panel_1_DeskRight_circle" + std::to_string(i)), start)) << "circle " << i;
  // Circle by circle, tap on until the ring says its colour comes next.
  int next = 0;
  for (int i = 0; i < 4; ++i) {
    const auto at = std::find_if(ring.begin(), ring.end(), [&](const Rgba& c) { return near(c, card[i]); });
    ASSERT_NE(at, ring.end()) << "card colour " << i + 1 << " is not on the ring";
    const int want = static_cast<int>(at - ring.begin());
    do {
      tap("targetButton" + std::to_string(i));
      EXPECT_TRUE(near(colourOf("Room1_Panel_1_DeskRight_circle" + std::to_string(i + 1)), ring[next]))
          << "the drawer's colours must follow the ring";
      next = (next + 1) % 7;
    } while ((next + 6) % 7 != want);
  }
  EXPECT_EQ(g.flushed("EventDeskRightKey"), 1);
}

TEST_F(LocksClues, TheNoteUnderTheDeskReadFromTheLeftClockwiseOpensTheIronDoor) {
  openClue({"ArrowRight", "Room1_Panel_1_desk_Button", "Room1_Panel_1_DeskHint_Button"});
  std::string code;
  for (const char* at : {"left", "top", "right", "bottom"}) {
    const std::string name = std::string("Room1_Panel_1_DeskHint_clue_digit_") + at;
    ASSERT_TRUE(g.visible(name));
    code += text(name);
  }
  // The hint dialog's last word on it: the leftmost digit is 8.
  ASSERT_EQ(code.size(), 4u);
  EXPECT_EQ(code[0], '8');
  tap("ArrowBack");
  tap("ArrowBack");
  tap("Room1_Panel_1_Hole_Button");
  tap("Room1_Panel_1_Poster_Button", 4);
  tap("Room1_Panel_1_IronHole_Button");
  for (int i = 0; i < 4; ++i) tap("Room1_Panel_1_HoleIron_dial" + std::to_string(i), code[i] - '0');
  EXPECT_EQ(g.flushed("EventKeyHole"), 1);
}

TEST_F(LocksClues, TheDialPictureInRoomOneOpensTheBoxInRoomTwo) {
  openClue({"ArrowRight", "ArrowRight", "Room1_Panel_2_Hint_Button"});
  std::vector<int> turns;
  for (const char* d : {"left", "center", "right"}) {
    const std::string name = std::string("Room1_Panel_2_Hint1_clue_dial_") + d;
    ASSERT_TRUE(g.visible(name));
    const int rot = static_cast<int>(g.object(name)["rot"][2].get<double>());
    ASSERT_EQ(rot % 45, 0);
    turns.push_back(((-rot / 45) % 8 + 8) % 8);
  }
  tap("ArrowBack");
  enterRoom2();
  tap("Room2_Panel0_Box_Button");
  tap("Room2_Panel0_box_button_left", turns[0]);
  tap("Room2_Panel0_box_button_center", turns[1]);
  tap("Room2_Panel0_box_button_right", turns[2]);
  EXPECT_EQ(g.flushed("EventCircleBox"), 1);
}

TEST_F(LocksClues, ThreeGridPiecesAndThePatternOrderOpenTheWallBox) {
  // Row 0 and the order next to the box, row 1 in the next view, row 2 in
  // room 1.
  auto readRow = [&](const std::string& clue, int r) {
    std::string pattern;
    for (int c = 0; c < 3; ++c) {
      const std::string name =
          (clue == "targetPuzzleBox" ? clue : clue + "_cell") + std::to_string(r) + "_" + std::to_string(c);
      EXPECT_TRUE(g.visible(name));
      pattern += near(colourOf(name), kRed) ? 'R' : 'W';
    }
    return pattern;
  };
  openClue({"ArrowLeft", "Room1_Panel_3_hint2_Button"});
  std::string target[3];
  target[2] = readRow("Room1_Panel_3_Hint2_clue", 2);
  tap("ArrowBack");
  enterRoom2();
  tap("ArrowRight");
  tap("Room2_Panel1_hint_Button");
  target[0] = readRow("Room2_Panel1_hint_clue", 0);
  std::vector<std::string> order;
  for (int k = 1; k <= 7; ++k) {
    std::string p;
    for (int c = 0; c < 3; ++c)
      p += near(colourOf("Room2_Panel1_hint_clue_order" + std::to_string(k) + "_" + std::to_string(c)), kRed) ? 'R'
                                                                                                              : 'W';
    order.push_back(p);
  }
  tap("ArrowBack");
  tap("ArrowRight");
  tap("Room2_Panel2_hint1_Button");
  target[1] = readRow("Room2_Panel2_hint1_clue", 1);
  tap("ArrowBack");
  tap("ArrowLeft");
  tap("Room2_Panel1_wallbox_Button");
  int next = 0;
  for (int r = 0; r < 3; ++r) {
    const auto at = std::find(order.begin(), order.end(), target[r]);
    ASSERT_NE(at, order.end()) << target[r];
    const int want = static_cast<int>(at - order.begin());
    do {
      tap("Room2_Panel1_wallbox_row" + std::to_string(r));
      EXPECT_EQ(readRow("targetPuzzleBox", r), order[next]) << "the box's patterns must follow the order";
      next = (next + 1) % 7;
    } while ((next + 6) % 7 != want);
  }
  EXPECT_EQ(g.flushed("EventWallBox"), 1);
}

}  // namespace
