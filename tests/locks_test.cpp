// The five locks, driven through the real scene with taps: each lock's
// shortest solve and opening timeline, wrap-around, shared counters and taps
// after the solve; then positions out of range and resets, one table each for
// all five. The last suite reads the clue pictures in the hint close-ups and
// solves every lock from them alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "Timeline.h"

namespace {

using nlohmann::json;
using vk::test::expectTimeline;
using vk::test::GameHarness;
using vk::test::plus;

using Rgba = std::array<double, 4>;
// Components are fractions from 0 to 1 in the order red, green, blue, alpha. Yellow is written as
// bytes over 255, so its green is about 0.922; rounding it to plain {1, 1, 0} would be off by
// about 0.078, far beyond the 1e-4 that same allows.
const Rgba kYellow{1, 235.0 / 255, 4.0 / 255, 1}, kBlue{0, 0, 1, 1}, kCyan{0, 1, 1, 1}, kGreen{0, 1, 0, 1},
    kMagenta{1, 0, 1, 1}, kRed{1, 0, 0, 1}, kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1};

// Compares all four channels, alpha included. The tolerance takes up the rounding of stored tints
// but is far below one 8-bit step (1/255, about 0.0039), so two neighbouring byte values still
// count as different.
bool same(const json& tint, const Rgba& c) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(tint[i].get<double>() - c[i]) > 1e-4) return false;
  return true;
}

// Added to the pictures expected at the end of an opening for the locks that hide these controls
// while they open: iron door, circle box and wall box. The drawers' timelines leave it out because
// their controls stay up.
const std::vector<std::string> kPlayControls = {"ArrowBack", "Button_home", "Button_hint"};

// `times` taps on `name`.
std::vector<std::string> taps(const std::string& name, int times) { return std::vector<std::string>(times, name); }

// Shared by all the suites below. The openers have to stay public, because the Lock constants take
// their addresses from outside the class.
class LockScene : public ::testing::Test {
 public:
  GameHarness g;

  // Throws away the sounds and log lines gathered so far, so that the next heard() and logged()
  // hold only what follows. Without it the exact comparisons in the tests would also see the taps
  // that led up to the step being checked.
  void drain() {
    g.sounds();
    g.logLines();
  }
  void tap(const std::string& name, int times = 1) {
    for (int i = 0; i < times; ++i) g.run("tap " + name);
  }
  json tint(const std::string& name) { return g.object(name)["tint"]; }
  std::string text(const std::string& name) { return g.object(name)["text"].get<std::string>(); }
  std::vector<std::string> heard() { return g.heard(); }
  std::vector<std::string> logged() { return g.logLines().get<std::vector<std::string>>(); }
  bool playControlsShown() { return g.visible("ArrowBack") && g.visible("Button_home") && g.visible("Button_hint"); }
  // Not the negation of playControlsShown: it asks for all three to be switched off, so a set that
  // is only partly hidden fails both checks.
  bool playControlsHidden() {
    return !g.object("ArrowBack")["shown"].get<bool>() && !g.object("Button_home")["shown"].get<bool>() &&
           !g.object("Button_hint")["shown"].get<bool>();
  }

