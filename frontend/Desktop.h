#pragma once
// The desktop front-end: the game in a window, played with mouse, touch and
// keys, heard through the sound device, drawn only when something changes.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "Keys.h"
#include "Script.h"
#include "Session.h"
#include "audio/Audio.h"
#include "desktop/Window.h"
#include "engine/Engine.h"

namespace vk {

struct DesktopOptions {
  int windowWidth = 540, windowHeight = 960;
  bool fullscreen = false;
  bool mute = false;
  std::string title;              // the window title
  const char* iconSvg = nullptr;  // the window icon
  std::string assetRoot;          // the Assets folder (image paths start there)
  std::string cacheDir;           // where rasters are kept between runs; empty: not kept
  // With a script: close the window when it ends (its exit code), or let the
  // player go on from where it left off.
  bool exitAfterScript = true;
  // Called when the player closes the game: the windowed size, full screen
  // and mute, to be remembered for the next run.
  std::function<void(int width, int height, bool fullscreen, bool muted)> remember;
};

// Finds the Japanese font and opens the window. Null, with the reason on
// standard error and `rc` = 2, when there is no display or no font.
std::unique_ptr<eng::desktop::Window> openGameWindow(const DesktopOptions& opt, int& rc);

// The one loop of the window for a session built by the caller with `audio`
// (mute goes through it). With `script` and `scriptInput`, runs the script's
// commands first, drawing every frame. Returns the exit code: 0, or 2 when
// the script failed.
int runWindow(eng::desktop::Window& window, Session& session, eng::AudioBackend& audio, const DesktopOptions& opt,
              ScriptRunner* script, std::istream* scriptInput);

}  // namespace vk
