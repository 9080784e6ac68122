/*
 * Turns the command line into an Options struct and holds the texts that explain it. The parser
 * walks argv once, first splitting --name=VALUE, then matching the name in one chain of branches;
 * a branch that needs a value fetches it through a shared helper, which may consume the next
 * argument. The first bad option stops the walk with a message, and rules that span several
 * options are checked after the loop.
 */
#include "Options.h"

#include <cmath>
#include <cstdio>
#include <string>

#ifndef VORNICK_VERSION
// Used when the build does not define a version.
#define VORNICK_VERSION "0"
#endif

namespace vk {

const char* version() { return VORNICK_VERSION; }

// Defaults and limits are written out here as plain text, so a change in Options.h or in the
// parser's checks has to be made here too.
std::string helpText() {
  return std::string("vornick ") + VORNICK_VERSION + " - a small escape-the-room puzzle game\n\n" + usage() +
         "\n"
         "Options:\n"
         "  --window WxH        window size in pixels (default 540x960, made smaller to fit the screen)\n"
         "  --mute              start with the sound off\n"
         "  --store PATH        keep the save in PATH instead of the default file\n"
         "  --store memory      keep nothing on disk\n"
         "  --log               print the game's debug log on standard error\n"
         "  --assets DIR        read the game data from DIR\n"
         "  --headless          no window: run --script against a virtual clock\n"
         "  --script FILE|-     run driver commands from FILE or standard input\n"
         "  --fps N             frames per second of the virtual clock (a whole number, 1 to 1000, default 60)\n"
         "  --version           print the version\n"
         "  --help              print this help\n"
         "Every option with a value also takes it as --option=VALUE.\n"
         "\n"
         "Keys:\n"
         "  Left, Right         the side arrows\n"
         "  Escape              close the open dialog or item close-up, else go back out of a close-up;\n"
         "                      on the title screen, quit\n"
         "  Backspace           the same, without quitting\n"
         "  M                   sound off and on\n"
         "  F11                 full screen\n"
         "  Ctrl+Q              quit\n"
         "\n"
         "Files:\n"
         "  $XDG_DATA_HOME/vornick/save.db      the save (default ~/.local/share/vornick/save.db)\n"
         "  $XDG_CONFIG_HOME/vornick/settings   window size, full screen and mute (default "
         "~/.config/vornick/settings)\n"
         "  $XDG_CACHE_HOME/vornick/rasters/    the pictures as drawn, for a quick next start; may be deleted\n"
         "                                      (default ~/.cache/vornick/rasters/)\n"
         "  the game data is looked for beside the binary (../share/games/vornick), then in the folder it\n"
         "  was installed to, then in $VORNICK_ASSETS; --assets DIR comes before all of them\n";
}

// Shared by the help text and by main, which prints it right after an error message; it ends with
// its own newline.
const char* usage() {
  return "usage: vornick [--window WxH] [--mute] [--store PATH|memory] [--log] [--assets DIR]\n"
         "       vornick --headless --script FILE|- [--fps N] [--store PATH|memory] [--log] [--assets DIR]\n"
         "       vornick --help | --version\n";
}

// Fields are written as the options are met, so a repeated option's last value wins, and on
// failure the struct keeps what was set before the bad one.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // --name=VALUE is --name VALUE.
    std::string inlineValue;
    bool hasInline = false;
    // Splits at the first '=' only: --store=a=b gives the name --store and the value a=b.
    // Arguments without the leading "--" are left whole.
    if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = a.substr(eq + 1);
      a.resize(eq);
      hasInline = true;
    }
    // Takes the inline value if there is one, else the next argument, moving i on so that the loop
    // does not read it as an option. That argument is taken whatever it looks like, which lets
    // "--script -" work.
    auto value = [&](std::string& out) {
      if (hasInline) {
        out = inlineValue;
        return true;
      }
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    // A new option without a value must be added here as well as to the chain below, or its =VALUE
    // would be silently ignored.
    const bool flag = a == "--headless" || a == "--log" || a == "--mute" || a == "--help" || a == "--version";
    if (hasInline && flag) {
      // The name in a has been cut at the '=', so argv[i] supplies the text as typed: --mute takes
      // no value ("--mute=1").
      error = a + " takes no value (\"" + argv[i] + "\")";
      return false;
    }
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--log") {
      o.log = true;
    } else if (a == "--mute") {
      o.mute = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--store") {
      if (!value(o.store)) return false;
      // An empty path is refused because an empty store field means the default save file.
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
      // The number must use up the whole text: "60x" stops after 2 of 3 characters and is refused,
      // while "6e1" passes as 60. 29.97 fails because it differs from its floor, 29.
      if (used != v.size() || !std::isfinite(o.fps) || o.fps != std::floor(o.fps) || o.fps < 1 || o.fps > 1000) {
        error = "--fps must be a whole number of frames per second from 1 to 1000, not \"" + v + "\"";
        return false;
      }
    } else if (a == "--window") {
      if (!value(v)) return false;
      int w = 0, h = 0;
      char x = 0, extra = 0;
      // Exactly three conversions must succeed. The fourth only catches trailing text: "540x960px"
      // converts four and "540x" two, so both are refused.
      if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 90 || h < 160 ||
          w > 16384 || h > 16384) {
        error = "--window must be WIDTHxHEIGHT in pixels, from 90x160 to 16384x16384, not \"" + v + "\"";
        return false;
      }
      o.windowWidth = w;
      o.windowHeight = h;
      o.windowGiven = true;
    } else {
      // Plain words without dashes end up here too, since there are no positional arguments.
      error = "unknown option \"" + std::string(argv[i]) + "\"";
      return false;
    }
  }
  // Help and version need nothing else, so --headless --help passes without a script. Bad options
  // anywhere on the line have already been refused by the loop.
  if (o.help || o.version) return true;
  if (o.headless && o.script.empty()) {
    error = "--headless needs --script FILE (or - for standard input)";
    return false;
  }
  return true;
}

}  // namespace vk
