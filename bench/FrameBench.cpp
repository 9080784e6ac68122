// One frame of the real scene at 1080×1920: the engine's update, then the
// drawing on the software renderer (the slowest renderer the game may get).
// Also the pieces that run once: laying out a long hint, rendering the clips.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <sstream>
#include <string>

#include "Script.h"
#include "Session.h"
#include "desktop/Fonts.h"
#include "desktop/LineBreak.h"
#include "desktop/Renderer.h"
#include "audio/Synth.h"

namespace {

const std::string kAssets = VORNICK_ASSET_DIR;

struct Game {
  eng::RecordingAudio audio;
  eng::RecordingLog log;
  eng::RecordingWebOpener web;
  vk::Session session{{kAssets + "/Scene/scene.json", {}, 60}, audio, log, web};
};

struct Offscreen {
  explicit Offscreen(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    std::string error;
    eng::desktop::findJapaneseFont(font, error);
    fonts = std::make_unique<eng::desktop::FontCache>(font);
    scene = std::make_unique<eng::desktop::SceneRenderer>(renderer, kAssets, *fonts);
  }
  ~Offscreen() {
    scene.reset();
    fonts.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  SDL_Surface* surface;
  SDL_Renderer* renderer;
  eng::desktop::FontChoice font;
  std::unique_ptr<eng::desktop::FontCache> fonts;
  std::unique_ptr<eng::desktop::SceneRenderer> scene;
};

void frame(benchmark::State& state, const char* setup) {
  Game game;
  std::ostringstream out;
  vk::ScriptRunner runner(game.session, {game.audio, game.log, game.web}, out);
  std::istringstream in(setup);
  runner.run(in);
  Offscreen screen(1080, 1920);
  screen.scene->draw(game.session.engine().scene());  // warm the raster caches
  for (auto _ : state) {
    game.session.frame(1.0 / 60);
    screen.scene->draw(game.session.engine().scene());
  }
}

void BM_FrameTitle(benchmark::State& s) { frame(s, "wait 3\n"); }
void BM_FrameRoom(benchmark::State& s) { frame(s, "tap ButtonStart\nwait 1.4\n"); }
BENCHMARK(BM_FrameTitle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRoom)->Unit(benchmark::kMillisecond);

void BM_LayoutLongHint(benchmark::State& state) {
  eng::desktop::FontChoice font;
  std::string error;
  eng::desktop::findJapaneseFont(font, error);
  eng::desktop::FontCache fonts(font);
  const std::string hint = "机の左の引き出しを開けるヒントは壁に貼られている計算式だ。正しい計算式はどれだろうか？";
  for (auto _ : state) {
    auto lines = eng::desktop::breakLines(hint, 800, [&](const std::string& s) { return fonts.width(s, 44); });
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
