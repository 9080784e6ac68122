// The drawing code on small fixture scenes, read back pixel by pixel from the
// software renderer, and the letterbox that maps pointers to design units.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Letterbox.h"
#include "desktop/Bands.h"
#include "desktop/Raster.h"
#include "desktop/Screenshot.h"
#include "scene/Scene.h"

namespace eng::desktop {
namespace {

struct Rgb {
  int r, g, b;
};

class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    // A small design area keeps the fixture readable: 90×160 units drawn at
    // 1 pixel per unit, world (0, 0) at pixel (45, 80).
    scene.designWidth = 90;
    scene.designHeight = 160;
  }
  Object& box(const std::string& name, Object* parent, Vec3 pos, Vec2 size, Color tint, Shape shape = Shape::Rect) {
    Object& o = scene.create(name, parent);
    o.position = pos;
    o.size = size;
    o.image = std::make_unique<Image>();
    o.image->tint = tint;
    o.image->shape = shape;
    return o;
  }
  void draw(int w = 90, int h = 160) {
    std::string error;
    ASSERT_TRUE(renderFrame(scene, assets, w, h, frame, error)) << error;
  }
  Rgb at(int x, int y) const {
    const uint32_t p = frame.argb[static_cast<size_t>(y) * frame.width + x];
    return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
  }
  void expectColor(int x, int y, Rgb want, int tolerance = 2) const {
    const Rgb got = at(x, y);
    EXPECT_TRUE(std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
                std::abs(got.b - want.b) <= tolerance)
        << "at (" << x << ", " << y << "): got " << got.r << "," << got.g << "," << got.b << " want " << want.r << ","
        << want.g << "," << want.b;
  }
  Scene scene;
  std::string assets = "/nonexistent";
  Bitmap frame;
};

TEST_F(Frame, TransformsTintsOrderAndVisibility) {
  Object& back = box("back", nullptr, {0, 0, 0}, {90, 160}, {0, 0, 1, 1});
  // Child of a moved parent: world position adds up; y grows upwards.
  Object& parent = box("parent", &back, {20, 40, 0}, {10, 10}, {0, 1, 0, 1});
  box("child", &parent, {0, -20, 0}, {10, 10}, {1, 0, 0, 1});
  // Half-transparent white over blue: tint alpha blends.
  box("glass", &back, {-30, -60, 0}, {20, 20}, {1, 1, 1, 0.5f});
  // Hidden parent hides its children too.
  Object& hidden = box("hidden", &back, {-30, 60, 0}, {20, 20}, {1, 1, 0, 1});
  hidden.hide();
  // Scaled up and rotated 90 degrees: a 20×4 bar becomes 8×40 standing.
  Object& bar = box("bar", &back, {-30, 0, 0}, {20, 4}, {1, 1, 1, 1});
  bar.rotation.z = 90;
  bar.scale = {2, 2, 1};
  draw();

  expectColor(65, 40, {0, 255, 0});          // parent at world (20, 40)
  expectColor(65, 60, {255, 0, 0});          // child 20 below it, drawn after the back
  expectColor(15, 140, {128, 128, 255}, 3);  // glass: half white over blue
  expectColor(15, 20, {0, 0, 255});          // the hidden square is not drawn
  expectColor(15, 80, {255, 255, 255});      // bar centre
  expectColor(15, 62, {255, 255, 255});      // 18 up: inside the standing bar
  expectColor(26, 80, {0, 0, 255});          // 11 right: outside it (4 wide × 2 = 8)
}

TEST_F(Frame, ShapesAndLetterbox) {
  box("round", nullptr, {0, 40, 0}, {60, 40}, {1, 1, 1, 1}, Shape::RoundRect).image->cornerRadius = 15;
  box("disc", nullptr, {0, -40, 0}, {60, 40}, {1, 1, 1, 1}, Shape::Ellipse);
  box("none", nullptr, {0, 0, 0}, {10, 10}, {1, 1, 1, 1}, Shape::None);
  // A window twice as wide as the design aspect: bars left and right.
  draw(360, 320);
  const Letterbox l = Letterbox::fit(360, 320, 90, 160);
  EXPECT_FLOAT_EQ(l.scale, 2);
  EXPECT_FLOAT_EQ(l.offsetX, 90);
  auto px = [&](float wx, float wy) {
    const Vec2 p = l.pixelsFromWorld().apply({wx, wy});
    return std::pair<int, int>(int(p.x), int(p.y));
  };
  auto [cx, cy] = px(0, 40);
  expectColor(cx, cy, {255, 255, 255});
  auto [kx, ky] = px(-29, 59);  // corner of the round rect: cut off
  expectColor(kx, ky, {0, 0, 0});
  auto [ex, ey] = px(-28, -40);  // left end of the ellipse's middle: inside
  expectColor(ex, ey, {255, 255, 255});
  auto [dx, dy] = px(-28, -58);  // corner of its box: outside
  expectColor(dx, dy, {0, 0, 0});
  auto [nx, ny] = px(0, 0);  // Shape None draws nothing
  expectColor(nx, ny, {0, 0, 0});
  expectColor(45, 160, {0, 0, 0});  // the bar beside the design area
}

