#pragma once
// What the desktop game remembers between runs, apart from the save: the
// window size, full screen and mute. A small text file of "key = value"
// lines under $XDG_CONFIG_HOME/vornick/.

#include <string>
#include <vector>

namespace vk {

struct Settings {
  int windowWidth = 0, windowHeight = 0;  // 0: not remembered
  bool fullscreen = false;
  bool mute = false;
};

// The file as it was read, so that writing it back keeps what the game does
// not own: comments, settings it does not know and lines it could not read.
struct SettingsFile {
  Settings values;
  std::vector<std::string> lines;  // every line as read, without its newline
  // False when something is at the path that could not be read whole (not a
  // regular file, larger than kMaxSettingsBytes, not readable): it is never
  // written over.
  bool writable = true;
};

inline constexpr size_t kMaxSettingsBytes = 64 * 1024;

// $XDG_CONFIG_HOME/vornick/settings, or ~/.config/vornick/settings; empty
// when there is no home folder.
std::string settingsPath();

// A missing file gives the defaults, silently. Reading never blocks: only a
// regular file (or a link to one) of at most kMaxSettingsBytes is read. A bad
// line is skipped and the good ones are used; `warning` then names the file,
// the line and what is wrong, quoting at most a short piece of the line.
SettingsFile readSettings(const std::string& path, std::string& warning);

// Writes `s` over what `file` read, keeping its other lines, all at once: a
// crash leaves the old file or the new one. A link is written through to the
// file it points to. False with `error` when it cannot be written, or when
// `file` is not writable (the file is then left as it is).
bool writeSettings(const std::string& path, const SettingsFile& file, const Settings& s, std::string& error);

}  // namespace vk
