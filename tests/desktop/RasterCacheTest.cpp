// Rasters kept on disk between runs: a second start rasterizes nothing and
// draws the same pixels; a damaged or foreign file is never shown and is made
// again; a folder that cannot be written changes nothing but the speed; the
// folder stays under its budget.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "desktop/Fonts.h"
#include "desktop/RasterCache.h"
#include "desktop/Renderer.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;
using namespace eng::desktop;

constexpr int kW = 270, kH = 480;

struct Drawn {
  std::vector<uint32_t> pixels;
  size_t rasterized = 0;
};

// The title as a new run draws it, with the disk cache `cache` (or none).
Drawn drawTitle(GameHarness& game, RasterCache* cache) {
  FontChoice font;
  std::string error;
  EXPECT_TRUE(findJapaneseFont(font, error)) << error;
  FontCache fonts(font);
  SceneRenderer renderer(assetDir(), fonts, cache);
  Drawn d;
  d.pixels.assign(kW * kH, 0);
  renderer.draw(game.engine().scene(), Canvas{d.pixels.data(), kW, kH, kW}, true);
  d.rasterized = renderer.rasterized();
  return d;
}

std::vector<fs::path> files(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto& f : fs::directory_iterator(dir, ec)) out.push_back(f.path());
  return out;
}

fs::path freshDir(const std::string& name) {
  const fs::path dir = fs::path(::testing::TempDir()) / name;
  fs::remove_all(dir);
  return dir;
}

class RasterCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.run("wait 3");  // the title, settled
    plain = drawTitle(game, nullptr);
    ASSERT_GT(plain.rasterized, 0u);
  }
  GameHarness game;
  Drawn plain;
};

TEST_F(RasterCacheTest, SecondRunRasterizesNothingAndDrawsTheSamePixels) {
  const fs::path dir = freshDir("rasters-hit");
  RasterCache cache(dir.string());
  const Drawn first = drawTitle(game, &cache);
  EXPECT_EQ(first.rasterized, plain.rasterized);
  EXPECT_EQ(files(dir).size(), first.rasterized);
  const Drawn second = drawTitle(game, &cache);
  EXPECT_EQ(second.rasterized, 0u);
  EXPECT_TRUE(first.pixels == plain.pixels);
  EXPECT_TRUE(second.pixels == plain.pixels);
}