// Beside the design area only pictures that bleed are drawn, and only while
// their own rectangle is on it; of a vector picture far wider than the
// window, the part in the window lands where the whole would.
TEST_F(Frame, PicturesThatBleedReachTheWindowsEdges) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vornick-bleed-test";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "wide.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="270" height="160")"
                                  << R"( viewBox="-90 0 270 160"><rect x="-90" width="90" height="160" fill="#f00"/>)"
                                  << R"(<rect width="90" height="160" fill="#0f0"/>)"
                                  << R"(<rect x="90" width="90" height="160" fill="#00f"/></svg>)";
  assets = dir.string();
  Object& wall = box("wall", nullptr, {0, 0, 0}, {90, 160}, {1, 1, 1, 1});
  wall.image->svg = "wide.svg";
  wall.image->bleed[0] = wall.image->bleed[2] = 90;
  // Wider than the design area, not bleeding: cut at its edges.
  box("shelf", nullptr, {0, -70, 0}, {200, 20}, {1, 1, 0, 1});
  // The next view along a strip, off the design area: its bleed would reach
  // into this one's right side.
  Object& next = box("next", nullptr, {100, 0, 0}, {90, 160}, {1, 0, 1, 1});
  next.image->bleed[0] = next.image->bleed[2] = 100;
  // A window twice as wide as the design aspect: the design area is x 90..270.
  draw(360, 320);
  expectColor(40, 100, {255, 0, 0});   // the picture's left margin
  expectColor(180, 100, {0, 255, 0});  // the picture over the design area
  expectColor(320, 100, {0, 0, 255});  // its right margin, not the next view
  expectColor(180, 300, {255, 255, 0});
  expectColor(60, 300, {255, 0, 0});  // the shelf stops at the design area
  std::filesystem::remove_all(dir);
}

TEST_F(Frame, LabelsDrawUnlessDisabled) {
  Object& o = box("msg", nullptr, {0, 0, 0}, {80, 40}, {1, 1, 1, 1});
  o.label = std::make_unique<Label>();
  o.label->text = "漢字";
  o.label->fontSize = 20;
  o.label->color = {0, 0, 0, 1};
  auto darkPixels = [&] {
    int n = 0;
    for (int y = 60; y < 100; ++y)
      for (int x = 5; x < 85; ++x) n += at(x, y).r < 100;
    return n;
  };
  draw();
  EXPECT_GT(darkPixels(), 40);
  o.label->enabled = false;
  draw();
  EXPECT_EQ(darkPixels(), 0);
}

TEST(Raster, UnpremultiplyAndVectorArt) {
  uint32_t px[] = {0x80400000u, 0x00FFFFFFu, 0xFF102030u, 0x01010101u};
  unpremultiply(px, 4);
  EXPECT_EQ(px[0], 0x80800000u);  // half-covered red back to full red
  EXPECT_EQ(px[1], 0u);
  EXPECT_EQ(px[2], 0xFF102030u);
  EXPECT_EQ(px[3], 0x01FFFFFFu);

  const std::string file = ::testing::TempDir() + "/half.svg";
  std::ofstream(file) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                      << R"(<rect width="5" height="10" fill="#ff0000" fill-opacity="0.5"/></svg>)";
  std::string error;
  auto svg = SvgImage::load(file, error);
  ASSERT_TRUE(svg) << error;
  // Rasterized at the size asked for, not the file's own.
  const Bitmap b = svg->rasterize(40, 40);
  ASSERT_EQ(b.width, 40);
  EXPECT_NEAR(int(b.argb[20 * 40 + 5] >> 24), 128, 1);
  EXPECT_EQ(b.argb[20 * 40 + 5] & 0xFFFFFF, 0xFF0000u);  // straight colour
  EXPECT_EQ(b.argb[20 * 40 + 30], 0u);

  EXPECT_FALSE(SvgImage::load(::testing::TempDir() + "/missing.svg", error));
  EXPECT_NE(error.find("missing.svg"), std::string::npos) << error;
}