  // Each lock's view, reached the way a player gets there.
  void openDesk(const std::string& drawerButton) {
    // Begins with a new game, so the wheels and circles stand at their start whatever ran before,
    // and ends with a drain, so the walk to the drawer leaves no sound or log line behind for the
    // test to trip over.
    g.newGame();
    tap("ArrowRight");
    tap("Room1_Panel_1_desk_Button");
    tap(drawerButton);
    drain();
  }
  void openDeskLeft() { openDesk("Room1_Panel_1_DeskLeft_Button"); }
  void openDeskRight() { openDesk("Room1_Panel_1_DeskRight_Button"); }
  void openIronDoor() {
    g.newGame();
    tap("ArrowRight");
    tap("Room1_Panel_1_Hole_Button");
    // On the way from a new game the poster is tapped four times before the iron hole. The tests
    // that continue a saved game store EventPoster as 1 and skip these taps.
    tap("Room1_Panel_1_Poster_Button", 4);
    tap("Room1_Panel_1_IronHole_Button");
    drain();
  }
  void enterRoom2() {
    // Calls the room change directly, so a lock in room 2 can be tested without solving anything
    // in room 1. The settle lets the change finish before the next tap. It starts no new game, so
    // the clue tests can use it halfway through.
    g.run("call PanelChanger.Room1_Panel_1_In_Room2");
    g.settle();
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
  // The nine taps leave the wheels at 4-3-2, one short of 5-3-2, so nothing may be saved yet. The
  // helper gives -1 as long as the key has not been saved.
  EXPECT_EQ(g.flushed("EventDeskLeftKey"), -1);
  drain();
  tap("Room1_Panel_1_DeskLeft_TextLeft");
  // The moment of the solving tap. The times in expectTimeline count from here, so it has to be
  // read before anything else lets the clock run on.
  const double t0 = g.now();
  EXPECT_EQ(heard(), (std::vector<std::string>{"play lock_click #1", "play lock_solve #2"}));
  EXPECT_EQ(g.flushed("EventDeskLeftKey"), 1);
  EXPECT_EQ(text("Room1_Panel_1_DeskLeft_TextLeft") + text("Room1_Panel_1_DeskLeft_TextCenter") +
                text("Room1_Panel_1_DeskLeft_TextRight"),
            "532");
  const auto lines = logged();
  // Only the last two lines are compared; what the tap logs before them is not checked here. The
  // subtraction needs at least two lines to be there.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"引き出しが開いた！", "机の左の引き出しのクリア状態をセーブしました"}));

  // The opening sound starts half a second into its clip.
  expectTimeline(
      g, t0,
      {{2, {"Room1_Panel_1_DeskLeft_Open", "Item_key"}, {}, {"seek lock_drawer #3 @0.5", "play lock_drawer #3 @0.5"}}});
  // Called only to empty the log, so that the comparison after the next tap sees that tap's line
  // alone.
  logged();

  // Solved: a tap only says so.
  tap("Room1_Panel_1_DeskLeft_TextLeft");
  EXPECT_EQ(logged(), std::vector<std::string>{"既にクリアしている"});
  EXPECT_TRUE(heard().empty());
  // The wheel still reads 5: a tap after the solve must not turn it on to 6.
  EXPECT_EQ(text("Room1_Panel_1_DeskLeft_TextLeft"), "5");
}

TEST_F(LocksDeskLeft, EachWheelWrapsFromNineToZeroAlone) {
  openDesk("Room1_Panel_1_DeskLeft_Button");
  const std::array<std::string, 3> wheels{"Left", "Center", "Right"};
  // Each wheel is brought back to 0 before the next one is touched, so the others always read 0
  // and the digits never pass through 5-3-2. That is why the lock must still be unsaved at the
  // end, although the left wheel passes 5 on its way.
  for (size_t w = 0; w < 3; ++w) {
    const std::string name = "Room1_Panel_1_DeskLeft_Text" + wheels[w];
    tap(name, 9);
    EXPECT_EQ(text(name), "9");
    tap(name);
    EXPECT_EQ(text(name), "0") << name;
    // The label and the number behind it are checked separately, since a wheel could show "0"
    // while its stored digit had run on to 10.
    EXPECT_EQ(g.state("DeskLeftKey", "currentText" + std::to_string(w)), 0);
  }
  EXPECT_EQ(g.flushed("EventDeskLeftKey"), -1);
}

TEST_F(LocksDeskLeft, StartingOverDuringTheOpeningKeepsTheNewGamesDrawerShut) {
  openDesk("Room1_Panel_1_DeskLeft_Button");
  tap("Room1_Panel_1_DeskLeft_TextLeft", 5);
  tap("Room1_Panel_1_DeskLeft_TextCenter", 3);
  tap("Room1_Panel_1_DeskLeft_TextRight", 2);
  // Drops the sounds of the solve itself, so an empty heard() at the end proves that the drawer's
  // delayed sound never came.
  drain();
  // The reset comes before the two seconds of the opening are over. The settle after it then runs
  // past that moment, so an opening that had not been cancelled would show its picture and play
  // its sound.
  g.run("call Room1_Panel_1_DeskLeft_large.OnInitializeDeskLeft");
  g.settle();
  EXPECT_FALSE(g.visible("Room1_Panel_1_DeskLeft_Open"));
  EXPECT_TRUE(heard().empty());
}

// ---- Desk right drawer ----

using LocksDeskRight = LockScene;

TEST_F(LocksDeskRight, ShortestSolveOfSixTapsThenTheDrawerAfterOnePointEightSeconds) {
  openDesk("Room1_Panel_1_DeskRight_Button");
  struct Step {
    // Counted from 0, while the circles are numbered from 1: button 3 paints circle 4.
    int button;
    Rgba colour;
  };
  // Yellow, blue, cyan, green, magenta, red: circle 1 ends blue, 4 cyan,
  // 3 magenta, 2 red; the fourth tap goes where a later one paints over it.
  const Step steps[] = {{0, kYellow}, {0, kBlue}, {3, kCyan}, {1, kGreen}, {2, kMagenta}, {1, kRed}};
  for (const Step& s : steps) {
    // Checked before each tap, the sixth included, so the test also fails if the lock opens early.
    // The drain beside it leaves only the last tap's sounds and lines for the comparisons after
    // the loop.
    EXPECT_EQ(g.flushed("EventDeskRightKey"), -1);
    drain();
    tap("targetButton" + std::to_string(s.button));
    EXPECT_TRUE(same(tint("Room1_Panel_1_DeskRight_circle" + std::to_string(s.button + 1)), s.colour))
        << "circle " << s.button + 1;
  }
  const double t0 = g.now();
  EXPECT_EQ(heard(), (std::vector<std::string>{"play lock_click #1", "play lock_solve #2"}));
  EXPECT_EQ(g.flushed("EventDeskRightKey"), 1);
  // The position is the index of the last button tapped (1), and the four flags stand for the four
  // circles, all right by now.
  EXPECT_EQ(logged(), (std::vector<std::string>{"ポジション：1、フラグ：1111",
                                                "机の右の引き出しのクリア状態をセーブしました", "引き出しが開いた！"}));
  expectTimeline(g, t0, {{1.8, {"Room1_Panel_1_DeskRight_Open", "Item_spana"}, {}, {"play lock_drawer #3"}}});
  logged();

  tap("targetButton2");
  EXPECT_EQ(logged(), std::vector<std::string>{"既にクリアしている"});
  EXPECT_TRUE(heard().empty());
  // The solve used up six colours of the cycle, so a seventh counted tap would have turned this
  // circle black. Still magenta means the tap was ignored.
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
    // The counter holds the number of the colour that comes next, from 1 to 7. After the first tap
    // it is 1 % 7 + 1 = 2, after the seventh 7 % 7 + 1 = 1, and after the eighth 2 again.
    EXPECT_EQ(g.state("DeskRightKey", "col_num"), (++n % 7) + 1);
  }
  // Circle 1 keeps the green of the fourth tap: the four later taps moved the shared counter on
  // but painted other circles.
  EXPECT_TRUE(same(tint("Room1_Panel_1_DeskRight_circle1"), kGreen));
}

