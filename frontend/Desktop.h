#pragma once
// The desktop front-end: the game in a window, played with mouse, touch and
// keys, heard through the sound device, drawn only when something changes.

#include <iosfwd>
#include <string>

#include "Options.h"
#include "Script.h"
#include "Session.h"
#include "audio/Audio.h"
#include "engine/Engine.h"

namespace vk {

struct DesktopOptions {
  int windowWidth = 540, windowHeight = 960;
  bool mute = false;
  std::string assetRoot;  // the Assets folder (image paths start there)
  // With a script: close the window when it ends (its exit code), or let the
  // player go on from where it left off.
  bool exitAfterScript = true;
};

// The scene objects that keys tap, when they are visible.
struct KeyTargets {
  std::string left = "ArrowLeft", right = "ArrowRight", back = "ArrowBack";
};

// Taps `name` at its centre as a player would: only if it exists, is visible,
// lies on screen and the hit test there reaches it. True if it tapped.
bool tapVisible(eng::Engine& engine, const std::string& name);

// Runs the window for a session built by the caller with `audio` (mute goes
// through it). With `script` and `scriptInput`, runs the script's commands
// first, drawing every frame. Returns the exit code: 0, 2 when there is no
// display, no Japanese font, or the script failed.
int runDesktop(Session& session, eng::AudioBackend& audio, const DesktopOptions& opt, ScriptRunner* script,
               std::istream* scriptInput);

// Everything main needs without --headless: checks the display, the font and
// the sound recipes, builds the session with the SDL sound backend and the
// desktop's web handler, runs --script if given, then the game. Scene errors
// propagate as eng::SceneError.
int runDesktopGame(const Options& opt, const SessionOptions& session, const std::string& assetDir);

// Sets the runner's `screenshot` command to write a PNG of the session's
// current scene through the desktop drawing code (for the headless driver).
void attachScreenshot(ScriptRunner& runner, Session& session, const std::string& assetDir, int widthPx = 540,
                      int heightPx = 960);

}  // namespace vk