// Every row of a large area is drawn exactly once, by bands on several
// threads, also while two callers draw at once (one of them alone); a small
// area stays on the calling thread.
TEST(Bands, EveryRowOnceFromOneCallerOrTwo) {
  constexpr int kRows = 2003, kFirst = 5;
  auto count = [](int y0, int y1, int width) {
    std::vector<std::atomic<int>> seen(kRows);
    std::atomic<int> calls{0};
    eng::desktop::inBands(y0, y1, width, [&](int a, int b) {
      ++calls;
      for (int y = a; y < b; ++y) ++seen[static_cast<size_t>(y)];
    });
    for (int y = 0; y < kRows; ++y)
      if (seen[static_cast<size_t>(y)] != (y >= y0 && y < y1 ? 1 : 0)) return -1;
    return calls.load();
  };
  EXPECT_EQ(count(kFirst, kRows, 1000) > 1, eng::desktop::bandThreads() > 1);
  EXPECT_EQ(count(kFirst, kFirst + 10, 1000), 1);
  EXPECT_EQ(count(kFirst, kFirst, 1000), 0);
  std::atomic<bool> allRight{true};
  auto many = [&] {
    for (int i = 0; i < 50; ++i)
      if (count(kFirst, kRows, 1000) < 1) allRight = false;
  };
  std::thread other(many);
  many();
  other.join();
  EXPECT_TRUE(allRight);
}

TEST(Letterbox, PointerMapsThroughTheBars) {
  struct Case {
    int w, h;
    float scale, ox, oy;
  };
  for (const Case& c : {Case{540, 960, 0.6f, 0, 0}, Case{1080, 960, 0.6f, 270, 0}, Case{540, 1200, 0.6f, 0, 120},
                        Case{1080, 1920, 1.2f, 0, 0}}) {
    const Letterbox l = Letterbox::fit(c.w, c.h, 900, 1600);
    EXPECT_FLOAT_EQ(l.scale, c.scale);
    EXPECT_FLOAT_EQ(l.offsetX, c.ox);
    EXPECT_FLOAT_EQ(l.offsetY, c.oy);
    const Vec2 centre = l.toDesign({c.w / 2.0f, c.h / 2.0f});
    EXPECT_NEAR(centre.x, 450, 1);
    EXPECT_NEAR(centre.y, 800, 1);
    const Vec2 corner = l.toDesign({c.ox, c.oy});
    EXPECT_NEAR(corner.x, 0, 1e-3);
    EXPECT_NEAR(corner.y, 0, 1e-3);
  }
}

// A window of 540×960 points drawn at twice as many pixels: a point maps to
// the design unit under it, not to the one under the pixel of the same number.
TEST(Letterbox, WindowPointsMapThroughTheirPixelsOnAHighDensityWindow) {
  struct Case {
    int ww, wh, pw, ph;
    Vec2 point, design;
  };
  for (const Case& c : {
           Case{540, 960, 1080, 1920, {270, 480}, {450, 800}},  // the centre
           Case{540, 960, 1080, 1920, {54, 96}, {90, 160}},
           Case{540, 960, 540, 960, {54, 96}, {90, 160}},           // points are pixels
           Case{600, 960, 1200, 1920, {30, 0}, {0, 0}},             // bars at the sides
           Case{400, 400, 600, 600, {200, 400}, {450.667f, 1600}},  // 1.5; bars of 131 pixels
       }) {
    const Letterbox l = Letterbox::fit(c.pw, c.ph, 900, 1600);
    const Vec2 d = l.windowPointToDesign(c.point, c.ww, c.wh, c.pw, c.ph);
    EXPECT_NEAR(d.x, c.design.x, 0.01) << c.ww << " " << c.pw << " at " << c.point.x;
    EXPECT_NEAR(d.y, c.design.y, 0.01) << c.ww << " " << c.pw << " at " << c.point.y;
  }
}

}  // namespace
}  // namespace eng::desktop