TEST_F(RasterCacheTest, DamagedOrForeignFilesAreNeverShownAndAreMadeAgain) {
  const fs::path dir = freshDir("rasters-bad");
  RasterCache cache(dir.string());
  drawTitle(game, &cache);
  auto kept = files(dir);
  ASSERT_GE(kept.size(), 2u);
  std::sort(kept.begin(), kept.end(), [](auto& a, auto& b) { return fs::file_size(a) > fs::file_size(b); });
  const fs::path victim = kept[0];
  auto readAll = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string good = readAll(victim), other = readAll(kept[1]);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x40;  // one pixel's channel
  std::string header = good;
  header[0] = 'X';
  std::string bigger = other;  // another picture's file under this name, as large as this one
  bigger.resize(good.size(), '\0');
  const Case cases[] = {{"empty", ""},
                        {"truncated", good.substr(0, good.size() - 4096)},
                        {"a pixel changed", flipped},
                        {"not our header", header},
                        {"another picture's file", other},
                        {"another picture's file, padded", bigger},
                        {"text", "not a raster at all"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(victim, std::ios::binary | std::ios::trunc) << c.bytes;
    // Found so at a start: a run checks each file the first time it reads it.
    RasterCache next(dir.string());
    const Drawn d = drawTitle(game, &next);
    EXPECT_EQ(d.rasterized, 1u);  // only the damaged one
    EXPECT_TRUE(d.pixels == plain.pixels);
    EXPECT_EQ(readAll(victim), good);  // made again and kept
  }
}

TEST_F(RasterCacheTest, AStartReadsAheadWhatTheLastFirstDrawReadStillChecked) {
  const fs::path dir = freshDir("rasters-ahead");
  auto start = [&](bool draw) {
    RasterCache cache(dir.string());
    cache.prefetchOpening(kW, kH);
    return draw ? drawTitle(game, &cache) : Drawn{};
  };
  EXPECT_EQ(start(true).rasterized, plain.rasterized);
  const Drawn second = start(true);
  EXPECT_EQ(second.rasterized, 0u);
  EXPECT_TRUE(second.pixels == plain.pixels);
  start(false);  // closed before its first draw: what was read ahead goes

  // A file damaged since is refused when read ahead, and made again.
  auto kept = files(dir);
  std::erase_if(kept, [](const fs::path& p) { return p.extension() != ".raster"; });
  ASSERT_FALSE(kept.empty());
  const fs::path victim =
      *std::max_element(kept.begin(), kept.end(), [](auto& a, auto& b) { return fs::file_size(a) < fs::file_size(b); });
  fs::resize_file(victim, fs::file_size(victim) - 4);
  const Drawn damaged = start(true);
  EXPECT_EQ(damaged.rasterized, 1u);
  EXPECT_TRUE(damaged.pixels == plain.pixels);
}

TEST_F(RasterCacheTest, AFolderThatCannotBeWrittenChangesNothingButTheSpeed) {
  // A regular file where the folder should be: nothing can be made under it
  // (permissions would not stop a test run as root).
  const fs::path blocker = freshDir("rasters-blocked");
  std::ofstream(blocker) << "a file";
  for (const fs::path& dir : {blocker, blocker / "rasters"}) {
    RasterCache cache(dir.string());
    for (int run = 0; run < 2; ++run) {
      const Drawn d = drawTitle(game, &cache);
      EXPECT_EQ(d.rasterized, plain.rasterized);
      EXPECT_TRUE(d.pixels == plain.pixels);
    }
  }
  EXPECT_TRUE(fs::is_regular_file(blocker));
}

TEST(RasterCache, StaysUnderItsBudgetDroppingTheLeastRecentlyUsed) {
  const fs::path dir = freshDir("rasters-budget");
  Bitmap b;
  b.width = b.height = 64;
  b.argb.assign(64 * 64, 0xFF204060u);
  const uint64_t one = 32 + 64 * 64 * 4;
  RasterCache cache(dir.string(), 3 * one);
  // A temporary file left by a run that stopped mid-write long ago.
  fs::create_directories(dir);
  const fs::path stale = dir / "left.v1.raster.tmp-1-0";
  std::ofstream(stale) << "half";
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(2));
  const fs::file_time_type t0 = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(cache.store("k" + std::to_string(i), b));
    fs::last_write_time(cache.fileOf("k" + std::to_string(i), 64, 64), t0 + std::chrono::seconds(i));
  }
  Bitmap out;
  ASSERT_TRUE(cache.load("k0", 64, 64, out));  // used: now the most recent
  EXPECT_TRUE(std::equal(b.argb.begin(), b.argb.end(), out.pixels()));
  ASSERT_TRUE(cache.store("k3", b));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(cache.fileOf("k0", 64, 64)));
  EXPECT_FALSE(fs::exists(cache.fileOf("k1", 64, 64)));  // the least recently used
  EXPECT_TRUE(fs::exists(cache.fileOf("k3", 64, 64)));
  EXPECT_EQ(files(dir).size(), 3u);
  // A load at another size is another entry, not this one stretched.
  EXPECT_FALSE(cache.load("k0", 32, 128, out));
  EXPECT_TRUE(fs::exists(cache.fileOf("k0", 64, 64)));
}

TEST(RasterCache, ReadsOnlyRegularFilesWithoutWaiting) {
  // A FIFO where a raster or the opening list should be: opening one to read
  // waits for a writer, so the start would hang before the window appears.
  const fs::path dir = freshDir("rasters-fifo");
  Bitmap b;
  b.width = b.height = 8;
  b.argb.assign(8 * 8, 0xFF102030u);
  RasterCache(dir.string()).store("k", b);
  const std::string raster = RasterCache(dir.string()).fileOf("k", 8, 8);
  const fs::path list = dir / "opening-8x8.list";
  fs::remove(raster);
  ASSERT_EQ(::mkfifo(raster.c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(list.c_str(), 0644), 0);
  auto start = std::async(std::launch::async, [&] {
    RasterCache cache(dir.string());
    cache.prefetchOpening(8, 8);
    Bitmap out;
    const bool found = cache.load("k", 8, 8, out);
    cache.openingDone();
    return found;
  });
  // Only so that a failing run ends: a writer that comes and goes lets a
  // reader stuck in open() on with an empty read.
  bool waited = false;
  while (start.wait_for(std::chrono::milliseconds(waited ? 10 : 5000)) != std::future_status::ready) {
    waited = true;
    for (const std::string& p : {raster, list.string()})
      if (const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
  }
  EXPECT_FALSE(waited) << "a read waited on a FIFO";
  EXPECT_FALSE(start.get());
  // The picture is made and kept again in the FIFO's place.
  RasterCache cache(dir.string());
  ASSERT_TRUE(cache.store("k", b));
  Bitmap out;
  ASSERT_TRUE(cache.load("k", 8, 8, out));
  EXPECT_TRUE(std::equal(b.argb.begin(), b.argb.end(), out.pixels()));
}

}  // namespace
}  // namespace vk::test
