#pragma once
// Command-line options of the one game binary.

#include <string>

namespace vk {

struct Options {
  bool headless = false;
  std::string script;  // file, or "-" for standard input
  double fps = 60;
  std::string store;   // empty: the default save file; "memory": nothing on disk
  std::string assets;  // the Assets folder; empty: found beside the binary (GameData.h)
  bool log = false;
  bool mute = false;
  int windowWidth = 540, windowHeight = 960;
  bool windowGiven = false;  // --window was given: it wins over the remembered size
  bool help = false;
  bool version = false;
};

// Parses argv; on a bad option returns false with a message naming it.
// Options with a value take it as the next argument or after "=".
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
const char* usage();
// --help: what each option does, the keys and where files live.
std::string helpText();
const char* version();

}  // namespace vk
