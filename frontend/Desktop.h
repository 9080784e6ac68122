#pragma once
// The desktop front-end: the game in a window, played with mouse, touch and
// keys, heard through the sound device, drawn only when something changes.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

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
  const char* iconSvg = nullptr;  // the window icon
  std::string assetRoot;          // the Assets folder (image paths start there)
  // With a script: close the window when it ends (its exit code), or let the
  // player go on from where it left off.
  bool exitAfterScript = true;
  // Called when the player closes the game: the windowed size, full screen
  // and mute, to be remembered for the next run.
  std::function<void(int width, int height, bool fullscreen, bool muted)> remember;
};

// The scene objects that keys tap, when they are visible.
struct KeyTargets {
  std::string left = "ArrowLeft", right = "ArrowRight", back = "ArrowBack";
  // What Escape closes before going back: the dialogs' close and No buttons,
  // then the item close-up's close button.
  std::vector<std::string> close = {"HintMassag_CloeseButton", "Hint_NO", "Home_NO", "Button_Reset_No",
                                    "Large_CloseButton"};
  // Reachable only on the title screen: Escape there quits.
  std::string title = "ButtonStart";
};

// Escape (or Backspace, which never quits): taps the first of `close` that a
// player could tap, else the back arrow; on the title screen with nothing
// open, asks to quit. `tapped` names what was tapped.
enum class EscapeResult { Tapped, Quit, Nothing };
EscapeResult escape(eng::Engine& engine, const KeyTargets& keys, bool mayQuit, std::string* tapped = nullptr);

// True when a tap at `name`'s centre would reach it: it exists, is visible,
// lies on screen and the hit test there finds it.
bool reachable(eng::Engine& engine, const std::string& name);

// Taps `name` at its centre as a player would: only if it exists, is visible,
// lies on screen and the hit test there reaches it. True if it tapped.
bool tapVisible(eng::Engine& engine, const std::string& name);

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
