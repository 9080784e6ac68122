#pragma once
// Keys tap what a player could tap, the same on every front-end: the side
// arrows, and Escape for closing what is open, then going back.

#include <string>
#include <vector>

#include "engine/Engine.h"

namespace vk {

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

}  // namespace vk
