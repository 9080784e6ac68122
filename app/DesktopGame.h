#pragma once
// The desktop game: the window, the sound device, the save file and the
// system's web handler wired to one session.

#include <string>

#include "Options.h"
#include "Session.h"

namespace vk {

// Checks the display, the font and the sound recipes, builds the session,
// runs --script if given, then the game. Returns the exit code. Scene errors
// propagate as eng::SceneError.
int runDesktopGame(const Options& opt, SessionOptions session, const std::string& assetDir);

}  // namespace vk
