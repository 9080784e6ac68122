// One frame of the real scene at 540×960 and 1080×1920: the engine's update,
// then the drawing into memory pixels as the window draws.
// Also the pieces that run once: laying out a long hint, rendering the clips.

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "Script.h"
#include "Session.h"
#include "audio/Synth.h"
#include "desktop/Fonts.h"
#include "desktop/Renderer.h"
#include "text/LineBreak.h"

namespace {

const std::string kAssets = VORNICK_ASSET_DIR;

struct Game {
  eng::RecordingAudio audio;
  eng::RecordingLog log;
  eng::RecordingWebOpener web;
  vk::Session session{{kAssets + "/Scene/scene.json", {}, 60}, audio, log, web};
};

struct Offscreen {
  Offscreen(int w, int h) {
    pixels.width = w;
    pixels.height = h;
    pixels.argb.assign(static_cast<size_t>(w) * h, 0);
    std::string error;
    eng::desktop::findJapaneseFont(font, error);
    fonts = std::make_unique<eng::desktop::FontCache>(font);
    scene = std::make_unique<eng::desktop::SceneRenderer>(kAssets, *fonts);
  }
  // The share of the frame redrawn.
  double draw(const eng::Scene& s) {
    long long area = 0;
    for (auto& r : scene->draw(s, {pixels.argb.data(), pixels.width, pixels.height, pixels.width})) area += r.area();
    return static_cast<double>(area) / (static_cast<double>(pixels.width) * pixels.height);
  }
  eng::desktop::Bitmap pixels;
  eng::desktop::FontChoice font;
  std::unique_ptr<eng::desktop::FontCache> fonts;
  std::unique_ptr<eng::desktop::SceneRenderer> scene;
};

// Frames from the state `setup` reaches; `again` (when given) is run whenever
// nothing moves any more, so that every measured frame has something moving.
void frame(benchmark::State& state, const char* setup, const char* again = nullptr) {
  Game game;
  std::ostringstream out;
  vk::ScriptRunner runner(game.session, {game.audio, game.log, game.web}, out);
  std::istringstream in(setup);
  runner.run(in);
  Offscreen screen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  screen.draw(game.session.engine().scene());  // warm the raster caches
  double redrawn = 0;
  for (auto _ : state) {
    if (again && !game.session.engine().animating()) {
      state.PauseTiming();
      std::istringstream more(again);
      runner.run(more);
      state.ResumeTiming();
    }
    game.session.frame(1.0 / 60);
    redrawn += screen.draw(game.session.engine().scene());
  }
  state.counters["redrawn"] = benchmark::Counter(redrawn, benchmark::Counter::kAvgIterations);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
}

void BM_FrameTitle(benchmark::State& s) { frame(s, "wait 3\n"); }
void BM_FrameRoom(benchmark::State& s) { frame(s, "tap ButtonStart\nwait 1.4\n"); }
// The cage close-up while the new game's fade from black still runs.
void BM_FrameCloseUpFade(benchmark::State& s) {
  frame(s, "tap ButtonStart\nwait 0.2\ntap Room1_Panel_0_cage_Button\n",
        "tap Button_home\nwait 0.5\ntap Home_YES\nwait 1\ntap ButtonStart\nwait 0.2\ntap Room1_Panel_0_cage_Button\n");
}
// Sliding to the next view: every pixel changes in every frame.
void BM_FrameViewSlide(benchmark::State& s) { frame(s, "tap ButtonStart\nwait 1.4\n", "tap ArrowRight\n"); }
BENCHMARK(BM_FrameTitle)->Apply(sizes);
BENCHMARK(BM_FrameViewSlide)->Apply(sizes);
BENCHMARK(BM_FrameRoom)->Apply(sizes);
BENCHMARK(BM_FrameCloseUpFade)->Apply(sizes);

void BM_LayoutLongHint(benchmark::State& state) {
  eng::desktop::FontChoice font;
  std::string error;
  eng::desktop::findJapaneseFont(font, error);
  eng::desktop::FontCache fonts(font);
  const std::string hint = "机の左の引き出しを開けるヒントは壁に貼られている計算式だ。正しい計算式はどれだろうか？";
  for (auto _ : state) {
    auto lines = eng::text::breakLines(hint, 800, [&](const std::string& s) { return fonts.width(s, 44); });
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_LayoutLongHint)->Unit(benchmark::kMicrosecond);

void BM_RenderAllClips(benchmark::State& state) {
  const auto recipes = eng::loadRecipes(kAssets + "/Audio/clips.json");
  for (auto _ : state) benchmark::DoNotOptimize(eng::renderAll(recipes));
}
BENCHMARK(BM_RenderAllClips)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
