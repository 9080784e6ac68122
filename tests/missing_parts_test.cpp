// The real scene with one part taken away at a time (an object's image,
// label, sounds, button or components, or one field of a component): the
// scene check must either refuse it, naming a file and a place, or the whole game must
// play on it without a crash. Run in shards so that ctest spreads them; the
// sanitizer build plays every seventh case.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "GameHarness.h"
#include "Script.h"
#include "Session.h"
#include "engine/HeadlessServices.h"
#include "engine/Loader.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kShards = 8;
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kStride = 7;
#else
constexpr size_t kStride = 1;
#endif

json readJson(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in);
}

// One part to take away: in `file`, at the JSON pointer `where`.
struct Case {
  std::string file;
  json::json_pointer where;
};

void collect(const std::string& file, const json& objects, const json::json_pointer& at, std::vector<Case>& out) {
  for (size_t i = 0; i < objects.size(); ++i) {
    const json& o = objects[i];
    const json::json_pointer me = at / i;
    for (const char* key : {"image", "label", "sounds", "button", "components"})
      if (o.contains(key)) out.push_back({file, me / key});
    if (o.contains("components"))
      for (size_t c = 0; c < o["components"].size(); ++c) {
        const json fields = o["components"][c].value("fields", json::object());
        for (auto& [field, value] : fields.items()) out.push_back({file, me / "components" / c / "fields" / field});
      }
    if (o.contains("children")) collect(file, o["children"], me / "children", out);
  }
}

std::vector<Case> allCases() {
  const fs::path scene = fs::path(assetDir()) / "Scene";
  std::vector<Case> out;
  const json manifest = readJson(scene / "scene.json");
  for (const auto& f : manifest["files"]) {
    const std::string name = f.get<std::string>();
    collect(name, readJson(scene / name)["objects"], json::json_pointer("/objects"), out);
  }
  return out;
}

std::vector<std::string> playthrough() {
  std::ifstream in(std::string(VORNICK_TEST_DIR) + "/scripts/full_game.txt");
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '#') out.push_back(l);
  return out;
}

class MissingParts : public ::testing::TestWithParam<int> {};

TEST_P(MissingParts, AreRefusedWithTheFileNamedOrPlayWithoutACrash) {
  const auto cases = allCases();
  ASSERT_GT(cases.size(), 300u);
  const auto lines = playthrough();
  // A copy of the assets to break, one part at a time; the process id keeps
  // runs of other checkouts on the same machine apart.
  const fs::path root = fs::path(::testing::TempDir()) /
                        ("vornick-missing-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
  fs::remove_all(root);
  fs::create_directories(root);
  for (const char* dir : {"Scene", "Art", "Audio"})
    fs::copy(fs::path(assetDir()) / dir, root / dir, fs::copy_options::recursive);

  size_t refused = 0, played = 0;
  for (size_t i = GetParam() * kStride; i < cases.size(); i += kShards * kStride) {
    const Case& c = cases[i];
    const fs::path original = fs::path(assetDir()) / "Scene" / c.file;
    json broken = readJson(original);
    const std::string parent = c.where.parent_pointer().to_string(), key = c.where.back();
    broken[json::json_pointer(parent)].erase(key);
    std::ofstream(root / "Scene" / c.file) << broken.dump(1);
    const std::string what = c.file + c.where.to_string();

    eng::HeadlessServices services;
    SessionOptions o;
    o.manifest = (root / "Scene" / "scene.json").string();
    std::unique_ptr<Session> session;
    try {
      session = std::make_unique<Session>(o, services.audio, services.log, services.web);
    } catch (const eng::SceneError& e) {
      // Named where the part is missing, or where something refers to it.
      EXPECT_NE(std::string(e.what()).find("/Scene/"), std::string::npos) << what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(".json: "), std::string::npos) << what << ": " << e.what();
      ++refused;
    }
    if (session) {
      // Plays until the first line the broken scene cannot take (a tap on
      // something no longer there is an error of the script, not a crash).
      std::ostringstream out;
      ScriptRunner runner(*session, {services.audio, services.log, services.web}, out);
      int n = 0;
      for (const std::string& l : lines)
        if (!runner.line(l, ++n)) break;
      ++played;
    }
    std::ofstream(root / "Scene" / c.file) << readJson(original).dump(1);
    if (HasFailure()) break;
  }
  std::cout << "shard " << GetParam() << ": " << refused << " refused, " << played << " played\n";
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Shards, MissingParts, ::testing::Range(0, kShards));

}  // namespace
}  // namespace vk::test