TEST_F(LocksDeskRight, ARightCircleTappedAgainLosesItsFlagUntilMadeRightAgain) {
  openDesk("Room1_Panel_1_DeskRight_Button");
  // The first two taps of the cycle are yellow and blue, and blue is what circle 1 needs, so its
  // flag goes up. The third tap paints it cyan and takes the flag away again.
  tap("targetButton0", 2);
  EXPECT_EQ(g.state("DeskRightKey", "currentText0"), 1);
  tap("targetButton0");  // cyan
  EXPECT_EQ(g.state("DeskRightKey", "currentText0"), 0);
  // Green on 2, magenta on 3 (right), red on 2 (right), black and yellow on
  // 4: three circles right, circle 1 wrong, so the drawer stays shut.
  for (int b : {1, 2, 1, 3, 3}) tap("targetButton" + std::to_string(b));
  EXPECT_EQ(g.flushed("EventDeskRightKey"), -1);
  // Eight taps have gone by, the eighth being yellow, so the shared counter gives blue to this tap
  // and cyan to the next. Those are the colours circles 1 and 4 need, while 2 and 3 are already
  // right from the magenta and red taps.
  tap("targetButton0");  // blue again
  EXPECT_EQ(g.flushed("EventDeskRightKey"), -1);
  tap("targetButton3");  // cyan: the last one right
  EXPECT_EQ(g.flushed("EventDeskRightKey"), 1);
}

// Both drawers leave the play controls up while they open, so a player can go
// home and start over before the delayed opening comes; the new game's drawer
// must stay shut and still open with its own code.
struct Drawer {
  const char* button;
  std::vector<std::string> solve;
  const char* open;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the type. Without it a failing case would be reported as the raw bytes of the struct instead of
// a name.
void PrintTo(const Drawer& d, std::ostream* os) { *os << d.open; }

class LocksDrawers : public LockScene, public ::testing::WithParamInterface<Drawer> {};

TEST_P(LocksDrawers, StartingOverByTapsDuringTheOpeningKeepsTheNewGamesDrawerShut) {
  const Drawer& d = GetParam();
  openDesk(d.button);
  for (const auto& t : d.solve) tap(t);
  const double t0 = g.now();
  // The four taps run as one script straight after the solve, so that little game time passes
  // before the new game has begun.
  g.script("tap Button_home\ntap Home_YES\ntap ButtonStart\ntap Button_Reset_Yes");
  // Guards the test itself. The drawers open after 1.8 and 2 seconds, so a restart that took
  // longer would come after the opening, and the checks below would no longer be about a pending
  // one.
  ASSERT_LT(g.now() - t0, 1.0);
  g.settle();
  // Reads the object's own shown flag rather than asking whether it is visible: the new game
  // stands in another view, where the picture would be out of sight even if it had been switched
  // on.
  EXPECT_FALSE(g.object(d.open)["shown"].get<bool>());
  // The taps of the restart may make sounds of their own, so only the drawer's sound is ruled out
  // instead of asking for silence.
  for (const std::string& s : heard()) EXPECT_EQ(s.find("lock_drawer"), std::string::npos) << s;
  // The solve was saved at once, before the restart. An exact match therefore shows that the reset
  // wiped that key and left only the mark of a started game.
  EXPECT_EQ(g.run("store")["flushed"], json::parse(R"({"EventStartFlug": 1})"));

  // The same code opens the new game's drawer as usual.
  tap("ArrowRight");
  tap("Room1_Panel_1_desk_Button");
  tap(d.button);
  for (const auto& t : d.solve) tap(t);
  g.settle();
  EXPECT_TRUE(g.visible(d.open));
}

// One entry for each tap, in order. For the left drawer only the counts matter (5, 3 and 2); for
// the right one the order does too, since its colours come from a counter shared by all four
// circles.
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
  // Eight, one, seven and three taps make nineteen and leave the dials at 8-1-3-7. Dial 2 is kept
  // one short so that the twentieth tap completes 8-1-4-7.
  tap("Room1_Panel_1_HoleIron_dial0", 8);
  tap("Room1_Panel_1_HoleIron_dial1", 1);
  tap("Room1_Panel_1_HoleIron_dial3", 7);
  tap("Room1_Panel_1_HoleIron_dial2", 3);
  EXPECT_EQ(g.flushed("EventKeyHole"), -1);
  drain();
  tap("Room1_Panel_1_HoleIron_dial2");
  const double t0 = g.now();
  EXPECT_EQ(heard(), (std::vector<std::string>{"play lock_dial #1", "play lock_solve #2"}));
  EXPECT_EQ(g.flushed("EventKeyHole"), 1);
  // The line starts with the position tapped, here 2, followed by the code and the digits the
  // dials show now.
  EXPECT_EQ(logged(),
            (std::vector<std::string>{"2KeyHoleClick!!! 8147==8147", "円形数字のクリア状態をセーブしました"}));
  EXPECT_TRUE(g.visible("Room1_Panel_1_HoleIro_open1"));
  // The dials stay visible as objects; only their digits are switched off. The load event leaves
  // the digits off in the same way.
  for (int i = 0; i < 4; ++i) {
    const json dial = g.object("Room1_Panel_1_HoleIron_dial" + std::to_string(i));
    EXPECT_TRUE(dial["visible"].get<bool>());
    EXPECT_FALSE(dial["textEnabled"].get<bool>());
  }
  EXPECT_TRUE(playControlsHidden());

