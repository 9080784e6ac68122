/*
 * Walks argv once from left to right, writing each option into the caller's Options and stopping
 * at the first bad one with a message in `error`. Options read before a failure stay written, so
 * the struct is only meaningful when parseOptions returns true.
 */
#include "Options.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace vk {

const char* usage() {
  return "usage: vornick [--window WxH] [--mute] [--store PATH|memory] [--log] [--assets DIR]\n"
         "       vornick --headless --script FILE|- [--fps N] [--store PATH|memory] [--log] [--assets DIR]\n";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument whatever it looks like. Advancing i here keeps the loop from reading
    // the value again as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--log") {
      o.log = true;
    } else if (a == "--mute") {
      o.mute = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--store") {
      if (!value(o.store)) return false;
      if (o.store.empty()) {
        error = "--store needs a path or \"memory\"";
        return false;
      }
    } else if (a == "--assets") {
      if (!value(o.assets)) return false;
    } else if (a == "--fps") {
      if (!value(v)) return false;
      size_t used = 0;
      try {
        o.fps = std::stod(v, &used);
      } catch (...) {
        used = 0;
      }
      // "60x" leaves `used` at 2 of 3 characters and is refused.
      if (used != v.size() || !std::isfinite(o.fps) || o.fps != std::floor(o.fps) || o.fps < 1 || o.fps > 1000) {
        error = "--fps must be a whole number of frames per second from 1 to 1000, not \"" + v + "\"";
        return false;
      }
    } else if (a == "--window") {
      if (!value(v)) return false;
      int w = 0, h = 0;
      char x = 0, extra = 0;
      // The last %c must stay unmatched: "800x600" converts three items, "800x600p" converts four
      // and is refused.
      if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 90 || h < 160 ||
          w > 16384 || h > 16384) {
        error = "--window must be WIDTHxHEIGHT in pixels (at least 90x160), not \"" + v + "\"";
        return false;
      }
      o.windowWidth = w;
      o.windowHeight = h;
    } else {
      error = "unknown option \"" + a + "\"";
      return false;
    }
  }
  // Tested after the loop so that --script may come before or after --headless.
  if (o.headless && o.script.empty()) {
    error = "--headless needs --script FILE (or - for standard input)";
    return false;
  }
  return true;
}

}  // namespace vk
