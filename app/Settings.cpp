#include "Settings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "native/SqliteBackend.h"

namespace fs = std::filesystem;

namespace vk {

namespace {

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool parseBool(const std::string& v, bool& out) {
  if (v != "0" && v != "1") return false;
  out = v == "1";
  return true;
}

}  // namespace

std::string settingsPath() {
  fs::path dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    dir = xdg;
  else if (std::string error, home = eng::homeFolder(error); !home.empty())
    dir = fs::path(home) / ".config";
  else
    return "";
  return (dir / "vornick" / "settings").string();
}

Settings readSettings(const std::string& path, std::string& warning) {
  warning.clear();
  std::ifstream in(path);
  if (!in) return {};
  Settings s;
  int n = 0;
  auto broken = [&](const std::string& why) {
    warning = path + ", line " + std::to_string(n) + ": " + why + "; the settings file is ignored";
    return Settings{};
  };
  for (std::string line; std::getline(in, line);) {
    ++n;
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) return broken("expected \"key = value\", not \"" + line + "\"");
    const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    if (key == "window") {
      int w = 0, h = 0;
      char x = 0, extra = 0;
      if (std::sscanf(value.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 90 || h < 160 ||
          w > 16384 || h > 16384)
        return broken("window must be WIDTHxHEIGHT (at least 90x160), not \"" + value + "\"");
      s.windowWidth = w;
      s.windowHeight = h;
    } else if (key == "fullscreen") {
      if (!parseBool(value, s.fullscreen)) return broken("fullscreen must be 0 or 1, not \"" + value + "\"");
    } else if (key == "mute") {
      if (!parseBool(value, s.mute)) return broken("mute must be 0 or 1, not \"" + value + "\"");
    } else {
      return broken("unknown setting \"" + key + "\"");
    }
  }
  return s;
}

bool writeSettings(const std::string& path, const Settings& s, std::string& error) {
  std::error_code ec;
  if (auto parent = fs::path(path).parent_path(); !parent.empty()) fs::create_directories(parent, ec);
  const std::string tmp = path + ".new-" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << "# vornick settings, written when the game closes\n";
    if (s.windowWidth > 0 && s.windowHeight > 0) out << "window = " << s.windowWidth << 'x' << s.windowHeight << '\n';
    out << "fullscreen = " << (s.fullscreen ? 1 : 0) << '\n';
    out << "mute = " << (s.mute ? 1 : 0) << '\n';
    out.flush();
    if (!out) {
      error = "cannot write " + tmp;
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    error = "cannot write " + path + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace vk
