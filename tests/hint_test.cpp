// The hint dialog: its question, its message, and the hint chosen from the
// player's progress, played through taps on the real scene.

#include <string>
#include <utility>
#include <vector>

#include "GameHarness.h"

namespace vk::test {
namespace {

using Saved = GameHarness::Saved;

// Takes the "text" entry of the harness's description of the object; get<std::string>() throws if
// that entry is not a string, so a wrong object name fails the test rather than comparing as
// empty.
std::string text(GameHarness& g, const std::string& o) { return g.object(o)["text"].get<std::string>(); }

// Asks for a hint and reads it; the dialog is closed again afterwards.
std::string askHint(GameHarness& g) {
  g.run("tap Button_hint");
  g.run("tap Hint_YES");
  // Copied out before the close tap, so the result does not depend on what closing does to the
  // box.
  std::string hint = text(g, "HintMassag_AdTextBox2");
  g.run("tap HintMassag_CloeseButton");
  return hint;
}

// What the message box holds in a freshly loaded game when no rule has written a hint to it.
const char* kSceneText = "部屋の中をよく調べてみよう";
// Indexed in the order they must appear: the first is shown at hint_counter 0, and showing the
// third brings the counter back to 0.
const char* kCycle[] = {
    "ポスターの後ろは調べただろうか？まだ調べていなければ何度か調べてみよう",
    "机の下に何かヒントが貼られていないかよく調べてみよう。ポスターの後ろにある仕掛けはそれで解けるはずだ",
    "ポスターの後ろに隠されている４つの数字の内、一番左は８だ",
};

TEST(Hint, QuestionNoAndYesShowAndHideTheirObjects) {
  GameHarness g;
  g.newGame();
  g.run("tap Button_hint");
  for (auto* o : {"Hintback", "HintFrame", "Hint_YES", "Hint_NO", "Hint_textBox", "Hint_textBox2"})
    EXPECT_TRUE(g.visible(o)) << o;
  EXPECT_EQ(text(g, "Hint_textBox"), "ヒントを表示しますか？");
  EXPECT_EQ(text(g, "Hint_textBox2"), "");
  // The question covers the play screen.
  EXPECT_FALSE(g.runError("tap ArrowRight").empty());

  g.run("tap Hint_NO");
  // HintMassag_Back is in the list as well, to show that No does not lead on to the message.
  for (auto* o : {"Hintback", "HintFrame", "Hint_YES", "Hint_NO", "Hint_textBox", "Hint_textBox2", "HintMassag_Back"})
    EXPECT_FALSE(g.visible(o)) << o;

  g.run("tap Button_hint");
  g.run("tap Hint_YES");
  for (auto* o : {"Hintback", "Hint_YES", "Hint_textBox"}) EXPECT_FALSE(g.visible(o)) << o;
  for (auto* o : {"HintMassag_Back", "HintMassag_Frame", "HintMassag_CloeseButton", "HintMassag_AdTextBox",
                  "HintMassag_AdTextBox2"})
    EXPECT_TRUE(g.visible(o)) << o;
  EXPECT_EQ(text(g, "HintMassag_AdTextBox"), "ヒント");
  EXPECT_EQ(text(g, "HintMassag_AdTextBox2"), "鉄格子を調べてみよう");
  g.run("tap HintMassag_CloeseButton");
  for (auto* o : {"HintMassag_Back", "HintMassag_Frame", "HintMassag_CloeseButton", "HintMassag_AdTextBox",
                  "HintMassag_AdTextBox2"})
    EXPECT_FALSE(g.visible(o)) << o;

  // The bar's tenth sound for the hint button, No and close; none for Yes.
  EXPECT_EQ(g.heard("ItemBox"), std::vector<std::string>(4, "play item_close #10"));
  // A hint was shown, yet the counter is still 0: this text is not one of the cycling ones.
  EXPECT_EQ(g.state("ItemBox", "hint_counter"), 0);
}

// Rules overlap, so their order matters. The row with the key held and no spanner also lacks the
// battery and the handle, yet the earlier desk drawer hint must win.
TEST(Hint, TheFirstMatchingRuleChoosesTheText) {
  // In a save, 1 is an item held and 3 an item used up; the later stages build on this one.
  const Saved keyUsed = {{"ItemObjectGreen", 1}, {"ItemObjectKey", 3}, {"ItemObjectSpana", 3}};
  // Takes its first list by value, so keyUsed stays unchanged for the next row. Entries are
  // appended, not merged, so a row should not repeat a key that keyUsed already has.
  auto with = [](Saved a, const Saved& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* name;
    Saved saved;
    const char* select;  // a slot tapped first, selecting its item
    std::string hint;
  };
  // Neighbouring rows differ in as little as possible: "battery used" and "battery held" differ
  // only in ItemObjectBattery, 3 against 1, and "battery selected" is the held save plus a tap on
  // box4.
  const std::vector<Case> cases = {
      {"nothing found", {}, "", "鉄格子を調べてみよう"},
      {"green stone only, the rest used",
       {{"ItemObjectGreen", 1}, {"ItemObjectSpana", 3}, {"ItemObjectBattery", 3}},
       "",
       "机の左の引き出しを開けるヒントは壁に貼られている計算式だ。正しい計算式はどれだろうか？"},
      {"key held, no spanner",
       {{"ItemObjectGreen", 3}, {"ItemObjectKey", 1}},
       "",
       "机の右の引き出しを開けるには二つのヒントを組み合わせる必要がある。一つは机の上、もう一つは壁に貼られている"},
      {"key used, no battery", keyUsed, "", "二つ目の部屋の三つのダイヤルを解くヒントは一つ目の部屋の壁に貼られている"},
      {"no handle", with(keyUsed, {{"ItemObjectBattery", 1}}), "", "スパナは鉄のパイプで使うといい"},
      {"no blue stone", with(keyUsed, {{"ItemObjectBattery", 1}, {"ItemObjectTotte", 1}}), "",
       "二つ目の部屋の壁の仕掛けを解くヒントは3か所ある"},
      {"no screwdriver", with(keyUsed, {{"ItemObjectBattery", 1}, {"ItemObjectTotte", 3}, {"ItemObjectBlue", 1}}), "",
       "取っ手は最初の部屋の机の真ん中の引き出しで使う"},
      {"no red stone",
       with(keyUsed,
            {{"ItemObjectBattery", 1}, {"ItemObjectTotte", 3}, {"ItemObjectBlue", 1}, {"ItemObjectDriver", 1}}),
       "", "最初の部屋にはドライバーが使える場所がある"},
      {"battery used",
       with(keyUsed, {{"ItemObjectBattery", 3},
                      {"ItemObjectTotte", 3},
                      {"ItemObjectBlue", 1},
                      {"ItemObjectDriver", 3},
                      {"ItemObjectRed", 1}}),
       "", "扉に緑、赤、青の石をはめるてみると。。。？"},
      {"battery held",
       with(keyUsed, {{"ItemObjectBattery", 1},
                      {"ItemObjectTotte", 3},
                      {"ItemObjectBlue", 1},
                      {"ItemObjectDriver", 3},
                      {"ItemObjectRed", 1}}),
       "", "最初の部屋の扉の隣に電池が使える場所がある"},
      {"battery selected: no new text",
       with(keyUsed, {{"ItemObjectBattery", 1},
                      {"ItemObjectTotte", 3},
                      {"ItemObjectBlue", 1},
                      {"ItemObjectDriver", 3},
                      {"ItemObjectRed", 1}}),
       "box4", kSceneText},
      {"key selected: no new text",
       {{"ItemObjectGreen", 1}, {"ItemObjectKey", 1}, {"ItemObjectSpana", 1}},
       "box1",
       kSceneText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each row keeps an earlier row's hint out of the message box; the rows
    // expecting kSceneText rely on that.
    GameHarness g;
    g.continueWith(c.saved);
    // An empty string means no tap; the pointer is dereferenced, so it must not be null. The tap
    // has to come before askHint, because the open question covers the play screen.
    if (*c.select) g.run(std::string("tap ") + c.select);
    EXPECT_EQ(askHint(g), c.hint);
    EXPECT_EQ(g.state("ItemBox", "hint_counter"), 0);
  }
}

// One game runs throughout, so each step starts from the counter and the message text left by the
// one before.
TEST(Hint, TheDialStageCyclesThreeTextsAndOtherRulesLeaveTheCounter) {
  GameHarness g;
  // Green stone, key and spanner held with nothing selected is the stage that cycles.
  g.continueWith({{"ItemObjectGreen", 1}, {"ItemObjectKey", 1}, {"ItemObjectSpana", 1}});
  EXPECT_EQ(askHint(g), kCycle[0]);
  EXPECT_EQ(g.state("ItemBox", "hint_counter"), 1);

  // No: the message never opens and the counter stays.
  g.run("tap Button_hint");
  g.run("tap Hint_NO");
  EXPECT_FALSE(g.visible("HintMassag_Back"));
  EXPECT_EQ(g.state("ItemBox", "hint_counter"), 1);

  // The key selected: no rule gives a text, the last one stays, the counter too.
  g.run("tap box1");
  // The first cycle text is expected here, not kSceneText, because this game's box already holds a
  // hint.
  EXPECT_EQ(askHint(g), kCycle[0]);
  EXPECT_EQ(g.state("ItemBox", "hint_counter"), 1);
  // Selecting the spanner puts the key back from selected to merely held, so the dial rule matches
  // again.
  g.run("tap box2");

  // The second text comes next, so neither the No nor the request with the key selected used up a
  // step.
  EXPECT_EQ(askHint(g), kCycle[1]);
  EXPECT_EQ(askHint(g), kCycle[2]);
  EXPECT_EQ(g.state("ItemBox", "hint_counter"), 0);
  EXPECT_EQ(askHint(g), kCycle[0]);

  // Starting over puts the cycle back to its first text.
  EXPECT_EQ(askHint(g), kCycle[1]);
  // Called directly while the cycle is past its first text, so the 0 below comes from the reset
  // and not from wrapping round.
  g.run("call ItemBox.OnInitialize_ItemBox");
  EXPECT_EQ(g.state("ItemBox", "hint_counter"), 0);
}

}  // namespace
}  // namespace vk::test
