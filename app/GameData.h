#pragma once
// Where the game's data lives and what the front-ends read from it before the
// scene loads.

#include <string>
#include <vector>

namespace vk {

// Where the build put the game data, set by CMake for the binary.
struct DataPlaces {
  std::string exe;         // this binary's own path (/proc/self/exe); empty: unknown
  std::string relative;    // data folder relative to the binary's folder once installed
  std::string buildDir;    // the build folder: a binary still there reads `sourceData`
  std::string sourceData;  // the source tree's Assets folder
  std::string buildFonts;  // the font built in the build folder, for a binary still there
  std::string installed;   // the data folder under the install prefix
  std::string env;         // $VORNICK_ASSETS; empty: not set
};

// The data folder: `given` (--assets) if not empty, else the first of the
// binary's own place (installed layout, or its build folder), the install
// prefix and `env` that holds the scene. Empty, with `error` saying where it
// looked ("game data not found in …"), when none does.
std::string findGameData(const std::string& given, const DataPlaces& places, std::string& error);

// Where the game's own font is looked for: the fonts/ folder beside the data
// in use (where it is installed), then, for a binary still in its build
// folder, the font built there.
std::vector<std::string> fontFolders(const std::string& assetDir, const DataPlaces& places);

// The places of this binary: /proc/self/exe, the compiled-in folders and
// $VORNICK_ASSETS. A packaged build has no build or source folder compiled
// in: it looks only in its own tree and where the user points it.
DataPlaces thisBinary();

// The scene manifest inside an Assets folder.
std::string manifestIn(const std::string& assetDir);

// The clip files the manifest names (one name or a list, relative to the
// assets folder). What the manifest cannot say the scene loader reports.
std::vector<std::string> clipFiles(const std::string& manifest, const std::string& assetDir);

}  // namespace vk
