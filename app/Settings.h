#pragma once
// What the desktop game remembers between runs, apart from the save: the
// window size, full screen and mute. A small text file of "key = value"
// lines under $XDG_CONFIG_HOME/vornick/.

#include <string>

namespace vk {

struct Settings {
  int windowWidth = 0, windowHeight = 0;  // 0: not remembered
  bool fullscreen = false;
  bool mute = false;
};

// $XDG_CONFIG_HOME/vornick/settings, or ~/.config/vornick/settings; empty
// when there is no home folder.
std::string settingsPath();

// A missing file gives the defaults. A broken one gives the defaults too,
// with `warning` naming the file, the line and what is wrong.
Settings readSettings(const std::string& path, std::string& warning);

// Writes the whole file at once (a crash leaves the old one). False with
// `error` when it cannot be written.
bool writeSettings(const std::string& path, const Settings& s, std::string& error);

}  // namespace vk
