// The title screen, the start of a game and moving between the room views,
// driven through the real scene the way a player's taps are.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "GameHarness.h"

namespace fs = std::filesystem;
using vk::test::GameHarness;
using vk::test::json;

namespace {

// The fourth element of `tint` is the opacity. Each call asks for a new dump, so the value belongs
// to the moment of the call and must be read again after a wait.
float alpha(GameHarness& g, const std::string& name) { return g.object(name)["tint"][3].get<float>(); }
// Gives x, y and z as floats. The tests move in whole units, so a resting place can be compared
// exactly, while a running slide needs a tolerance.
std::vector<float> position(GameHarness& g, const std::string& name) {
  return g.object(name)["pos"].get<std::vector<float>>();
}

TEST(Title, ImagesFadeInStepByStepAndTheTitleSlidesIntoPlace) {
  GameHarness g;
  EXPECT_FLOAT_EQ(alpha(g, "TitleImage"), 0);  // untouched for its first 0.2 s
  EXPECT_NEAR(alpha(g, "TitleImageBlack"), 0.01, 1e-6);
  // Read before any wait, because the check halfway through the slide measures from where the
  // image started. A later read would already include part of the movement.
  const float startY = position(g, "TitleImage")[1];
  g.run("wait 0.2");
  EXPECT_NEAR(alpha(g, "TitleImage"), 0.05, 1e-6);
  // Out-circ: a fifth of the time covers sqrt(1 - 0.8^2) = 0.6 of the way.
  EXPECT_NEAR(position(g, "TitleImage")[1], startY + (158 - startY) * 0.6f, 0.05);
  g.run("wait 0.5");
  // Steps of 0.05 every 0.1 s: 0.05 at 0.2 s plus five more steps gives 0.30 at 0.7 s.
  EXPECT_NEAR(alpha(g, "TitleImage"), 0.30, 1e-5);
  g.run("wait 0.3");  // the slide takes 1 s
  EXPECT_EQ(position(g, "TitleImage"), (std::vector<float>{0, 158, 0}));
  // 70 steps of 0.03 s: at 60 frames a second each wait lasts two frames.
  g.run("wait 1.4");
  // 2.4 s after launch. At two frames, or 1/30 s, a wait, 70 steps take about 2.33 s instead of
  // the nominal 2.1 s, so a shorter wait here would catch the fade unfinished.
  EXPECT_NEAR(alpha(g, "TitleImageBlack"), 0.70, 1e-4);
  // A further second shows that both fades stop at their end values: the title at full opacity,
  // the black image at 0.70.
  g.run("wait 1");
  EXPECT_NEAR(alpha(g, "TitleImage"), 1.0, 1e-4);
  EXPECT_NEAR(alpha(g, "TitleImageBlack"), 0.70, 1e-4);
  EXPECT_EQ(g.logLines(), json::array({"タイトル画面表示"}));
}

// Continue needs a start flag other than 0 and no clear flag. The pair {2, 0} shows that the start
// flag is not compared with 1, and {0, 1} that a clear flag alone offers nothing.
TEST(Title, ContinueIsOfferedOnlyForAStartedUnfinishedGame) {
  struct Case {
    int started, cleared;
    bool shown;
  } cases[] = {{0, 0, false}, {1, 0, true}, {1, 1, false}, {0, 1, false}, {2, 0, true}};
  for (const Case& c : cases) {
    // A new harness for each case, so that no flag of the case before is left in the store.
    GameHarness g;
    // A 0 is not written at all, so these cases test a missing key and not a stored zero.
    if (c.started) g.run("save EventStartFlug " + std::to_string(c.started));
    if (c.cleared) g.run("save VornickClear_Flg " + std::to_string(c.cleared));
    g.run("relaunch");
    EXPECT_EQ(g.visible("ButtonContinue"), c.shown) << c.started << "/" << c.cleared;
  }
}

// Times count from the tap: full black by 0.65 s, the switch to room 1 and the save at 0.8 s, the
// black image gone at 1.3 s. Each change is looked at 0.05 s before it is due and again when it is
// due, so moving a wait shifts every later check.
TEST(Title, NewGameFadesThroughBlackAndSavesAtFullBlack) {
  GameHarness g;
  g.run("tap ButtonStart");
  EXPECT_EQ(g.heard(), std::vector<std::string>{"play start #3"});
  EXPECT_TRUE(g.visible("BlackImage"));
  g.run("wait 0.2");
  EXPECT_NEAR(alpha(g, "BlackImage"), 0.1, 1e-5);
  g.run("wait 0.45");
  EXPECT_NEAR(alpha(g, "BlackImage"), 1.0, 1e-5);
  g.run("wait 0.1");  // 0.75 s: black, room 1 not yet in place, nothing saved
  EXPECT_EQ(position(g, "ViewStrip"), (std::vector<float>{0, 0, 0}));
  // -1 stands for an absent key, so this also rules out a flag already written as 0.
  EXPECT_EQ(g.flushed("EventStartFlug"), -1);
  g.run("wait 0.05");  // 0.8 s
  EXPECT_EQ(position(g, "ViewStrip"), (std::vector<float>{-1000, 0, 0}));
  EXPECT_EQ(g.flushed("EventStartFlug"), 1);
  EXPECT_EQ(g.state("PanelChanger", "start_flug"), 1);
  for (const char* shown : {"ArrowRight", "ArrowLeft", "ItemBox", "Binette_play", "Button_hint", "Button_home"})
    EXPECT_TRUE(g.visible(shown)) << shown;
  EXPECT_FALSE(g.visible("Binette_start"));
  EXPECT_FALSE(g.visible("ArrowBack"));
  // Nothing has read the log before this, so it still holds the title's line. The save line
  // appears once, which means one save for the whole start.
  EXPECT_EQ(g.logLines(), json::array({"タイトル画面表示", "セーブしました"}));
  g.run("wait 0.45");
  EXPECT_TRUE(g.visible("BlackImage"));
  g.run("wait 0.05");  // 1.3 s
  EXPECT_FALSE(g.visible("BlackImage"));
  EXPECT_NEAR(alpha(g, "BlackImage"), 0, 1e-5);
  EXPECT_EQ(g.object("ButtonStart")["scale"], json::parse("[1.0, 1.0, 0.0]"));  // the tap pulse is over
}

TEST(Title, AGameLeftDuringTheFadeOutCanBeContinued) {
  GameHarness g;
  g.run("tap ButtonStart");
  // Between the save at 0.8 s and the end of the fade at 1.3 s: the flag is already flushed, so
  // the relaunch finds it although the room never fully appeared.
  g.run("wait 0.9");
  g.run("relaunch");
  EXPECT_TRUE(g.visible("ButtonContinue"));
}

TEST(Title, StartWithASaveAsksFirstAndNoKeepsEverything) {
  GameHarness g;
  g.run("save EventStartFlug 1");
  // A second key beside the start flag, there to show later that answering No has wiped nothing.
  g.run("save ItemObjectKey 1");
  g.run("relaunch");
  // Reading the log empties it. Without this the title's line would stand before the question in
  // the check below.
  g.run("log");
  g.run("tap ButtonStart");
  EXPECT_TRUE(g.visible("Button_Reset"));
  EXPECT_EQ(g.heard(), std::vector<std::string>{"play dialog #2"});
  EXPECT_EQ(g.logLines(), json::array({"今までのデータがすべて消去されます。本当に最初からやり直しますか？"}));
  g.run("tap ButtonStart");  // still reachable beside the question: asks again
  EXPECT_EQ(g.heard(), std::vector<std::string>{"play dialog #2"});
  // Continue is not: continuing would leave the question over the room.
  EXPECT_NE(g.runError("tap ButtonContinue").find("covered by \"Button_Reset_ContinueCover\""), std::string::npos);
  g.run("tap Button_Reset_No");
  EXPECT_FALSE(g.visible("Button_Reset"));
  EXPECT_EQ(g.heard(), std::vector<std::string>{"play dialog #2"});
  EXPECT_EQ(g.flushed("ItemObjectKey"), 1);
  EXPECT_EQ(position(g, "ViewStrip"), (std::vector<float>{0, 0, 0}));
  g.run("tap ButtonContinue");  // reachable again once the question is gone
  EXPECT_EQ(g.heard(), std::vector<std::string>{"play start #3"});
}

TEST(Title, YesWipesTheSaveAndStartsANewGameAtOnce) {
  GameHarness g;
  g.run("save EventStartFlug 1");
  g.run("save EventPoster 1");
  g.run("relaunch");
  g.run("tap ButtonStart");
  // Drops the sound of the question, so that the next look holds only what Yes plays.
  g.run("sounds");
  g.run("tap Button_Reset_Yes");
  EXPECT_FALSE(g.visible("Button_Reset"));
  // Looked at straight after the tap, before the new game saves at full black. Both halves must be
  // empty: a pending leftover could otherwise be written by that save.
  EXPECT_EQ(g.run("store"), json::parse(R"({"flushed": {}, "pending": {}})"));
  EXPECT_EQ(g.heard(), std::vector<std::string>{"play start #3"});
  EXPECT_TRUE(g.visible("BlackImage"));
  g.run("frames 1");
  EXPECT_GT(g.object("ButtonStart")["scale"][0].get<float>(), 1.0f);  // the pulse runs on Start
  g.settle();
  EXPECT_EQ(g.flushed("EventStartFlug"), 1);
  // The start flag alone: the old EventPoster has not come back with the new game's save.
  EXPECT_EQ(g.run("store")["flushed"].size(), 1u);
}

// The same pattern as a new game on a shorter clock: the room is put in place at 0.5 s and the
// black image is gone at 1.1 s.
TEST(Title, ContinueFadesAndRestoresAtFullBlack) {
  GameHarness g;
  g.run("save EventStartFlug 1");
  g.run("relaunch");
  g.run("tap ButtonContinue");
  EXPECT_EQ(g.heard(), std::vector<std::string>{"play start #3"});
  g.run("wait 0.45");
  EXPECT_EQ(position(g, "ViewStrip"), (std::vector<float>{0, 0, 0}));
  g.run("wait 0.05");  // 0.5 s
  EXPECT_EQ(position(g, "ViewStrip"), (std::vector<float>{-1000, 0, 0}));
  EXPECT_TRUE(g.visible("ArrowLeft"));
  EXPECT_FALSE(g.visible("Binette_start"));
  g.run("wait 0.55");
  EXPECT_TRUE(g.visible("BlackImage"));
  g.run("wait 0.05");  // 1.1 s
  EXPECT_FALSE(g.visible("BlackImage"));
}

// A start flag the game never writes (a damaged or edited save) means a save
// exists: Continue is offered and works, Start asks before wiping it. It must
// never leave the title with buttons that do nothing.
TEST(Title, AStrayStartFlagValueCountsAsASavedGame) {
  // Values above and below the 1 that a new game writes, so a test for exactly 1 or for a positive
  // number would fail here.
  for (int stray : {2, 7, -1}) {
    GameHarness g;
    g.run("save EventStartFlug " + std::to_string(stray));
    g.run("relaunch");
    EXPECT_TRUE(g.visible("ButtonContinue")) << stray;
    g.run("tap ButtonStart");
    EXPECT_TRUE(g.visible("Button_Reset")) << stray;
    g.run("tap Button_Reset_No");
    g.run("tap ButtonContinue");
    g.settle();
    EXPECT_EQ(g.object("ViewStrip")["pos"][0], -1000) << stray;
    EXPECT_TRUE(g.visible("ItemBox")) << stray;
  }
  GameHarness g;
  g.run("save EventStartFlug 0");
  // With the flag at 0 the action is called directly, without a tap on the button. Only the last
  // log line counts, since the title's own line may come before it.
  g.run("call PanelChanger.OnContinueButton");
  EXPECT_EQ(g.logLines().back(), "セーブデータがありません");
}

TEST(Navigation, SideArrowsStepThroughTheFourViewsOfTheRoomAndWrap) {
  GameHarness g;
  g.newGame();
  // From -1000 each step right takes 1000 off x, and the fourth wraps from -4000 back to -1000.
  // The left steps below run the same ring backwards, starting with the wrap.
  const int room1Right[] = {-2000, -3000, -4000, -1000};
  for (int x : room1Right) {
    g.run("tap ArrowRight");
    EXPECT_EQ(g.state("PanelChanger", "position_val"), x);
    EXPECT_EQ(position(g, "ViewStrip")[0], x);
    EXPECT_EQ(g.heard(), std::vector<std::string>{"play click #1"});
  }
  const int room1Left[] = {-4000, -3000, -2000, -1000};
  for (int x : room1Left) {
    g.run("tap ArrowLeft");
    EXPECT_EQ(g.state("PanelChanger", "position_val"), x);
  }
  // Eight taps but seven lines: the left step that wraps from -1000 to -4000 logs nothing. The
  // list also relies on `newGame` leaving an empty log.
  EXPECT_EQ(g.logLines(), json::array({"X=-2000 Y=0", "X=-3000 Y=0", "X=-4000 Y=0", "X=-1000 Y=0", "X=-3000 Y=0",
                                       "X=-2000 Y=0", "X=-1000 Y=0"}));

  // Puts the strip at -5000, the first view of room 2, whose ring runs to -8000. The first step
  // left therefore wraps at once.
  g.run("call PanelChanger.Room1_Panel_1_In_Room2");
  g.settle();
  // Drops whatever the change of room played, so that the first tap is heard alone.
  g.run("sounds");
  const int room2Left[] = {-8000, -7000, -6000, -5000};
  for (int x : room2Left) {
    g.run("tap ArrowLeft");
    EXPECT_EQ(g.state("PanelChanger", "position_val"), x);
    EXPECT_EQ(g.heard(), std::vector<std::string>{"play click #1"});
  }
  const int room2Right[] = {-6000, -7000, -8000, -5000};
  for (int x : room2Right) {
    g.run("tap ArrowRight");
    EXPECT_EQ(g.state("PanelChanger", "position_val"), x);
  }
}

TEST(Navigation, ArrowStepsAndBackClearTheMessageLine) {
  GameHarness g;
  g.newGame();
  g.run("call PanelChanger.OnClickRoom1_Panel2_DoorNob");
  EXPECT_EQ(g.object("textMassageBox")["text"], "ドアは開かないようだ");
  g.run("tap ArrowRight");
  EXPECT_EQ(g.object("textMassageBox")["text"], "");
}

// Depth shows in the strip's y: -4000 for the desk sub-view, -2000 for the close-up, 0 for the
// room. Back climbs one layer per tap with x unchanged, and the side arrows return only at layer
// 0.
TEST(Navigation, BackLeavesEachLayerTheWayItCame) {
  GameHarness g;
  g.newGame();
  g.run("tap ArrowRight");  // view 1 of room 1, the desk
  g.run("call PanelChanger.OnclickRoom1Panel1_desk");
  g.run("call PanelChanger.Room1_Panel1_DeskLeft");
  EXPECT_EQ(position(g, "ViewStrip"), (std::vector<float>{-2000, -4000, 0}));
  EXPECT_TRUE(g.visible("ArrowBack"));
  EXPECT_FALSE(g.visible("ArrowRight"));
  g.run("log");

  g.run("tap ArrowBack");  // desk sub-view → desk close-up
  EXPECT_EQ(position(g, "ViewStrip"), (std::vector<float>{-2000, -2000, 0}));
  EXPECT_EQ(g.state("PanelChanger", "position_layer"), 1);
  EXPECT_FALSE(g.object("Room1_Panel_1_DeskLeft_large")["shown"].get<bool>());
  EXPECT_TRUE(g.object("Room1_Panel_1_Desk_large")["shown"].get<bool>());
  EXPECT_TRUE(g.visible("ArrowBack"));
  EXPECT_FALSE(g.visible("ArrowRight"));

  g.run("tap ArrowBack");  // close-up → room view; every close-up is put away
  EXPECT_EQ(position(g, "ViewStrip"), (std::vector<float>{-2000, 0, 0}));
  EXPECT_EQ(g.state("PanelChanger", "position_layer"), 0);
  for (const char* v : {"Room1_Panel_1_Desk_large", "Room1_Panel_1_Hole_large", "Room1_Panel_0_cage_large"})
    EXPECT_FALSE(g.object(v)["shown"].get<bool>()) << v;
  // Unlike the close-ups above, this one must still be shown after the return to the room.
  EXPECT_TRUE(g.object("Room1_Panel_2_BBox_large_open")["shown"].get<bool>());
  EXPECT_TRUE(g.visible("ArrowRight"));
  EXPECT_FALSE(g.visible("ArrowBack"));
  // Y in the log is the layer number, not the strip's y: the close-up logs 1 while the strip
  // stands at -2000.
  EXPECT_EQ(g.logLines(), json::array({"X=-2000 Y=1", "X=-2000 Y=0"}));

  // At layer 0 the back action only puts the side arrows back.
  g.run("call PanelChanger.OnBackArrow");
  EXPECT_EQ(position(g, "ViewStrip"), (std::vector<float>{-2000, 0, 0}));
  EXPECT_TRUE(g.visible("ArrowLeft"));
  EXPECT_EQ(g.logLines(), json::array({"X=-2000 Y=0"}));
}

TEST(SavedProgress, FlushedKeysSurviveARelaunchAndPendingOnesAreLost) {
  // The process id keeps test processes running side by side out of each other's files. The
  // directory is removed first because an earlier run with the same id may have left one.
  const fs::path dir = fs::temp_directory_path() / ("vornick-title-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const std::string file = (dir / "save.db").string();
  {
    GameHarness g(file);
    g.newGame();
    // Written straight to the store, past the game, so that the key stays pending. The relaunch
    // must drop it and keep the flushed start flag.
    g.session().store().write("EventPoster", 1);  // never flushed
    g.run("relaunch");
    EXPECT_EQ(g.flushed("EventStartFlug"), 1);
    EXPECT_EQ(g.flushed("EventPoster"), -1);
    EXPECT_TRUE(g.visible("ButtonContinue"));
  }
  GameHarness again(file);  // a new process on the same file
  EXPECT_TRUE(again.visible("ButtonContinue"));
  fs::remove_all(dir);
}

TEST(SavedProgress, ACorruptSaveIsKeptAsideAndTheGameStartsFresh) {
  const fs::path dir = fs::temp_directory_path() / ("vornick-corrupt-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // The damaged file is written before any harness exists, so its directory has to be made here.
  fs::create_directories(dir);
  const std::string file = (dir / "save.db").string();
  std::ofstream(file) << "SQLite format 3\0garbage that is not a database";
  // Capturing has to begin before the harness is built, because the message comes while its
  // constructor opens the store.
  testing::internal::CaptureStderr();
  GameHarness g(file);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(file), std::string::npos) << err;
  EXPECT_NE(err.find("kept as"), std::string::npos) << err;
  int kept = 0;
  // `rfind` with position 0 matches only at the start of the name, and each match adds 1. Exactly
  // one file must have been set aside.
  for (auto& e : fs::directory_iterator(dir)) kept += e.path().filename().string().rfind("save.db.corrupt-", 0) == 0;
  EXPECT_EQ(kept, 1);
  EXPECT_FALSE(g.visible("ButtonContinue"));
  g.newGame();
  // Saving works again under the same path once the damaged file is out of the way.
  EXPECT_EQ(g.flushed("EventStartFlug"), 1);
  fs::remove_all(dir);
}

}  // namespace