  expectTimeline(g, t0,
                 {{1.5, {"Room1_Panel_1_HoleIro_open2"}, {}, {"play lock_door #3"}},
                  {3, {"Room1_Panel_1_HoleIro_open3"}, {}, {}},
                  {5,
                   plus(kPlayControls, {"Room1_Panel_1_HoleIro_open4", "Room1_Panel_1_HoleKey"}),
                   {"Room1_Panel_1_HoleIro_open1", "Room1_Panel_1_HoleIro_open2", "Room1_Panel_1_HoleIro_open3"},
                   {}}});
  EXPECT_EQ(text("textMassageBox"), "鍵穴だ");
  // The open door covers the dials; the keyhole is free for the key.
  EXPECT_NE(g.runError("tap Room1_Panel_1_HoleIron_dial0").find("covered by"), std::string::npos);
  g.run("tap Room1_Panel_1_HoleKey");
}

TEST_F(LocksKeyHole, ADialWrapsFromNineToZero) {
  openIronDoor();
  // The dial passes 7 on the way, which is its right digit, but the other three still read 0, so
  // the door stays shut.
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
  // Runs the first opening to its end, so the door stands fully open and the controls are back
  // before the handler is called again. From here the handler is called directly, because the open
  // door covers the dials and a tap would be refused.
  g.settle();
  drain();

  // An out-of-range position turns nothing but still runs the test: the
  // digits still read 8-1-4-7, so the door opens again.
  g.run("call KeyHoleMan.OnclickText 4");
  EXPECT_EQ(heard(), (std::vector<std::string>{"play lock_dial #1", "play lock_solve #2"}));
  EXPECT_EQ(logged(),
            (std::vector<std::string>{"4KeyHoleClick!!! 8147==8147", "円形数字のクリア状態をセーブしました"}));
  EXPECT_TRUE(g.visible("Room1_Panel_1_HoleIro_open1"));
  EXPECT_TRUE(playControlsHidden());
  g.settle();
  EXPECT_TRUE(playControlsShown());

  // A digit moved off and back: the hidden label follows, the door reopens.
  g.run("call KeyHoleMan.OnclickText 0");
  EXPECT_EQ(text("Room1_Panel_1_HoleIron_dial0"), "9");
  EXPECT_FALSE(g.object("Room1_Panel_1_HoleIron_dial0")["textEnabled"].get<bool>());
  EXPECT_FALSE(g.visible("Room1_Panel_1_HoleIro_open1"));
  drain();
  // From 9 the first call wraps to 0 and eight more reach 8, so only the ninth completes the code.
  // The last sound heard is therefore the solve, with the dial's click before it.
  for (int i = 0; i < 9; ++i) g.run("call KeyHoleMan.OnclickText 0");
  EXPECT_EQ(text("Room1_Panel_1_HoleIron_dial0"), "8");
  EXPECT_TRUE(g.visible("Room1_Panel_1_HoleIro_open1"));
  EXPECT_EQ(heard().back(), "play lock_solve #2");
}

TEST_F(LocksKeyHole, LoadEventOpensTheDoorOnlyWhenTheStoreSaysSolved) {
  // No lock is opened in this test and no close-up is visited, so the pictures are judged by their
  // own shown flags and not by what is on screen.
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
  // The three keys stand for a game that was started, had its poster dealt with and its dials
  // solved. They are saved before the relaunch, so the continued game has to build the open door
  // from the store alone.
  g.run("save EventStartFlug 1");
  g.run("save EventPoster 1");
  g.run("save EventKeyHole 1");
  g.run("relaunch");
  tap("ButtonContinue");
  g.settle();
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
  // Five, seven and two taps make fourteen and leave the middle dial one turn short. The
  // fifteenth, on that dial, solves the lock.
  tap("Room2_Panel0_box_button_center", 2);
  EXPECT_EQ(g.flushed("EventCircleBox"), -1);
  drain();
  tap("Room2_Panel0_box_button_center");
  const double t0 = g.now();
  EXPECT_EQ(heard(), (std::vector<std::string>{"play lock_dial #1", "play lock_solve #2"}));
  EXPECT_EQ(g.flushed("EventCircleBox"), 1);
  EXPECT_EQ(logged(), (std::vector<std::string>{"x0=-315 x1=-135 x2=-225",
                                                "サークルボックスを開けた状態をセーブしました", "クリア！！！"}));
  EXPECT_TRUE(same(tint("Room2_Panel0_box_ramp"), kGreen));
  EXPECT_TRUE(playControlsHidden());
  // Each tap turns a dial by -45 degrees, so seven, three and five taps give -315, -135 and -225.
  // In the log line above, x0, x1 and x2 are the left, middle and right dial.
  const std::pair<const char*, int> targets[] = {{"left", -315}, {"center", -135}, {"right", -225}};
  for (const auto& [dial, angle] : targets)
    EXPECT_EQ(g.object(std::string("Room2_Panel0_box_circle_") + dial)["rot"], json::array({0, 0, angle}));
  // Solved: while the box opens, a tap on a dial only says so.
  tap("Room2_Panel0_box_button_left");
  EXPECT_EQ(logged(), std::vector<std::string>{"なにもしない"});
  EXPECT_TRUE(heard().empty());
  EXPECT_EQ(g.object("Room2_Panel0_box_circle_left")["rot"], json::array({0, 0, -315}));

  expectTimeline(
      g, t0, {{1.5, plus(kPlayControls, {"Room2_Panel0_box_large_open", "Item_Battery"}), {}, {"play lock_box #3"}}});
  // The open box covers the dials; the battery is free.
  EXPECT_NE(g.runError("tap Room2_Panel0_box_button_left").find("covered by"), std::string::npos);
  g.run("tap Item_Battery");
}

