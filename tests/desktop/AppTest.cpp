// The desktop app's command line, where it finds its data and the settings it
// remembers between runs.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "GameData.h"
#include "Options.h"
#include "Settings.h"

namespace vk {
namespace {

namespace fs = std::filesystem;

// Builds the argument array a real start would have, with the program name first. The name is
// inserted before the pointers are taken, since inserting moves the strings. The array has no null
// entry at its end, so the parser has to go by the count.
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
    // The process id keeps test runs going on at the same time out of each other's folders. Tests
    // within one process share the folder, which is why it is emptied before and after each of
    // them.
    root = fs::path(::testing::TempDir()) / ("vornick-places-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "usr/games");
    p.exe = (root / "usr/games/vornick").string();
    // Taken from the folder of the binary: usr/games/../share/games/vornick is
    // usr/share/games/vornick.
    p.relative = "../share/games/vornick";
    p.buildDir = (root / "build").string();
    p.sourceData = data("src/Assets");
    p.installed = (root / "usr/local/share/games/vornick").string();
  }
  void TearDown() override { fs::remove_all(root); }
  // A folder holding a scene.
  std::string data(const std::string& rel) {
    // A folder counts as game data when it has Scene/scene.json; the content does not matter to
    // the search, so an empty object will do.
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

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Places, SettingsRoundTripAndABadLineIsSkippedWithItsLine) {
  const std::string path = (root / "config/vornick/settings").string();
  std::string warning;
  SettingsFile f = readSettings(path, warning);  // missing: defaults, silently
  EXPECT_EQ(f.values.windowWidth, 0);
  EXPECT_TRUE(f.writable);
  EXPECT_EQ(warning, "");

  std::string error;
  ASSERT_TRUE(writeSettings(path, f, Settings{600, 1000, true, true}, error)) << error;
  f = readSettings(path, warning);
  EXPECT_EQ(warning, "");
  EXPECT_EQ(f.values.windowWidth, 600);
  EXPECT_EQ(f.values.windowHeight, 1000);
  EXPECT_TRUE(f.values.fullscreen);
  EXPECT_TRUE(f.values.mute);

  // Each bad line is named and skipped; the good lines around it are used.
  struct Case {
    const char* text;
    const char* warning;
    int width;
    bool mute;
  };
  const Case broken[] = {
      {"window = 600x1000\nmute = yes\n", ", line 2: mute must be 0 or 1, not \"yes\"", 600, false},
      {"# ok\nwindow = 10x10\nmute = 1\n", ", line 2: window must be WIDTHxHEIGHT", 0, true},
      {"volume = 3\nmute = 1\n", ", line 1: unknown setting \"volume\"", 0, true},
      {"\x89PNG\x01\x02\nwindow = 700x1200", ", line 1: expected \"key = value\", not \"?PNG??\"", 700, false},
      {"a\nb\nmute = 1\nc\n", ", line 1: expected \"key = value\", not \"a\" (and 2 more lines", 0, true},
  };
  for (const Case& c : broken) {
    std::ofstream(path, std::ios::trunc) << c.text;
    f = readSettings(path, warning);
    EXPECT_EQ(warning.rfind(path, 0), 0u) << warning;
    EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
    EXPECT_EQ(f.values.windowWidth, c.width) << c.text;
    EXPECT_EQ(f.values.mute, c.mute) << c.text;
    EXPECT_TRUE(f.writable);
  }

  // A huge bad line is quoted by a short piece only, cut between characters.
  std::string line;
  for (int i = 0; i < 20000; ++i) line += "窓";
  std::ofstream(path, std::ios::trunc) << line << '\n';
  f = readSettings(path, warning);
  EXPECT_LT(warning.size(), path.size() + 200) << warning.size();
  EXPECT_NE(warning.find("not \"窓窓窓"), std::string::npos) << warning;
  EXPECT_NE(warning.find("窓…\""), std::string::npos) << warning;
}

// Writing back keeps everything the game does not own, in place: comments,
// settings it does not know and lines it could not read. Its own lines take
// the new values where they stood.
TEST_F(Places, WritingBackKeepsTheLinesTheGameDoesNotOwn) {
  const std::string path = (root / "config/vornick/settings").string();
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << "# mine\nvolume = 3\nmute = loud\nwindow = 600x1000\nfullscreen = 1\n"
                         "garbage line\nmute = 0\n";
  std::string warning, error;
  const SettingsFile f = readSettings(path, warning);
  EXPECT_EQ(f.values.windowWidth, 600);
  EXPECT_TRUE(f.values.fullscreen);
  ASSERT_TRUE(writeSettings(path, f, Settings{720, 1280, false, true}, error)) << error;
  EXPECT_EQ(bytesOf(path), "# mine\nvolume = 3\nmute = 1\nwindow = 720x1280\nfullscreen = 0\ngarbage line\n");

  // A link to a regular file is read, and written through: it stays a link.
  const fs::path real = root / "dotfiles/vornick-settings";
  fs::create_directories(real.parent_path());
  std::ofstream(real) << "mute = 1\n";
  fs::remove(path);
  fs::create_symlink(real, path);
  const SettingsFile linked = readSettings(path, warning);
  EXPECT_EQ(warning, "");
  EXPECT_TRUE(linked.values.mute);
  ASSERT_TRUE(writeSettings(path, linked, Settings{0, 0, true, false}, error)) << error;
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(bytesOf(real.string()), "mute = 0\nfullscreen = 1\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(real.parent_path()), fs::directory_iterator{}), 1);
}

// Something at the path that is not a small regular file is not read (and
// reading never waits on it), gives the defaults, and is never written over.
TEST_F(Places, SettingsThatCannotBeReadWholeAreLeftAsTheyAre) {
  const fs::path dir = root / "config/vornick";
  fs::create_directories(dir);
  // `tryWrite` false for a link to a device: a fault there must not write
  // over the device.
  auto refused = [&](const std::string& path, const char* why, bool tryWrite = true) {
    SCOPED_TRACE(path);
    std::string warning, error;
    const SettingsFile f = readSettings(path, warning);
    EXPECT_FALSE(f.writable);
    EXPECT_EQ(f.values.windowWidth, 0);
    EXPECT_EQ(warning.find(path), 0u) << warning;
    EXPECT_NE(warning.find(why), std::string::npos) << warning;
    EXPECT_NE(warning.find("left as it is"), std::string::npos) << warning;
    if (tryWrite) {
      EXPECT_FALSE(writeSettings(path, f, Settings{600, 1000, true, true}, error));
    }
  };

  // A pipe with no writer: a blocking open would never return.
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto reading = std::async(std::launch::async, [&] { refused(fifo, "not a regular file"); });
  if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "reading a pipe blocked";
    ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // lets the reader go
  }
  reading.get();
  EXPECT_TRUE(fs::is_fifo(fifo));

  // A link to an endless device, and a folder.
  const std::string zero = (dir / "zero").string();
  fs::create_symlink("/dev/zero", zero);
  refused(zero, "not a regular file", false);
  refused(dir.string(), "not a regular file");

  // Larger than 64 KiB: none of it is used, nothing of it is lost.
  const std::string big = (dir / "big").string();
  const std::string text = "mute = 1\n# " + std::string(kMaxSettingsBytes, 'x') + "\n";
  std::ofstream(big) << text;
  refused(big, "larger than 64 KiB");
  EXPECT_EQ(bytesOf(big), text);

  // A file the game may not read (a player's account, not root's).
  const std::string locked = (dir / "locked").string();
  std::ofstream(locked) << "mute = 1\n";
  ASSERT_EQ(::chmod(locked.c_str(), 0600), 0);
  fs::permissions(root, fs::perms::all);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    std::string warning, error;
    const SettingsFile f = readSettings(locked, warning);
    const bool refusedToWrite = !writeSettings(locked, f, Settings{600, 1000, true, true}, error);
    ::_exit(!f.writable && refusedToWrite && warning.find("cannot read") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(bytesOf(locked), "mute = 1\n");
}

}  // namespace
}  // namespace vk
