// The desktop app's command line, where it finds its data and the settings it
// remembers between runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "GameData.h"
#include "Options.h"
#include "Settings.h"

namespace vk {
namespace {

namespace fs = std::filesystem;

bool parse(std::vector<std::string> args, Options& o, std::string& error) {
  args.insert(args.begin(), "vornick");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return parseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(Options, ValuesAfterEqualsOrApartAndClearErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {{"--window=720x1280"}, nullptr},
      {{"--window", "720x1280"}, nullptr},
      {{"--store=memory", "--assets=/a", "--headless", "--script=-", "--fps=30"}, nullptr},
      {{"--version"}, nullptr},
      {{"--help"}, nullptr},
      {{"--window="}, "--window must be WIDTHxHEIGHT"},
      {{"--window=12"}, "not \"12\""},
      {{"--window=20000x20000"}, "from 90x160 to 16384x16384, not \"20000x20000\""},
      {{"--mute=1"}, "--mute takes no value"},
      {{"--frob=3"}, "unknown option \"--frob=3\""},
      {{"--store="}, "--store needs a path"},
      {{"--fps=fast", "--headless", "--script=-"}, "--fps must be a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    Options o;
    std::string error;
    EXPECT_EQ(parse(c.args, o, error), c.error == nullptr) << error;
    if (c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
  Options o;
  std::string error;
  ASSERT_TRUE(parse({"--window=720x1280", "--store=/tmp/x.db"}, o, error));
  EXPECT_EQ(o.windowWidth, 720);
  EXPECT_EQ(o.windowHeight, 1280);
  EXPECT_TRUE(o.windowGiven);
  EXPECT_EQ(o.store, "/tmp/x.db");
  // The help says what each option and key does and where files live.
  for (const char* want : {"--window", "--mute", "--store", "--log", "--assets", "--headless", "--script", "--fps",
                           "--version", "Escape", "Ctrl+Q", "F11", "save.db", "settings", "rasters", "VORNICK_ASSETS"})
    EXPECT_NE(helpText().find(want), std::string::npos) << want;
}

class Places : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(::testing::TempDir()) / ("vornick-places-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "usr/games");
    p.exe = (root / "usr/games/vornick").string();
    p.relative = "../share/games/vornick";
    p.buildDir = (root / "build").string();
    p.sourceData = data("src/Assets");
    p.installed = (root / "usr/local/share/games/vornick").string();
  }
  void TearDown() override { fs::remove_all(root); }
  // A folder holding a scene.
  std::string data(const std::string& rel) {
    fs::create_directories(root / rel / "Scene");
    std::ofstream(root / rel / "Scene/scene.json") << "{}";
    return (root / rel).string();
  }
  fs::path root;
  DataPlaces p;
  std::string error;
};

TEST_F(Places, DataBesideTheBinaryThenThePrefixThenTheEnvironment) {
  // Nothing anywhere: the message names every place tried.
  p.env = (root / "env").string();
  EXPECT_EQ(findGameData("", p, error), "");
  EXPECT_EQ(error.rfind("game data not found in " + (root / "usr/share/games/vornick").string(), 0), 0u) << error;
  EXPECT_NE(error.find(p.installed), std::string::npos) << error;
  EXPECT_NE(error.find(p.env), std::string::npos) << error;

  const std::string env = data("env");
  EXPECT_EQ(findGameData("", p, error), env);
  const std::string installed = data("usr/local/share/games/vornick");
  EXPECT_EQ(findGameData("", p, error), installed);
  const std::string beside = data("usr/share/games/vornick");
  EXPECT_EQ(findGameData("", p, error), beside);
  // --assets wins; a wrong one is an error, not a fallback.
  EXPECT_EQ(findGameData(env, p, error), env);
  EXPECT_EQ(findGameData((root / "nope").string(), p, error), "");
  EXPECT_EQ(error, "game data not found in " + (root / "nope").string() + " (no Scene/scene.json there)");

  // A binary in its build folder plays the source tree.
  fs::create_directories(p.buildDir);
  p.exe = p.buildDir + "/vornick";
  EXPECT_EQ(findGameData("", p, error), p.sourceData);

  // The font beside the data; the one built in the build folder only for a
  // binary still there.
  p.buildFonts = p.buildDir + "/fonts";
  EXPECT_EQ(fontFolders("/d", p), (std::vector<std::string>{"/d/fonts", p.buildFonts}));
  p.exe = (root / "usr/games/vornick").string();
  EXPECT_EQ(fontFolders("/d", p), std::vector<std::string>{"/d/fonts"});
}

TEST_F(Places, SettingsRoundTripAndABrokenFileIsIgnoredWithItsLine) {
  const std::string path = (root / "config/vornick/settings").string();
  std::string warning;
  Settings s = readSettings(path, warning);  // missing: defaults, silently
  EXPECT_EQ(s.windowWidth, 0);
  EXPECT_EQ(warning, "");

  std::string error;
  ASSERT_TRUE(writeSettings(path, Settings{600, 1000, true, true}, error)) << error;
  s = readSettings(path, warning);
  EXPECT_EQ(warning, "");
  EXPECT_EQ(s.windowWidth, 600);
  EXPECT_EQ(s.windowHeight, 1000);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_TRUE(s.mute);

  struct Case {
    const char* text;
    const char* warning;
  };
  const Case broken[] = {
      {"window = 600x1000\nmute = yes\n", ", line 2: mute must be 0 or 1, not \"yes\""},
      {"# ok\nwindow = 10x10\n", ", line 2: window must be WIDTHxHEIGHT"},
      {"volume = 3\n", ", line 1: unknown setting \"volume\""},
      {"\x89PNG\x01\x02", ", line 1: expected \"key = value\""},
  };
  for (const Case& c : broken) {
    std::ofstream(path, std::ios::trunc) << c.text;
    s = readSettings(path, warning);
    EXPECT_EQ(warning.rfind(path, 0), 0u) << warning;
    EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
    EXPECT_EQ(s.windowWidth, 0);  // nothing of a broken file is used
    EXPECT_FALSE(s.mute);
  }
}

}  // namespace
}  // namespace vk