TEST_F(LocksCircleBox, TheEighthTurnStoresZeroButKeepsTheFullTurnOnScreen) {
  openCircleBox();
  tap("Room2_Panel0_box_button_right", 8);
  // The stored angle goes back to 0 after a full turn while the dial on screen and the log line
  // still say -360. The next turn then counts from 0 and both read -45; counting on from -360
  // would give -405, which could never match a target again.
  EXPECT_EQ(g.state("CircleBox", "x2"), 0);
  EXPECT_EQ(g.object("Room2_Panel0_box_circle_right")["rot"], json::array({0, 0, -360}));
  EXPECT_EQ(logged().back(), "x0=0 x1=0 x2=-360");
  tap("Room2_Panel0_box_button_right");
  EXPECT_EQ(g.state("CircleBox", "x2"), -45);
  EXPECT_EQ(g.object("Room2_Panel0_box_circle_right")["rot"], json::array({0, 0, -45}));
}

// ---- Wall box colour grid ----

std::vector<Rgba> rowOf(const std::string& pattern) {
  std::vector<Rgba> out;
  // Every character other than R counts as white, so a slip in a pattern becomes a white cell and
  // not an error.
  for (char c : pattern) out.push_back(c == 'R' ? kRed : kWhite);
  return out;
}

class LocksWallBox : public LockScene {
 protected:
  // Compares the three cells of one row, from column 0 to column 2, with a pattern of at least
  // three characters.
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
  // The patterns follow one order shared by the rows: the n-th tap gives the n-th pattern to
  // whichever row is tapped. Row 1 needs the second, row 0 the fifth and row 2 the sixth, so six
  // taps are the fewest; the first, third and fourth are painted over later.
  const std::pair<int, const char*> taps[] = {{0, "RWW"}, {1, "RRW"}, {0, "RWR"}, {2, "RRR"}, {0, "WRR"}, {2, "WWR"}};
  for (const auto& [r, pattern] : taps) {
    EXPECT_EQ(g.flushed("EventWallBox"), -1);
    drain();
    row(r);
    EXPECT_TRUE(rowIs(r, pattern)) << "row " << r << " " << pattern;
  }
  const double t0 = g.now();
  EXPECT_EQ(heard(), (std::vector<std::string>{"play lock_grid #1", "play lock_solve #2"}));
  EXPECT_EQ(g.flushed("EventWallBox"), 1);
  EXPECT_EQ(logged(), (std::vector<std::string>{"ポジション：2、フラグ：111", "パズルが解けた!!!",
                                                "ウォールボックスを開けた状態をセーブしました"}));
  EXPECT_TRUE(playControlsHidden());
  // Solved: while the box opens, a tap on a row only says so.
  row(0);
  EXPECT_EQ(logged(), std::vector<std::string>{"既にクリアしている"});
  EXPECT_TRUE(heard().empty());
  // Row 0 keeps its fifth pattern. A counted seventh tap would have made it all white.
  EXPECT_TRUE(rowIs(0, "WRR"));

  // The grid gives way to the closed drawer at 2 s, the drawer opens at 3 s
  // and the open box with the stone comes at 3.5 s.
  std::vector<std::string> grid;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) grid.push_back("targetPuzzleBox" + std::to_string(r) + "_" + std::to_string(c));
  expectTimeline(g, t0,
                 {{2, {"Room2_Panel1_wallbox_hikiClose"}, grid, {}},
                  {3, {"Room2_Panel1_wallbox_hikiOpen"}, {}, {"play lock_drawer #3"}},
                  {3.5,
                   plus(kPlayControls, {"Room2_Panel1_wallbox_large_open", "Item_blueStone"}),
                   {},
                   {},
                   {"Room2_Panel1_wallbox_hikiClose"}}});
  // The open drawer covers the grid; the blue stone is free.
  EXPECT_NE(g.runError("tap Room2_Panel1_wallbox_row0").find("covered by"), std::string::npos);
  g.run("tap Item_blueStone");
}

TEST_F(LocksWallBox, OneRowShowsTheSevenPatternsInOrderAndLosesItsMatch) {
  openWallBox();
  // The eighth entry repeats the first: after the all-white seventh pattern the order starts
  // again.
  const char* patterns[] = {"RWW", "RRW", "RWR", "RRR", "WRR", "WWR", "WWW", "RWW"};
  for (int i = 0; i < 8; ++i) {
    row(1);
    EXPECT_TRUE(rowIs(1, patterns[i])) << "tap " << i + 1;
    // Row 1 is right only straight after the second tap.
    EXPECT_EQ(g.state("wallbox_man", "currentText1"), i == 1 ? 1 : 0);
    // The other rows share the counter but not the picture, so row 0 stays white through all eight
    // taps.
    EXPECT_TRUE(rowIs(0, "WWW"));
  }
}

// ---- All five locks: positions out of range, resets ----

// Each lock as the tables below drive it: the object carrying its component
// (the target of `call`), the component's key in the dump, a shortest solve by
// taps and the picture its opening ends on.
struct Lock {
  const char* name;
  // A pointer to a member function, called on the running test's own fixture, so that one test
  // body can open whichever lock the table names.
  void (LockScene::*open)();
  const char* object;
  const char* component;
  // One name for each tap, in order. The lock must open on the last entry and not before, since
  // the reset test plays the first tap alone and then the rest.
  std::vector<std::string> solve;
  const char* opened;
};

// The parameter tables below keep pointers to these five constants and not copies, so they have to
// outlive the tests and are defined at namespace scope ahead of the tables.
const Lock kDeskLeft{
    "DeskLeft",
    &LockScene::openDeskLeft,
    "Room1_Panel_1_DeskLeft_large",
    "DeskLeftKey",
    plus(taps("Room1_Panel_1_DeskLeft_TextLeft", 5),
         plus(taps("Room1_Panel_1_DeskLeft_TextCenter", 3), taps("Room1_Panel_1_DeskLeft_TextRight", 2))),
    "Room1_Panel_1_DeskLeft_Open"};
