#include "GameData.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace vk {

std::string manifestIn(const std::string& assetDir) { return assetDir + "/Scene/scene.json"; }

std::vector<std::string> clipFiles(const std::string& manifest, const std::string& assetDir) {
  std::ifstream in(manifest);
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  std::vector<std::string> out;
  if (j.is_discarded() || !j.is_object() || !j.contains("clips")) return out;
  const nlohmann::json list = j["clips"].is_string() ? nlohmann::json::array({j["clips"]}) : j["clips"];
  if (list.is_array())
    for (auto& f : list)
      if (f.is_string()) out.push_back(assetDir + "/" + f.get<std::string>());
  return out;
}

}  // namespace vk
