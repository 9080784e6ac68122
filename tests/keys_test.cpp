// Keys tap the visible arrows and close buttons the way a finger would,
// never around them.

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "Keys.h"

namespace vk::test {
namespace {

TEST(Keys, ArrowsAreTappedOnlyWhenAPlayerCouldTapThem) {
  GameHarness game;
  game.run("frames 1");
  eng::Engine& e = game.engine();
  // On the title the arrows are hidden: the keys do nothing.
  EXPECT_FALSE(tapVisible(e, "ArrowLeft"));
  EXPECT_FALSE(tapVisible(e, "ArrowBack"));
  EXPECT_FALSE(tapVisible(e, "NoSuchObject"));

  game.newGame();
  GameHarness byTap;
  byTap.run("frames 1");
  byTap.newGame();
  // The key and the script's tap end in the same place.
  ASSERT_TRUE(tapVisible(e, "ArrowRight"));
  byTap.run("tap ArrowRight");
  game.settle();
  byTap.settle();
  EXPECT_EQ(game.object("ViewStrip"), byTap.object("ViewStrip"));
  EXPECT_EQ(game.sounds(), byTap.sounds());

  // Covered by a full-screen overlay that takes taps: not tapped.
  eng::Object& cover = e.scene().create("TestCover", nullptr);
  cover.size = {900, 1600};
  cover.blocksTaps = true;
  EXPECT_FALSE(tapVisible(e, "ArrowRight"));
}

// Escape closes what is open, topmost first, then goes back out of the
// close-up; on the title it quits. Backspace never quits.
TEST(Keys, EscapeClosesDialogsThenCloseUpsThenQuitsOnTheTitle) {
  GameHarness game;
  game.settle();
  eng::Engine& e = game.engine();
  KeyTargets keys;
  std::string tapped;
  EXPECT_EQ(escape(e, keys, false), EscapeResult::Nothing);
  EXPECT_EQ(escape(e, keys, true), EscapeResult::Quit);

  game.newGame();
  // A room view with nothing open: nothing to close, and no quitting.
  EXPECT_EQ(escape(e, keys, true), EscapeResult::Nothing);

  // The cage close-up, the green stone picked up (its item close-up opens),
  // then the home dialog on top.
  game.script("tap Room1_Panel_0_cage_Button\nsettle\ntap Item_greenStone\nsettle");
  ASSERT_TRUE(game.visible("Large_CloseButton"));
  struct Step {
    const char* setup;   // script lines before the key
    const char* tapped;  // what Escape taps
    const char* hidden;  // shown before, hidden after
  };
  const Step steps[] = {
      {"", "Large_CloseButton", "Large_BackImg"},
      {"settle\ntap Button_hint\nsettle", "Hint_NO", "Hint_YES"},
      {"tap Button_hint\nsettle\ntap Hint_YES\nsettle", "HintMassag_CloeseButton", "HintMassag_Back"},
      {"tap Button_home\nsettle", "Home_NO", "Home_YES"},
      {"", "ArrowBack", "ArrowBack"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.tapped);
    if (*s.setup) game.script(s.setup);
    ASSERT_TRUE(game.visible(s.hidden));
    ASSERT_EQ(escape(e, keys, true, &tapped), EscapeResult::Tapped);
    EXPECT_EQ(tapped, s.tapped);
    game.settle();
    EXPECT_FALSE(game.visible(s.hidden));
  }
  // Back in the room view with its side arrows.
  EXPECT_TRUE(game.visible("ArrowLeft"));
  EXPECT_EQ(escape(e, keys, true), EscapeResult::Nothing);
}

TEST(Keys, EscapeOnTheTitleClosesTheResetQuestionFirst) {
  GameHarness game;
  game.newGame();
  // Home, Yes: back on the title with a saved game; Start asks to reset.
  game.script("tap Button_home\nsettle\ntap Home_YES\nsettle\ntap ButtonStart\nsettle");
  ASSERT_TRUE(game.visible("Button_Reset"));
  std::string tapped;
  ASSERT_EQ(escape(game.engine(), KeyTargets{}, true, &tapped), EscapeResult::Tapped);
  EXPECT_EQ(tapped, "Button_Reset_No");
  EXPECT_FALSE(game.visible("Button_Reset"));
  EXPECT_EQ(game.flushed("EventStartFlug"), 1);  // nothing reset
  EXPECT_EQ(escape(game.engine(), KeyTargets{}, true), EscapeResult::Quit);
}

}  // namespace
}  // namespace vk::test
