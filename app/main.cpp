// vornick: the game. With a window by default; --headless runs a script of
// commands against a virtual clock (docs/driver.md).

#include <signal.h>

#include <cstdlib>
#include <iostream>

#include "GameData.h"
#include "Headless.h"
#include "Options.h"
#include "Saves.h"
#include "engine/Loader.h"
#include "native/SqliteBackend.h"
#ifdef VORNICK_WITH_DESKTOP
#include "DesktopGame.h"
#include "desktop/Fonts.h"
#endif

int main(int argc, char** argv) {
  vk::Options opt;
  std::string error;
  if (!vk::parseOptions(argc, argv, opt, error)) {
    std::cerr << "vornick: " << error << '\n' << vk::usage();
    return 2;
  }
  if (opt.help) {
    std::cout << vk::helpText();
    return 0;
  }
  if (opt.version) {
    std::cout << "vornick " << vk::version() << '\n';
    return 0;
  }
  // Children started for web addresses are reaped by the system.
  signal(SIGCHLD, SIG_IGN);

  const vk::DataPlaces places = vk::thisBinary();
  const std::string assets = vk::findGameData(opt.assets, places, error);
  if (assets.empty()) {
    std::cerr << "vornick: " << error << '\n';
    return 2;
  }
#ifdef VORNICK_WITH_DESKTOP
  eng::desktop::setGameFontFolders(vk::fontFolders(assets, places));
#endif
  vk::SessionOptions so;
  so.manifest = vk::manifestIn(assets);
  std::string store = opt.store;
  if (store.empty() && (store = eng::defaultStorePath("vornick", error)).empty()) {
    std::cerr << "vornick: " << error << '\n';
    return 2;
  }
  so.openStore = vk::saveFileAt(store);
  so.fps = opt.fps;
  try {
    if (opt.headless) return vk::runHeadless(opt, so, assets);
#ifdef VORNICK_WITH_DESKTOP
    return vk::runDesktopGame(opt, so, assets);
#endif
    std::cerr << "vornick: the desktop window is not part of this build; run with --headless --script FILE\n";
    return 2;
  } catch (const eng::SceneError& e) {
    std::cerr << "vornick: the scene has errors:\n" << e.what() << '\n';
    return 2;
  } catch (const eng::StoreRefused& e) {
    // The save may not be used (access, another copy, not a file): the
    // player's to mend, like a wrong option.
    std::cerr << "vornick: " << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "vornick: " << e.what() << '\n';
    return 1;
  }
}
