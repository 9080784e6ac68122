// What the player sees when the save misbehaves: stored values the game never
// writes, and saves that fail while the game plays.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sqlite3.h>
#include <unistd.h>

#include "GameHarness.h"

namespace fs = std::filesystem;
using vk::test::GameHarness;

namespace {

// Out-of-set values read as "not done", except the start flag, which reads as
// "a save exists": the world comes back whole, never half restored.
TEST(DamagedSave, ValuesTheGameNeverWritesRestoreNothingHalfWay) {
  GameHarness g;
  g.continueWith({{"ItemObjectKey", 99},
                  {"ItemObjectGreen", 2},
                  {"ItemObjectSpana", -3},
                  {"ItemObjectTotte", 3},
                  {"EventDeskLeftKey", 7},
                  {"EventPoster", 1},
                  {"VornickClear_Flg", 5}});
  EXPECT_TRUE(g.visible("ItemBox"));
  EXPECT_FALSE(g.visible("box1"));  // key: not found, lying where it started
  EXPECT_TRUE(g.object("Item_key")["shown"].get<bool>());
  EXPECT_EQ(g.state("ItemBox", "key_flg"), 0);
  EXPECT_EQ(g.state("ItemBox", "ObjectGreen_flg"), 0);
  EXPECT_EQ(g.state("ItemBox", "spana_flg"), 0);
  EXPECT_EQ(g.state("ItemBox", "totte_flg"), 3);  // valid values still restore
  EXPECT_FALSE(g.object("Room1_Panel_1_DeskLeft_Open")["shown"].get<bool>());
  EXPECT_FALSE(g.object("Room1_Panel_1_Poster_small")["shown"].get<bool>());
  // The clear flag of 5 does not hide Continue on the next start.
  g.run("relaunch");
  EXPECT_TRUE(g.visible("ButtonContinue"));
}

// A save that starts failing while the game plays: the player is told on
// screen, the progress stays pending, and the next save that works takes it.
TEST(FailingSave, ThePlayerSeesItOnScreenUntilASaveWorksAgain) {
  const fs::path dir = fs::temp_directory_path() / ("vornick-failing-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = (dir / "save.db").string();
  {
    GameHarness g(file);
    EXPECT_FALSE(g.visible("StatusLine"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    g.newGame();
    EXPECT_TRUE(g.visible("StatusLine"));
    EXPECT_EQ(g.object("StatusLine")["text"], "進行状況を保存できません");
    EXPECT_EQ(g.run("store")["pending"]["EventStartFlug"], 1);
    g.run("tap ArrowRight");  // play goes on
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    g.run("frames 1");
    EXPECT_TRUE(g.visible("StatusLine"));  // nothing saved yet
    g.run("save EventPoster 1");
    g.run("frames 1");
    EXPECT_FALSE(g.visible("StatusLine"));
    EXPECT_EQ(g.flushed("EventStartFlug"), 1);
  }
  GameHarness again(file);
  EXPECT_TRUE(again.visible("ButtonContinue"));
  fs::remove_all(dir);
}

}  // namespace
