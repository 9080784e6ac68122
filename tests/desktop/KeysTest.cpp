// Keys tap the visible arrows the way a finger would, never around them.

#include <gtest/gtest.h>

#include "Desktop.h"
#include "GameHarness.h"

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
  game.run("wait 1");
  byTap.run("wait 1");
  EXPECT_EQ(game.object("ViewStrip"), byTap.object("ViewStrip"));
  EXPECT_EQ(game.sounds(), byTap.sounds());

  // Covered by a full-screen overlay that takes taps: not tapped.
  eng::Object& cover = e.scene().create("TestCover", nullptr);
  cover.size = {900, 1600};
  cover.blocksTaps = true;
  EXPECT_FALSE(tapVisible(e, "ArrowRight"));
}

}  // namespace
}  // namespace vk::test
