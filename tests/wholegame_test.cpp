// The whole game by taps alone, then Continue and starting over at several
// points of it.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "GameHarness.h"
#include "ItemKinds.h"

using vk::test::GameHarness;
using vk::test::ItemKind;
using vk::test::json;
using vk::test::kItems;

namespace {

// The playthrough's commands; `marks` receives, for each "# @ NAME" line, the
// name and the number of commands before it.
std::vector<std::string> scriptLines(std::vector<std::pair<std::string, size_t>>* marks = nullptr) {
  // A file that cannot be opened gives an empty list and no error here; the length check in the
  // first test turns that into a failure.
  std::ifstream in(std::string(VORNICK_TEST_DIR) + "/scripts/full_game.txt");
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) {
    // The mark stores the index of the next command: after two commands, "# @ a" gives {"a", 2},
    // so playing from 0 to 2 stops exactly at the mark. The line itself starts with '#', so the
    // next test keeps it out of the commands.
    if (l.rfind("# @ ", 0) == 0 && marks) marks->push_back({l.substr(4), out.size()});
    if (!l.empty() && l[0] != '#') out.push_back(l);
  }
  return out;
}

// Runs the half-open range from `from` up to but not including `to`, so a mark's number can end
// one call and begin the next. FAIL() returns from this function only, and HasFailure() also sees
// failures recorded earlier in the same test.
void play(GameHarness& g, const std::vector<std::string>& lines, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    g.run(lines[i]);
    if (::testing::Test::HasFailure()) FAIL() << "stopped at: " << lines[i];
  }
}

// The end pictures Continue shows for a stored step, and what it hides.
struct Restored {
  const char* key;
  // The step must match exactly: a row with 3 does not apply while the stored value is 1.
  int value;
  std::vector<const char*> shown;
  std::vector<const char*> hidden;
};
// No object appears in two rows, so the expected effect of one row can be laid over a bare restore
// without touching another row's pictures.
const Restored kRestored[] = {
    {"EventDeskLeftKey", 1, {"Room1_Panel_1_DeskLeft_Open"}, {}},
    {"EventDeskRightKey", 1, {"Room1_Panel_1_DeskRight_Open"}, {}},
    {"ItemObjectTotte", 3, {"Room1_Panel_1_DeskCenter_open3"}, {}},
    {"EventPoster", 1, {}, {"Room1_Panel_1_Poster_small", "Room1_Panel_1_Poster_large"}},
    {"EventKeyHole", 1, {"Room1_Panel_1_HoleIron_large", "Room1_Panel_1_HoleIro_open4", "Room1_Panel_1_HoleKey"}, {}},
    {"ItemObjectKey", 3, {"Room1_Panel_1_HoleKey_open"}, {}},
    {"ItemObjectDriver", 3, {"Room1_Panel_3_Box_open2"}, {}},
    {"ItemObjectBattery",
     3,
     {"Room1_Panel_2_BBox_set", "Room1_Panel_2_Door_Open2_door_open1", "Room1_Panel_2_Door_Open2_door_open2"},
     {}},
    {"ItemObjectGreen", 3, {"DoorPanel_Green"}, {}},
    {"ItemObjectBlue", 3, {"DoorPanel_Blue"}, {}},
    {"ItemObjectRed", 3, {"DoorPanel_Red"}, {}},
    {"EventCircleBox", 1, {"Room2_Panel0_box_large_open"}, {}},
    {"EventWallBox", 1, {"Room2_Panel1_wallbox_large_open"}, {}},
    {"ItemObjectSpana", 3, {"Room2_Panel3_Pipe_Open2"}, {}},
};

bool shown(GameHarness& g, const std::string& name) { return g.object(name)["shown"].get<bool>(); }

