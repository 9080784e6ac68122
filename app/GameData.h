#pragma once
// Where the game's data lives and what the front-ends read from it before the
// scene loads.

#include <string>
#include <vector>

namespace vk {

// The scene manifest inside an Assets folder.
std::string manifestIn(const std::string& assetDir);

// The clip files the manifest names (one name or a list, relative to the
// assets folder). What the manifest cannot say the scene loader reports.
std::vector<std::string> clipFiles(const std::string& manifest, const std::string& assetDir);

}  // namespace vk
