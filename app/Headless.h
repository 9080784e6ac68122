#pragma once
// The game without a window: a script of commands against a virtual clock
// (docs/driver.md). Screenshots are drawn by the desktop code when the build
// has it.

#include <string>

#include "Options.h"
#include "Session.h"

namespace vk {

// Returns the exit code: 0, or 2 when the script cannot be read or a line fails.
int runHeadless(const Options& opt, SessionOptions session, const std::string& assetDir);

}  // namespace vk
