// The place a screen reader is told: the view, close-up or dialog on screen,
// the topmost one that covers the middle of the screen.

#include <string>
#include <vector>

#include "GameHarness.h"

namespace vk::test {
namespace {

std::string placeOf(GameHarness& g) {
  const eng::Object* p = g.engine().placeShown();
  return p ? p->place : "(none)";
}

TEST(Places, FollowTheViewsCloseUpsAndDialogs) {
  GameHarness g;
  struct Step {
    const char* lines;
    const char* place;
  };
  const std::vector<Step> steps = {
      {"wait 3", "タイトル"},
      {"tap ButtonStart\nwait 1.4", "最初の部屋・鉄格子のある壁"},
      {"tap Room1_Panel_0_cage_Button\nwait 0.5", "鉄格子"},
      {"tap ArrowBack\nwait 0.5", "最初の部屋・鉄格子のある壁"},
      {"tap ArrowRight\nwait 1", "最初の部屋・机のある壁"},
      {"tap ArrowLeft\nwait 1\ntap ArrowLeft\nwait 1", "最初の部屋・床の箱のある壁"},
      {"tap Button_hint\nwait 0.3", "ヒントを見るか"},
  };
  for (const Step& s : steps) {
    g.script(s.lines);
    EXPECT_EQ(placeOf(g), s.place) << "after: " << s.lines;
  }
}

}  // namespace
}  // namespace vk::test