// The order cannot be changed freely: the shared counter gives these taps yellow, blue, cyan,
// green, magenta and red, and the circles end right only if each colour falls on the button listed
// for it.
const Lock kDeskRight{
    "DeskRight",
    &LockScene::openDeskRight,
    "Room1_Panel_1_DeskRight_large",
    "DeskRightKey",
    {"targetButton0", "targetButton0", "targetButton3", "targetButton1", "targetButton2", "targetButton1"},
    "Room1_Panel_1_DeskRight_Open"};
// The dials are turned one after the other, so the digits go through 8000, 8100 and 8140 and match
// 8147 only on the last of the twenty taps.
const Lock kKeyHole{"KeyHole",
                    &LockScene::openIronDoor,
                    "KeyHoleMan",
                    "KeyHole",
                    plus(plus(taps("Room1_Panel_1_HoleIron_dial0", 8), taps("Room1_Panel_1_HoleIron_dial1", 1)),
                         plus(taps("Room1_Panel_1_HoleIron_dial2", 4), taps("Room1_Panel_1_HoleIron_dial3", 7))),
                    "Room1_Panel_1_HoleIro_open4"};
const Lock kCircleBox{"CircleBox",
                      &LockScene::openCircleBox,
                      "CircleBoxMan",
                      "CircleBox",
                      plus(taps("Room2_Panel0_box_button_left", 7),
                           plus(taps("Room2_Panel0_box_button_center", 3), taps("Room2_Panel0_box_button_right", 5))),
                      "Room2_Panel0_box_large_open"};
const Lock kWallBox{"WallBox",
                    &LockScene::openWallBox,
                    "wallbox_man",
                    "wallbox_man",
                    {"Room2_Panel1_wallbox_row0", "Room2_Panel1_wallbox_row1", "Room2_Panel1_wallbox_row0",
                     "Room2_Panel1_wallbox_row2", "Room2_Panel1_wallbox_row0", "Room2_Panel1_wallbox_row2"},
                    "Room2_Panel1_wallbox_large_open"};

// Every object of the full dump `after` as in `before`, but those in `except`.
void expectSameObjects(const json& before, const json& after, const std::vector<std::string>& except = {}) {
  // The loop walks the names in `before` only, so this count is what notices an object that was
  // added. A failed ASSERT leaves just this function; the calling test goes on.
  ASSERT_EQ(after["objects"].size(), before["objects"].size());
  for (const auto& [name, o] : before["objects"].items()) {
    if (std::find(except.begin(), except.end(), name) == except.end()) {
      EXPECT_EQ(after["objects"][name], o) << name;
    }
  }
}

// A tap handler called with a position that names no control: the lock's
// click plays, its debug lines are written, and nothing else happens — no
// object, no component changes, nothing is solved.
struct OutOfRange {
  const Lock* lock;
  const char* handler;
  struct Call {
    int position;
    // The exact lines the call has to write. An empty list means it must write none.
    std::vector<std::string> log;
  };
  std::vector<Call> calls;
  const char* click;
};
void PrintTo(const OutOfRange& c, std::ostream* os) { *os << c.lock->name; }

class LocksOutOfRange : public LockScene, public ::testing::WithParamInterface<OutOfRange> {};

TEST_P(LocksOutOfRange, OnlyClicks) {
  const OutOfRange& c = GetParam();
  (this->*c.lock->open)();
  for (const auto& call : c.calls) {
    SCOPED_TRACE(call.position);
    // Taken anew for each call, so every call is compared with the state right before it, and a
    // change made by the first is not blamed on the second.
    const json before = g.run("dump");
    g.run(std::string("call ") + c.lock->object + "." + c.handler + " " + std::to_string(call.position));
    EXPECT_EQ(heard(), std::vector<std::string>{c.click});
    EXPECT_EQ(logged(), call.log);
    const json after = g.run("dump");
    expectSameObjects(before, after);
    // The objects are only what the player sees. A bad position could also disturb a counter or a
    // stored digit without changing the picture, and comparing every component finds that.
    for (const auto& [key, component] : before["components"].items())
      EXPECT_EQ(after["components"][key], component) << key;
  }
  // Nothing may be waiting to be saved either, after all the calls.
  EXPECT_TRUE(g.run("store")["pending"].empty());
}

// The positions tried are the first one past the end and -1. The end depends on the lock: 3 for
// the three wheels, three dials and three rows, and 4 for the four circles and the four iron-door
// dials.
INSTANTIATE_TEST_SUITE_P(
    Locks, LocksOutOfRange,
    ::testing::Values(OutOfRange{&kDeskLeft,
                                 "OnclickText",
                                 {{3, {"ポジション：3、数字：000"}}, {-1, {"ポジション：-1、数字：000"}}},
                                 "play lock_click #1"},
                      OutOfRange{&kDeskRight, "ChangeCol", {{4, {}}, {-1, {}}}, "play lock_click #1"},
                      // The dial lock still runs its solved test, which fails from 0000.
                      OutOfRange{&kKeyHole,
                                 "OnclickText",
                                 {{4, {"4KeyHoleClick!!! 8147==0000"}}, {-1, {"-1KeyHoleClick!!! 8147==0000"}}},
                                 "play lock_dial #1"},
                      OutOfRange{&kCircleBox, "OnclickCircle", {{3, {}}, {-1, {}}}, "play lock_dial #1"},
                      OutOfRange{&kWallBox, "ChangeColPuzzle", {{3, {}}, {-1, {}}}, "play lock_grid #1"}));

// The reset after a solve and a finished opening puts every object the lock
// touched back as it was before the first tap (the message line it leaves
// alone), and the lock's state with it: the same first tap then does what it
// did at the start, and the same solve opens the lock again.
struct Reset {
  const Lock* lock;
  const char* handler;
  std::vector<std::string> log;  // what the reset writes
};
void PrintTo(const Reset& r, std::ostream* os) { *os << r.lock->name; }