TEST(WholeGame, PlaysFromTheFirstLaunchToTheEndingByTapsAlone) {
  GameHarness g;
  const auto lines = scriptLines();
  ASSERT_GT(lines.size(), 100u);
  for (const std::string& l : lines) {
    // rfind with position 0 can match only at the start, so npos means the line does not begin
    // with "call". The check comes before run, so such a command is never carried out.
    ASSERT_EQ(l.rfind("call", 0), std::string::npos) << "the playthrough uses taps only";
    g.run(l);
    if (::testing::Test::HasFailure()) FAIL() << "stopped at: " << l;
  }
  EXPECT_TRUE(g.visible("GameClearImg"));
  EXPECT_EQ(g.flushed("VornickClear_Flg"), 1);
  for (const char* key : {"ItemObjectGreen", "ItemObjectKey", "ItemObjectSpana", "ItemObjectTotte", "ItemObjectBattery",
                          "ItemObjectDriver", "ItemObjectRed", "ItemObjectBlue"})
    EXPECT_EQ(g.flushed(key), 3) << key;
  for (const char* key : {"EventStartFlug", "EventPoster", "EventDeskLeftKey", "EventDeskRightKey", "EventKeyHole",
                          "EventCircleBox", "EventWallBox"})
    EXPECT_EQ(g.flushed(key), 1) << key;

  g.run("tap GameClear_TitleBack");
  EXPECT_FALSE(g.visible("ButtonContinue"));
  // Checked again after a relaunch, so the missing Continue button has to follow from what was
  // stored and not just from the running session.
  g.run("relaunch");
  EXPECT_FALSE(g.visible("ButtonContinue"));
  // A finished game can only be started over.
  g.run("tap ButtonStart");
  EXPECT_TRUE(g.visible("Button_Reset"));
}

TEST(WholeGame, ContinueRebuildsTheWorldSavedAtEachPointOfTheGame) {
  std::vector<std::pair<std::string, size_t>> marks;
  const auto lines = scriptLines(&marks);
  ASSERT_GE(marks.size(), 5u);
  for (auto& [name, at] : marks) {
    SCOPED_TRACE(name);
    // A fresh game per mark, replayed from the first command, keeps one restore from affecting the
    // next.
    GameHarness g;
    play(g, lines, 0, at);
    // Copied before the relaunch, so the expectations come from what the game had flushed at the
    // mark, whatever Continue writes later.
    const json saved = g.run("store")["flushed"];
    g.run("relaunch");
    ASSERT_TRUE(g.visible("ButtonContinue"));
    g.run("tap ButtonContinue");
    g.settle();
    EXPECT_EQ(g.object("ViewStrip")["pos"], json::parse("[-1000.0, 0.0, 0.0]"));
    EXPECT_TRUE(g.visible("ArrowRight"));
    EXPECT_TRUE(g.visible("ItemBox"));
    // A key that was never written counts as 0, the state of an item still lying in its place.
    auto stored = [&](const char* key) { return saved.contains(key) ? saved[key].get<int>() : 0; };
    for (const ItemKind& k : kItems) {
      const int v = stored(k.key);
      EXPECT_EQ(g.state("ItemBox", k.flag), v) << k.key;  // a selected item comes back held
      // Slot and field follow from one number: 0 shows the field object only, 1 the slot only, and
      // 3, a used item, neither.
      EXPECT_EQ(shown(g, k.slot), v == 1) << k.slot;
      EXPECT_EQ(shown(g, k.field), v == 0) << k.field;
    }
    for (const Restored& r : kRestored) {
      // Steps not yet reached are skipped, not checked for being hidden; the Continue test below
      // covers that by comparing with a bare restore.
      if (stored(r.key) != r.value) continue;
      for (const char* o : r.shown) EXPECT_TRUE(shown(g, o)) << o;
      for (const char* o : r.hidden) EXPECT_FALSE(shown(g, o)) << o;
    }
  }
}

// Every object any restore step touches, with its state after Continue.
std::map<std::string, bool> restoreObjects(GameHarness& g) {
  // Keyed by object name, so two restores can be compared whole with ==.
  std::map<std::string, bool> out;
  for (const Restored& r : kRestored) {
    for (const char* o : r.shown) out[o] = shown(g, o);
    for (const char* o : r.hidden) out[o] = shown(g, o);
  }
  return out;
}

std::map<std::string, bool> restoredWith(const std::string& key, int value) {
  GameHarness g;
  // An empty key means a store with no entries at all, and `value` is then ignored.
  g.continueWith(key.empty() ? GameHarness::Saved{} : GameHarness::Saved{{key, value}});
  return restoreObjects(g);
}

TEST(Continue, EachStoredStepRestoresOnlyItsOwnPicturesAndStrayValuesNothing) {
  const auto bare = restoredWith("", 0);
  for (const Restored& r : kRestored) {
    SCOPED_TRACE(r.key);
    // Starts from the bare result and changes only this row's objects. For ItemObjectKey at 3 that
    // is Room1_Panel_1_HoleKey_open alone, so a step that also altered another row's picture would
    // fail the comparison.
    auto expected = bare;
    for (const char* o : r.shown) expected[o] = true;
    for (const char* o : r.hidden) expected[o] = false;
    EXPECT_EQ(restoredWith(r.key, r.value), expected);
    EXPECT_EQ(restoredWith(r.key, 2), bare);  // never written by the game: restores nothing
  }
}

