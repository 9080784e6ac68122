/*
 * Finds the folder that holds the game data and works out the fonts and sound clips that go with
 * it. A folder counts only if it holds the scene manifest, and every candidate passes through that
 * one test. The places to look are gathered separately, from the running binary, compiled-in
 * macros and the environment, and passed in as a struct, so the search depends only on its
 * arguments and the disk.
 */
#include "GameData.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace vk {

namespace {

// With the error_code overload a missing or unreadable folder gives false instead of throwing.
bool holdsScene(const std::string& dir) {
  std::error_code ec;
  return !dir.empty() && fs::is_regular_file(manifestIn(dir), ec);
}

// Compares what the paths lead to, not their text, so links match; a folder that does not exist
// matches nothing.
bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

bool inBuildFolder(const DataPlaces& p) {
  return !p.exe.empty() && !p.buildDir.empty() && sameFolder(fs::path(p.exe).parent_path(), p.buildDir);
}

}  // namespace

std::string findGameData(const std::string& given, const DataPlaces& p, std::string& error) {
  if (!given.empty()) {
    if (holdsScene(given)) return given;
    error = "game data not found in " + given + " (no Scene/scene.json there)";
    return "";
  }
  std::vector<std::string> tried;
  // Notes each non-empty place that fails, for the error message; empty ones are skipped silently.
  auto found = [&](const std::string& dir) {
    if (dir.empty()) return false;
    if (holdsScene(dir)) return true;
    tried.push_back(dir);
    return false;
  };
  if (!p.exe.empty()) {
    const fs::path exeDir = fs::path(p.exe).parent_path();
    // A binary still in its build folder plays the source tree's data.
    if (inBuildFolder(p) && found(p.sourceData)) return p.sourceData;
    if (!p.relative.empty()) {
      // Resolved on the text alone: /usr/bin with ../share/games/vornick gives
      // /usr/share/games/vornick.
      const std::string beside = (exeDir / p.relative).lexically_normal().string();
      if (found(beside)) return beside;
    }
  }
  if (found(p.installed)) return p.installed;
  if (found(p.env)) return p.env;
  error = "game data not found in ";
  // Three places read "a, b or c", two read "a or b".
  for (size_t i = 0; i < tried.size(); ++i) error += (i ? i + 1 == tried.size() ? " or " : ", " : "") + tried[i];
  if (tried.empty()) error += "any folder";
  error += "; give the folder with --assets DIR or VORNICK_ASSETS";
  return "";
}

std::vector<std::string> fontFolders(const std::string& assetDir, const DataPlaces& p) {
  std::vector<std::string> out{assetDir + "/fonts"};
  if (inBuildFolder(p) && !p.buildFonts.empty()) out.push_back(p.buildFonts);
  return out;
}

DataPlaces thisBinary() {
  DataPlaces p;
  std::error_code ec;
  // If the link cannot be read, exe stays empty, which switches off both the build-folder and the
  // beside-the-binary lookups.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) p.exe = exe.string();
#ifdef VORNICK_DATA_RELATIVE
  p.relative = VORNICK_DATA_RELATIVE;
#endif
#ifdef VORNICK_BUILD_DIR
  p.buildDir = VORNICK_BUILD_DIR;
#endif
#ifdef VORNICK_SOURCE_DATA
  p.sourceData = VORNICK_SOURCE_DATA;
#endif
#ifdef VORNICK_BUILD_FONTS
  p.buildFonts = VORNICK_BUILD_FONTS;
#endif
#ifdef VORNICK_INSTALLED_DATA
  p.installed = VORNICK_INSTALLED_DATA;
#endif
  if (const char* env = std::getenv("VORNICK_ASSETS"); env && *env) p.env = env;
  return p;
}

std::string manifestIn(const std::string& assetDir) { return assetDir + "/Scene/scene.json"; }

std::vector<std::string> clipFiles(const std::string& manifest, const std::string& assetDir) {
  std::ifstream in(manifest);
  // Exceptions are off: a missing or malformed manifest gives a discarded value, and so an empty
  // list.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  std::vector<std::string> out;
  if (j.is_discarded() || !j.is_object() || !j.contains("clips")) return out;
  // A single name becomes a list of one, so the loop below handles both forms.
  const nlohmann::json list = j["clips"].is_string() ? nlohmann::json::array({j["clips"]}) : j["clips"];
  if (list.is_array())
    for (auto& f : list)
      if (f.is_string()) out.push_back(assetDir + "/" + f.get<std::string>());
  return out;
}

}  // namespace vk