class LocksReset : public LockScene, public ::testing::WithParamInterface<Reset> {};

TEST_P(LocksReset, PutsTheStartBackAndTheSameSolveOpensAgain) {
  const Reset& r = GetParam();
  const Lock& lock = *r.lock;
  (this->*lock.open)();
  // Lets the walk to the lock come to rest before the first snapshot; otherwise the later
  // comparisons could differ by a movement that was still under way.
  g.settle();
  const json start = g.run("dump");
  tap(lock.solve[0]);
  // A second snapshot after one tap. It is compared with the same tap after the reset, to show
  // that the lock not only looks as it did at the start but also behaves that way.
  const json first = g.run("dump");
  const auto firstHeard = heard();
  for (size_t i = 1; i < lock.solve.size(); ++i) tap(lock.solve[i]);
  g.settle();
  // Stops here if the lock did not open, since a reset would then have next to nothing to put back
  // and the checks below would pass without meaning much.
  ASSERT_TRUE(g.visible(lock.opened));
  drain();
  // The reset leaves the message line alone, so its text is kept here and compared separately,
  // while the object itself is left out of the comparison with the start.
  const std::string message = text("textMassageBox");

  g.run(std::string("call ") + lock.object + "." + r.handler);
  EXPECT_TRUE(heard().empty());
  EXPECT_EQ(logged(), r.log);
  const json reset = g.run("dump");
  EXPECT_FALSE(g.visible(lock.opened));
  expectSameObjects(start, reset, {"textMassageBox"});
  EXPECT_EQ(text("textMassageBox"), message);
  EXPECT_EQ(reset["components"][lock.component], start["components"][lock.component]);

  // Shows that hidden counters were reset too. The right drawer's solve takes six taps; a counter
  // left running would make this tap paint circle 1 black, the seventh colour, and not yellow as
  // the first time.
  tap(lock.solve[0]);
  const json again = g.run("dump");
  expectSameObjects(first, again, {"textMassageBox"});
  EXPECT_EQ(again["components"][lock.component], first["components"][lock.component]);
  EXPECT_EQ(heard(), firstHeard);
  for (size_t i = 1; i < lock.solve.size(); ++i) tap(lock.solve[i]);
  g.settle();
  EXPECT_TRUE(g.visible(lock.opened));
}

INSTANTIATE_TEST_SUITE_P(
    Locks, LocksReset,
    ::testing::Values(Reset{&kDeskLeft, "OnInitializeDeskLeft", {}}, Reset{&kDeskRight, "OnInitializeDeskRight", {}},
                      Reset{&kKeyHole, "OnInitialKeyHole", {}},
                      Reset{&kCircleBox, "OnInitialCircleBox", {"サークルボックスをイニシャライズします"}},
                      Reset{&kWallBox, "OnInitialize_wallbox", {}}));

// ---- Opened locks after Continue ----

// A continued game shows an opened lock's end picture over controls whose
// lock starts unsolved again; no corner of any control may peek out from
// under it, or a tap there would click and turn a hidden part.
struct Restored {
  const char* key;
  // Whole script lines and not just names to tap, because the way to room 2 needs a call and a
  // settle as well.
  std::vector<std::string> way;
  const char* cover;
  std::vector<std::string> controls;
};
void PrintTo(const Restored& r, std::ostream* os) { *os << r.key; }

class LocksRestored : public LockScene, public ::testing::WithParamInterface<Restored> {};

TEST_P(LocksRestored, TheOpenedPictureCoversEveryControlOfItsLock) {
  const Restored& r = GetParam();
  // The store gets the lock's key together with EventPoster. Only the way to the iron door depends
  // on the poster, but setting it for each row keeps a single test body.
  g.continueWith({{r.key, 1}, {"EventPoster", 1}});
  for (const auto& line : r.way) g.run(line);
  ASSERT_TRUE(g.visible(r.cover));
  eng::Engine& e = g.engine();
  for (const std::string& name : r.controls) {
    const eng::Object* o = e.scene().get(name);
    // The control itself must still be switched on; a hidden one could not be hit in any case, and
    // the corner checks would prove nothing about the picture above it.
    ASSERT_TRUE(o->visible()) << name;
    // Half the size less one unit, so the four points lie just inside the corners. A point exactly
    // on the edge might miss the control even with nothing on top of it.
    const float hx = o->size.x / 2 - 1, hy = o->size.y / 2 - 1;
    for (const eng::Vec2 corner : {eng::Vec2{-hx, -hy}, eng::Vec2{hx, -hy}, eng::Vec2{-hx, hy}, eng::Vec2{hx, hy}}) {
      // The corner is given in the control's own coordinates. Its world transform applies
      // position, scale and rotation, and worldToScreen turns the result into the screen point
      // that hitTest takes.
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
                 {"call PanelChanger.Room1_Panel_1_In_Room2", "settle", "tap Room2_Panel0_Box_Button"},
                 "Room2_Panel0_box_large_open",
                 {"Room2_Panel0_box_button_left", "Room2_Panel0_box_button_center", "Room2_Panel0_box_button_right"}},
        Restored{
            "EventWallBox",
            {"call PanelChanger.Room1_Panel_1_In_Room2", "settle", "tap ArrowRight", "tap Room2_Panel1_wallbox_Button"},
            "Room2_Panel1_wallbox_large_open",
            {"Room2_Panel1_wallbox_row0", "Room2_Panel1_wallbox_row1", "Room2_Panel1_wallbox_row2"}}));

// ---- The clues solve the locks ----

