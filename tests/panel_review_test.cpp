// The view controller's restore and reset as a player meets them: what a
// continued game logs, and what starting over puts back.

#include <string>
#include <vector>

#include "GameHarness.h"

namespace vk::test {
namespace {

std::string message(GameHarness& g) { return g.engine().scene().get("textMassageBox")->label->text; }
bool shown(GameHarness& g, const std::string& name) { return g.object(name)["shown"].get<bool>(); }

// Continue logs the inventory's restore, then one line per stored step in the
// order of its steps.
TEST(PanelRestore, ContinueLogsEachStoredStepInItsOwnOrder) {
  GameHarness g;
  g.run("save EventStartFlug 1");
  for (const char* k : {"ItemObjectSpana", "ItemObjectRed", "ItemObjectBlue", "ItemObjectGreen", "ItemObjectBattery",
                        "ItemObjectDriver", "ItemObjectKey", "ItemObjectTotte"})
    g.run(std::string("save ") + k + " 3");
  for (const char* k :
       {"EventWallBox", "EventCircleBox", "EventKeyHole", "EventPoster", "EventDeskRightKey", "EventDeskLeftKey"})
    g.run(std::string("save ") + k + " 1");
  g.script("relaunch\nlog\ntap ButtonContinue\nsettle");
  EXPECT_EQ(g.logLines(),
            json({"アイテムボックスの状態をロードします", "机左クリア後の状態をロードします",
                  "机右クリア後の状態をロードします", "取っ手使用後の状態をロードします",
                  "ポスタークリア後の状態をロードします", "円形の数字をクリアした後の状態をロードします",
                  "鍵アイテムを使用した後の状態をロードします", "ドライバーを使用した後の状態をロードします",
                  "電池を使用した後の状態をロードします", "緑石を使用した後の状態をロードします",
                  "青石を使用した後の状態をロードします", "赤石を使用した後の状態をロードします",
                  "サークルボックスを開けた後の状態をロードします", "ウォールボックスを開けた後の状態をロードします",
                  "スパナを使用後の状態をロードします"}));
}

// Starting over from the middle of a game: the view controller's own state
// is back at its start, so the first poster tap is the first again, the
// arrows cycle room 1 and the home dialog's No knows the layer is 0.
TEST(PanelReset, StartingOverPutsTheViewsAndTheViewStateBack) {
  GameHarness g;
  g.newGame();
  g.script(
      "tap ArrowRight\ntap Room1_Panel_1_Hole_Button\ntap Room1_Panel_1_Poster_Button\n"
      "tap Room1_Panel_1_Poster_Button\ntap ArrowBack\ntap Room1_Panel_1_desk_Button\n"
      "tap Room1_Panel_1_DeskLeft_Button\ncall PanelChanger.Room1_Panel1_IronHole\n"
      "call PanelChanger.OnclickRoom1Panel0_hint\ncall PanelChanger.OnclickRoom1Panel2_Hint\n"
      "call PanelChanger.OnclickRoom1Panel3_Box");
  g.engine().scene().get("Room2_Panel1_hint_large")->show();
  g.script("tap Button_home\ntap Home_YES\ntap ButtonStart\nlog\ntap Button_Reset_Yes");

  const json lines = g.logLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "アイテムボックスのイニシャライズを行います");
  EXPECT_EQ(lines[lines.size() - 1], "セーブデータを削除しました");
  EXPECT_EQ(message(g), "");
  for (const char* s : {"position_val", "position_layer", "room2_flug", "start_flug", "poster_flg"})
    EXPECT_EQ(g.state("PanelChanger", s), 0) << s;
  for (const char* v : {"Room1_Panel_0_cage_large", "Room1_Panel_1_Desk_large", "Room1_Panel_1_Hole_large",
                        "Room1_Panel_2_BBox_large_open", "Room1_Panel_1_Poster_small", "Room1_Panel_1_Poster_large"})
    EXPECT_TRUE(shown(g, v)) << v;
  for (const char* v : {"Room1_Panel_0_hint1_large", "Room1_Panel_1_DeskLeft_large", "Room1_Panel_1_HoleIron",
                        "Room1_Panel_2_Hint1_large", "Room1_Panel_3_Box_large", "Room2_Panel1_hint_large",
                        "Room1_Panel_1_DeskLeft_Open", "Room2_Panel3_Pipe_large", "Room1_Panel_1_HoleIron_large"})
    EXPECT_FALSE(shown(g, v)) << v;

  g.settle();
  g.script("tap Button_home\ntap Home_NO");
  EXPECT_TRUE(g.visible("ArrowRight"));
  EXPECT_FALSE(g.visible("ArrowBack"));
  g.script("tap ArrowLeft\ntap ArrowRight\ntap ArrowRight\ntap Room1_Panel_1_Hole_Button\nsounds");
  g.run("tap Room1_Panel_1_Poster_Button");
  EXPECT_EQ(message(g), "ただのポスターのようだ");
  EXPECT_TRUE(g.visible("Room1_Panel_1_Poster_large"));
}

}  // namespace
}  // namespace vk::test
