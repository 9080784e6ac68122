// vornick: the game. With a window by default; --headless runs a script of
// commands against a virtual clock (docs/driver.md).

#include <signal.h>

#include <fstream>
#include <iostream>

#include "Options.h"
#include "Script.h"
#include "Session.h"
#include "scene/Loader.h"
#include "store/sqlite/SqliteBackend.h"
#include "web/xdg/XdgOpener.h"
#ifdef VORNICK_WITH_DESKTOP
#include "Desktop.h"
#endif

#ifndef VORNICK_ASSET_DIR
// A relative fallback, so it depends on the working directory.
#define VORNICK_ASSET_DIR "Assets"
#endif

namespace {

std::string assetDir(const vk::Options& o) {
  // The first source that is set wins: the option, then the environment, then the path built in.
  if (!o.assets.empty()) return o.assets;
  if (const char* env = std::getenv("VORNICK_ASSETS")) return env;
  return VORNICK_ASSET_DIR;
}

int runHeadless(const vk::Options& opt, vk::SessionOptions so) {
  // These are declared before the session, which keeps references to them, so that they are
  // destroyed after it.
  eng::RecordingAudio audio;
  eng::RecordingLog recorded;
  eng::StderrLog err;
  eng::TeeLog tee(recorded, err);
  eng::RecordingWebOpener web;
  std::ifstream file;
  std::istream* in = vk::openScript(opt.script, file);
  if (!in) return 2;
  // The script's log command reads `recorded`, so with --log the tee is built over it and does not
  // replace it.
  vk::Session session(std::move(so), audio, opt.log ? static_cast<eng::LogSink&>(tee) : recorded, web);
  // Goes through the session at each call, because a relaunch replaces the engine and a kept
  // pointer would dangle.
  audio.setClock([&session] { return session.engine().time(); });
  vk::ScriptRunner runner(session, {audio, recorded, web}, std::cout);
#ifdef VORNICK_WITH_DESKTOP
  vk::attachScreenshot(runner, session, assetDir(opt));
#endif
  return runner.run(*in);
}

}  // namespace

int main(int argc, char** argv) {
  vk::Options opt;
  std::string error;
  if (!vk::parseOptions(argc, argv, opt, error)) {
    std::cerr << "vornick: " << error << '\n' << vk::usage();
    return 2;
  }
  // Looked at only after parsing has succeeded, so a bad option beside --help still gives an
  // error.
  if (opt.help) {
    std::cout << vk::usage();
    return 0;
  }
  // Children started for web addresses are reaped by the system.
  signal(SIGCHLD, SIG_IGN);

  vk::SessionOptions so;
  so.manifest = assetDir(opt) + "/Scene/scene.json";
  so.storePath = opt.store.empty() ? eng::defaultStorePath("vornick") : opt.store;
  so.fps = opt.fps;
  try {
    if (opt.headless) return runHeadless(opt, so);
#ifdef VORNICK_WITH_DESKTOP
    return vk::runDesktopGame(opt, so, assetDir(opt));
#endif
    std::cerr << "vornick: the desktop window is not part of this build; run with --headless --script FILE\n";
    return 2;
  } catch (const eng::SceneError& e) {
    // A broken scene exits with 2, as bad options and failed scripts do; other standard exceptions
    // exit with 1.
    std::cerr << "vornick: the scene has errors:\n" << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "vornick: " << e.what() << '\n';
    return 1;
  }
}