// Each test opens the clue close-ups by taps, reads what a player sees there
// and solves the lock from that alone.
class LocksClues : public LockScene {
 protected:
  // Leaves out the drain that the lock openers end with, since the clue tests compare no sounds or
  // log lines.
  void openClue(const std::vector<std::string>& taps) {
    g.newGame();
    for (const auto& t : taps) tap(t);
  }
  // Turns a tint into a plain colour, so that two things on screen can be compared with each other
  // through near, and not only with a constant.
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
    // The minus is the typographic one (U+2212), never a hyphen.
    std::string line = text(name);
    EXPECT_EQ(line.find('-'), std::string::npos) << line;
    for (size_t at; (at = line.find("\u2212")) != std::string::npos;) line.replace(at, 3, "-");
    int a = 0, b = 0, c = 0;
    char op = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %c %d = %d", &a, &op, &b, &c), 4) << line;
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
    // Each circle takes at least one tap. After the step, (next + 6) % 7 is the colour just
    // painted. Blue, red, magenta and cyan stand at 1, 5, 4 and 2 on the ring, so the circles take
    // 2, 4, 6 and 5 taps.
    do {
      tap("targetButton" + std::to_string(i));
      EXPECT_TRUE(near(colourOf("Room1_Panel_1_DeskRight_circle" + std::to_string(i + 1)), ring[next]))
          << "the drawer's colours must follow the ring";
      next = (next + 1) % 7;
    } while ((next + 6) % 7 != want);
  }
  EXPECT_EQ(g.flushed("EventDeskRightKey"), 1);
}

// The worked example under the colour rule is what the drawer really does:
// its presses, made on the drawer from the start, give the example's colours.
TEST_F(LocksClues, TheColourRulesWorkedExampleIsWhatTheDrawerDoes) {
  openClue({"Room1_Panel_0_hint2_Button"});
  std::vector<std::pair<int, Rgba>> presses;
  for (int k = 1; k <= 3; ++k) {
    const std::string name = "Room1_Panel_0_hint2_clue_example" + std::to_string(k);
    ASSERT_TRUE(g.visible(name));
    const std::string says = text(name + "_number");
    ASSERT_GE(says.size(), 1u);
    presses.push_back({says[0] - '0', colourOf(name)});
  }
  tap("ArrowBack");
  tap("ArrowRight");
  tap("Room1_Panel_1_desk_Button");
  tap("Room1_Panel_1_DeskRight_Button");
  for (auto& [circle, colour] : presses) {
    ASSERT_GE(circle, 1);
    ASSERT_LE(circle, 4);
    tap("targetButton" + std::to_string(circle - 1));
    EXPECT_TRUE(near(colourOf("Room1_Panel_1_DeskRight_circle" + std::to_string(circle)), colour))
        << "press on circle " << circle;
  }
}

TEST_F(LocksClues, TheNoteUnderTheDeskReadFromTheLeftClockwiseOpensTheIronDoor) {
  openClue({"ArrowRight", "Room1_Panel_1_desk_Button", "Room1_Panel_1_DeskHint_Button"});
  std::string code;
  // Clockwise from the left, so the digits come out in the order of dials 0 to 3: 8, 1, 4, 7.
  for (const char* at : {"left", "top", "right", "bottom"}) {
    const std::string name = std::string("Room1_Panel_1_DeskHint_clue_digit_") + at;
    ASSERT_TRUE(g.visible(name));
    code += text(name);
  }
  // The hint dialog's last word on it: the leftmost digit is 8.
  ASSERT_EQ(code.size(), 4u);
  EXPECT_EQ(code[0], '8');
  // Two steps back: from the card to the desk, then from the desk to the wall with the hole.
  tap("ArrowBack");
  tap("ArrowBack");
  tap("Room1_Panel_1_Hole_Button");
  tap("Room1_Panel_1_Poster_Button", 4);
  tap("Room1_Panel_1_IronHole_Button");
  // The character minus '0' is the digit's value and so the number of taps on a dial that starts
  // at 0.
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
    // The dials turn in steps of 45 degrees, so any other angle in the picture could not be set on
    // the box, and the division below would hide it by rounding.
    ASSERT_EQ(rot % 45, 0);
    // Turns an angle into a number of taps from 0 to 7. -315 gives 7; the same position written as
    // 45 gives -1, which the added 8 also brings to 7. The second remainder turns 7 + 8 = 15 back
    // into 7.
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
      // An EXPECT, because GoogleTest's fatal assertions can only be used in functions that return
      // void, and this one returns the pattern.
      EXPECT_TRUE(g.visible(name));
      // Whatever is not red is read as white, so the clue and the box itself are put into the same
      // two letters and can be compared as strings.
      pattern += near(colourOf(name), kRed) ? 'R' : 'W';
    }
    return pattern;
  };
  openClue({"ArrowLeft", "Room1_Panel_3_hint2_Button"});
  std::string target[3];
  // The clues are met in the order of the walk and not of the rows, so each pattern goes into the
  // place of its own row.
  target[2] = readRow("Room1_Panel_3_Hint2_clue", 2);
  tap("ArrowBack");
  enterRoom2();
  tap("ArrowRight");
  tap("Room2_Panel1_hint_Button");
  target[0] = readRow("Room2_Panel1_hint_clue", 0);
  // The seven patterns in the order in which the box shows them. Together with the targets this is
  // all the loop below knows about the lock.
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
  // As with the drawer's circles, one running index serves all the rows. The targets WRR, RRW and
  // WWR stand at 4, 1 and 5, so the rows take 5, 4 and 4 taps: longer than the shortest solve, but
  // found without planning ahead.
  int next = 0;
  for (int r = 0; r < 3; ++r) {
    const auto at = std::find(order.begin(), order.end(), target[r]);
    // Must stop the test: with a target missing from the order, the index taken from it would be
    // 7, the remainder could never equal it, and the loop would not end.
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