TEST(WholeGame, AContinuedGameCanBeFinishedFromWhereItWasLeft) {
  // Left in room 2 right after the tunnel; continued in room 1, the player
  // walks back through the open keyhole and plays on.
  std::vector<std::pair<std::string, size_t>> marks;
  const auto lines = scriptLines(&marks);
  // Stays 0 if no mark has the name, which the assertion after the loop catches before anything is
  // played.
  size_t at = 0;
  for (auto& [name, n] : marks)
    if (name == "in room 2 with the key used") at = n;
  ASSERT_GT(at, 0u);
  GameHarness g;
  play(g, lines, 0, at);
  g.run("relaunch");
  g.script(
      "tap ButtonContinue\nsettle\ntap ArrowRight\ntap Room1_Panel_1_Hole_Button\ntap Room1_Panel_1_IronHole_Button");
  g.run("tap Room1_Panel_1_HoleKey_open");
  g.settle();
  // Resumes at the first command after the mark; the taps above have to bring the player back to
  // where that command expects to start.
  play(g, lines, at, lines.size());
  EXPECT_TRUE(g.visible("GameClearImg"));
}

TEST(WholeGame, StartingOverAfterTheEndingWipesEverythingAndTheGameCanBePlayedAgain) {
  GameHarness g;
  const auto lines = scriptLines();
  play(g, lines, 0, lines.size());
  g.run("tap GameClear_TitleBack");
  g.run("tap ButtonStart");
  g.run("tap Button_Reset_Yes");
  // Both parts must be empty: a write left pending could otherwise bring an old value back at a
  // later flush.
  EXPECT_EQ(g.run("store"), json::parse(R"({"flushed": {}, "pending": {}})"));
  for (const char* hidden :
       {"DoorPanel_Green", "DoorPanel_Red", "DoorPanel_Blue", "DoorMainLight_green", "DoorMainLight_red",
        "Room1_Panel_1_DeskLeft_Open", "Room2_Panel0_box_large_open", "Room1_Panel_1_HoleKey_open", "box0", "box7"})
    EXPECT_FALSE(shown(g, hidden)) << hidden;
  for (const ItemKind& k : kItems) {
    EXPECT_TRUE(shown(g, k.field)) << k.field;
    EXPECT_EQ(g.state("ItemBox", k.flag), 0) << k.flag;
  }
  EXPECT_EQ(g.logLines().back(), "セーブデータを削除しました");
  // The same taps win the game a second time, new game included.
  g.settle();
  // Skips commands 0 and 1, so this offset depends on how the script begins and must change with
  // it.
  play(g, lines, 2, lines.size());
  EXPECT_TRUE(g.visible("GameClearImg"));
  // The store was empty after the reset, so this 1 can only come from the second win.
  EXPECT_EQ(g.flushed("VornickClear_Flg"), 1);
}

TEST(WholeGame, StartingOverWithAnItemSelectedEmptiesItsSlotAndKeepsTheFrame) {
  std::vector<std::pair<std::string, size_t>> marks;
  const auto lines = scriptLines(&marks);
  size_t at = 0;
  for (auto& [name, n] : marks)
    if (name == "key selected") at = n;
  GameHarness g;
  play(g, lines, 0, at);
  // Confirms that the item really is selected, state 2, before the reset; a missing mark would
  // play nothing and fail here.
  EXPECT_EQ(g.state("ItemBox", "key_flg"), 2);
  // Goes back through the title without a relaunch, so the reset itself has to clear the state
  // held by the running game.
  g.script("tap Button_home\ntap Home_YES\ntap ButtonStart\ntap Button_Reset_Yes");
  EXPECT_EQ(g.state("ItemBox", "key_flg"), 0);
  EXPECT_FALSE(shown(g, "box1"));
  EXPECT_TRUE(shown(g, "frameBox1"));
  EXPECT_TRUE(g.run("store")["flushed"].empty());
  EXPECT_EQ(g.state("DeskLeftKey", "cleared_flg"), 0);
  EXPECT_EQ(g.state("DeskRightKey", "clear_flug"), 0);
  EXPECT_EQ(g.state("KeyHole", "currentText0"), 0);
  // The label is checked besides the counters, since a number set back to 0 does not prove that
  // the text on screen was redrawn.
  EXPECT_EQ(g.object("Room1_Panel_1_DeskLeft_TextLeft")["text"], "0");
}

}  // namespace
