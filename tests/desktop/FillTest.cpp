// The screen filled at every window shape: the design area keeps its
// proportions in the middle, and the wall, the floor, the top bar and the
// item shelf are drawn out to the window's edges instead of flat bars.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GameHarness.h"
#include "desktop/Screenshot.h"

namespace vk::test {
namespace {

using eng::desktop::Bitmap;

uint32_t at(const Bitmap& b, int x, int y) { return b.argb[static_cast<size_t>(y) * b.width + x] & 0xFFFFFF; }

bool near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3) return false;
  return true;
}

// The share of the frame in flat bands at its edges: whole rows (top and
// bottom) or columns (left and right) of one colour, counted from the edge
// inwards, as a letterbox's bars are.
double flatShare(const Bitmap& b) {
  auto rowFlat = [&](int y) {
    for (int x = 1; x < b.width; ++x)
      if (!near(at(b, x, y), at(b, 0, y))) return false;
    return true;
  };
  auto colFlat = [&](int x) {
    for (int y = 1; y < b.height; ++y)
      if (!near(at(b, x, y), at(b, x, 0))) return false;
    return true;
  };
  int top = 0, bottom = 0, left = 0, right = 0;
  while (top < b.height && rowFlat(top)) ++top;
  while (bottom < b.height - top && rowFlat(b.height - 1 - bottom)) ++bottom;
  while (left < b.width && colFlat(left)) ++left;
  while (right < b.width - left && colFlat(b.width - 1 - right)) ++right;
  return (static_cast<double>(top + bottom) * b.width + static_cast<double>(left + right) * b.height) /
         (static_cast<double>(b.width) * b.height);
}

Bitmap frame(GameHarness& g, int w, int h) {
  Bitmap b;
  std::string error;
  EXPECT_TRUE(eng::desktop::renderFrame(g.engine().scene(), assetDir(), w, h, b, error)) << error;
  return b;
}

struct Shape {
  int w, h;
};

// A phone taller than 9:21, a 3:4 tablet, and a wide desktop window whose
// sides reach far past the design area.
const Shape kShapes[] = {{360, 860}, {384, 512}, {1280, 720}};

TEST(Fill, TitleAndRoomReachTheEdgesAtATallAndAWideWindow) {
  GameHarness g;
  g.run("wait 3");
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    EXPECT_LE(flatShare(frame(g, s.w, s.h)), 0.03) << "title";
  }
  g.run("tap ButtonStart");
  g.run("wait 1.4");
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    const Bitmap b = frame(g, s.w, s.h);
    EXPECT_LE(flatShare(b), 0.03) << "room 1";
    // The wall goes on past the design area's sides, at the room's height.
    EXPECT_NE(at(b, 1, b.height / 2), 0u);
    EXPECT_NE(at(b, b.width - 2, b.height / 2), 0u);
  }
}

// Beside a close-up, the sides show the close-up's own surround, not the
// room view it was opened from, and the next view along the strip never
// reaches into a view's sides.
TEST(Fill, TheSidesBelongToWhatIsOnTheDesignArea) {
  GameHarness g;
  g.newGame();
  const Bitmap room = frame(g, 1280, 720);
  g.run("tap ArrowRight");
  const Bitmap next = frame(g, 1280, 720);
  g.run("tap ArrowLeft");
  g.run("tap Room1_Panel_0_cage_Button");
  g.run("wait 0.5");
  const Bitmap closeUp = frame(g, 1280, 720);
  const int y = 720 / 2;
  EXPECT_NE(at(room, 10, y), at(closeUp, 10, y));
  EXPECT_NE(at(room, 1270, y), at(closeUp, 1270, y));
  // View 1's wall at its far left, not view 0's right edge drawn over it.
  EXPECT_NE(at(room, 10, 300), at(next, 10, 300));
}

}  // namespace
}  // namespace vk::test
