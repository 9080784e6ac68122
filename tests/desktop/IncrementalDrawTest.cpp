// The window redraws only what changed since the last frame, over a layer
// kept from the frames before, and lets go of the pixels of pictures the
// layer holds, reading them back from the disk cache when it is built anew.
// Played through the whole game frame by frame, that picture must always be
// the one a fresh draw of the same scene makes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "desktop/Canvas.h"
#include "desktop/Fonts.h"
#include "desktop/RasterCache.h"
#include "desktop/Renderer.h"

namespace vk::test {
namespace {

// The sanitizer build draws far slower: it compares fewer frames.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kEvery = 20;
#else
constexpr int kEvery = 3;
#endif

using namespace eng::desktop;

// The largest difference of any channel between two frames, and where.
struct Difference {
  int most = 0, x = 0, y = 0;
};
Difference compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width) {
  Difference d;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift : {0, 8, 16, 24}) {
      const int v = std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF));
      if (v > d.most) d = {v, static_cast<int>(i % width), static_cast<int>(i / width)};
    }
  return d;
}

TEST(IncrementalDraw, EveryFrameOfTheGameEqualsAFreshDraw) {
  FontChoice font;
  std::string error;
  ASSERT_TRUE(findJapaneseFont(font, error)) << error;
  FontCache fonts(font), freshFonts(font);
  constexpr int kW = 270, kH = 480;
  const std::string cacheDir = ::testing::TempDir() + "/incremental-rasters";
  std::filesystem::remove_all(cacheDir);
  RasterCache disk(cacheDir);
  SceneRenderer kept(assetDir(), fonts, &disk);
  std::vector<uint32_t> window(kW * kH, 0), fresh(kW * kH, 0);
  Canvas target{window.data(), kW, kH, kW};

  GameHarness game;
  int frame = 0, compared = 0;
  game.session().runFrame = [&](double dt) {
    game.engine().frame(dt);
    kept.draw(game.engine().scene(), target);
    // Every frame of the title and the first steps, then every kEvery-th,
    // against a draw from nothing.
    if (++frame % kEvery != 0 && frame > 400) return;
    SceneRenderer once(assetDir(), freshFonts);
    std::fill(fresh.begin(), fresh.end(), 0);
    once.draw(game.engine().scene(), Canvas{fresh.data(), kW, kH, kW}, true);
    const Difference d = compare(window, fresh, kW);
    ++compared;
    // Blending over the kept layer may round a level or few differently; a
    // rectangle left stale is off by far more.
    ASSERT_LE(d.most, 8) << "frame " << frame << " differs by " << d.most << " at " << d.x << "," << d.y;
  };
  std::ifstream in(std::string(VORNICK_TEST_DIR) + "/scripts/full_game.txt");
  for (std::string l; std::getline(in, l) && !HasFatalFailure();)
    if (!l.empty() && l[0] != '#') game.run(l);
  game.session().runFrame = nullptr;
  EXPECT_TRUE(game.visible("GameClearImg"));
  EXPECT_GT(compared, 400 + 2400 / kEvery);
}

// The title's pieces slide in slowly, some landing on the same pixels two
// draws running: the layer under them is built once, not again each time
// one of them moves on.
TEST(IncrementalDraw, TheTitlesSlideBuildsTheLayerOnce) {
  FontChoice font;
  std::string error;
  ASSERT_TRUE(findJapaneseFont(font, error)) << error;
  FontCache fonts(font);
  constexpr int kW = 540, kH = 960;
  const std::string cacheDir = ::testing::TempDir() + "/title-rasters";
  std::filesystem::remove_all(cacheDir);
  RasterCache disk(cacheDir);
  SceneRenderer renderer(assetDir(), fonts, &disk);
  std::vector<uint32_t> window(kW * kH, 0);
  GameHarness game;
  int frames = 0;
  game.session().runFrame = [&](double dt) {
    game.engine().frame(dt);
    renderer.draw(game.engine().scene(), Canvas{window.data(), kW, kH, kW});
    ++frames;
  };
  game.run("wait 3");
  game.session().runFrame = nullptr;
  EXPECT_GT(frames, 100);
  EXPECT_LE(renderer.layerBuilds(), 3u);
}

}  // namespace
}  // namespace vk::test
