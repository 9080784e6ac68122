// One frame of the real scene at 540×960 and 1080×1920: the engine's update,
// then the drawing into memory pixels as the window draws.
// Also the pieces that run once: loading the scene, laying out a long hint,
// rendering the clips; a durable flush of the save file; the whole game
// played headless.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Script.h"
#include "Session.h"
#include "audio/Synth.h"
#include "desktop/Fonts.h"
#include "desktop/Renderer.h"
#include "native/SqliteBackend.h"
#include "store/Store.h"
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
// With `steps`, an iteration is the frames up to the next one that changes
// the picture: a fade in timed steps changes it every few frames, and the
// window draws only then; `again` runs when none changes for two seconds.
void frame(benchmark::State& state, const char* setup, const char* again = nullptr, bool steps = false) {
  Game game;
  std::ostringstream out;
  vk::ScriptRunner runner(game.session, {game.audio, game.log, game.web}, out);
  std::istringstream in(setup);
  runner.run(in);
  Offscreen screen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  screen.draw(game.session.engine().scene());  // warm the raster caches
  double redrawn = 0;
  auto restart = [&] {
    state.PauseTiming();
    std::istringstream more(again);
    runner.run(more);
    state.ResumeTiming();
  };
  for (auto _ : state) {
    if (!steps) {
      if (again && !game.session.engine().animating()) restart();
      game.session.frame(1.0 / 60);
      redrawn += screen.draw(game.session.engine().scene());
      continue;
    }
    bool restarted = false;
    for (int n = 0;; ++n) {
      if (n == 120) {
        // Nothing changes any more: the scene is set again, once.
        if (restarted) {
          state.SkipWithError("nothing changes after the script that sets the scene again");
          return;
        }
        restart();
        restarted = true;
        n = 0;
      }
      game.session.frame(1.0 / 60);
      const double r = screen.draw(game.session.engine().scene());
      if (r > 0) {
        redrawn += r;
        restarted = false;
        break;
      }
    }
  }
  state.counters["redrawn"] = benchmark::Counter(redrawn, benchmark::Counter::kAvgIterations);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
}

void BM_FrameTitle(benchmark::State& s) { frame(s, "wait 3\n"); }
void BM_FrameRoom(benchmark::State& s) { frame(s, "tap ButtonStart\nwait 1.4\n"); }
// The cage close-up under the new game's fade from black, each step of the
// fade over the whole screen. The black image takes every tap while it
// fades, so the close-up is opened by its handler.
void BM_FrameCloseUpFade(benchmark::State& s) {
  const char* closeUpInFade = "wait 0.8\ncall PanelChanger.OnclickRoom1Panel0_cage\n";
  // From the close-up back to the title, where Start asks first.
  const std::string again =
      std::string("tap Button_home\nwait 0.5\ntap Home_YES\nwait 1\ntap ButtonStart\ntap Button_Reset_Yes\n") +
      closeUpInFade;
  frame(s, (std::string("tap ButtonStart\n") + closeUpInFade).c_str(), again.c_str(), true);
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

// The start's costliest step: the scene's files read, checked and built
// into objects, and the game started on them (a memory save).
void BM_LoadScene(benchmark::State& state) {
  for (auto _ : state) {
    Game g;
    benchmark::DoNotOptimize(g.session.engine().scene());
  }
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

// One progress step as the game saves it: a write and a flush that returns
// once the save is on disk (a committed SQLite transaction, fsync'ed). The
// file lives beside the build, on a real disk rather than a memory one.
void BM_DurableFlush(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::path(VORNICK_BENCH_WORK) / "flush";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    eng::SqliteBackend backend((dir / "save.db").string(), [](const std::string&) {});
    eng::Store store(backend);
    int32_t n = 0;
    for (auto _ : state) {
      store.write("EventStartFlug", ++n & 1);
      store.flush();
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DurableFlush)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole game from the title to the ending, on the driver's virtual
// clock without a window: game seconds per real second.
void BM_HeadlessGameTime(benchmark::State& state) {
  std::ifstream in(std::string(VORNICK_TEST_DIR) + "/scripts/full_game.txt");
  const std::string script((std::istreambuf_iterator<char>(in)), {});
  double game = 0, real = 0;
  for (auto _ : state) {
    Game g;
    std::ostringstream out;
    vk::ScriptRunner runner(g.session, {g.audio, g.log, g.web}, out);
    std::istringstream lines(script);
    const auto t0 = std::chrono::steady_clock::now();
    runner.run(lines);
    real += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    game += g.session.engine().time();
  }
  state.counters["game_s_per_s"] = game / real;
}
BENCHMARK(BM_HeadlessGameTime)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
