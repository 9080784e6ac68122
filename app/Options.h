#pragma once
// Command-line options of the one game binary.

#include <string>

namespace vk {

struct Options {
  bool headless = false;
  std::string script;  // file, or "-" for standard input
  double fps = 60;
  std::string store;   // empty: the default save file; "memory": nothing on disk
  std::string assets;  // the Assets folder; empty: where the build found it
  bool log = false;
  bool mute = false;
  int windowWidth = 540, windowHeight = 960;
  bool help = false;
};

// Parses argv; on a bad option returns false with a message naming it.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
const char* usage();

}  // namespace vk
