// The scene loader on one hostile scene file, with the game's own components:
// it either refuses the scene with a SceneError or the scene starts and runs.

#include <filesystem>
#include <fstream>

#include "Common/Registry.h"
#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "engine/Loader.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  static const fs::path dir = [] {
    const fs::path d = vk::fuzz::scratch() / "scene";
    fs::create_directories(d / "Scene");
    std::ofstream(d / "Scene" / "scene.json") << R"({"design": [900, 1600], "clips": ["Audio/clips.json"],)"
                                              << R"( "files": ["a.json"]})";
    return d;
  }();
  static eng::ComponentRegistry registry = [] {
    eng::ComponentRegistry r;
    game::registerGame(r);
    return r;
  }();
  vk::fuzz::writeFile(dir / "Scene" / "a.json", data, size);
  eng::MemoryBackend backend;
  eng::Store store(backend);
  eng::RecordingAudio audio;
  eng::RecordingLog log;
  eng::RecordingWebOpener web;
  eng::Engine engine(eng::Services{store, audio, log, web});
  try {
    // Svg paths and clip files resolve in the real assets folder.
    eng::loadScene(engine, registry, {(dir / "Scene" / "scene.json").string(), VORNICK_ASSET_DIR});
  } catch (const eng::SceneError&) {
    return 0;
  }
  engine.start();
  for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60);
  engine.tap({450, 800});
  engine.frame(1.0 / 60);
  return 0;
}
