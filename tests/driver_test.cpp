// The game binary as a packager or a test script sees it: options, script
// lines, exit codes and the JSON it prints.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include "GameHarness.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Starts the built game as a child process and judges it by its exit code and combined output, so
// the tests cover option parsing, script reading and JSON printing together. The Driver tests go
// through run(), which hands back a Result: code 0 is success, and 2 means a refused option,
// script line, save or scene. The Settle test instead drives a GameHarness inside the test
// process, since it reads the engine's clock and scheduler directly.
struct Result {
  int code;
  std::string out;
};

// Runs the binary with `args`, feeding `input` on standard input.
Result run(const std::string& args, const std::string& input = "") {
  // The process id keeps test processes that run side by side from sharing one input file.
  const fs::path in = fs::temp_directory_path() / ("vornick-driver-in-" + std::to_string(::getpid()));
  // The temporary stream is destroyed at the end of this statement, which writes and closes the
  // file before the shell opens it.
  std::ofstream(in) << input;
  // The arguments go to the shell unquoted, so one string can carry several options, but a path in
  // it must hold no spaces or shell characters. Standard error joins the same pipe, so messages
  // and JSON arrive in one string.
  const std::string cmd = std::string(VORNICK_BINARY) + " " + args + " < " + in.string() + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // pclose waits for the child and gives a wait status, not an exit code. Anything but a normal
  // exit becomes -1, which matches no expected code.
  const int status = pclose(p);
  fs::remove(in);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(Driver, AScriptedNewGameReachesTheFirstRoomWithTheStartSaved) {
  // Only store and dump print here, one line of JSON each, so the two getline calls rely on the
  // comment, the blank line, tap and wait staying silent.
  Result r =
      run("--headless --script - --store memory", "# a new game\n\ntap ButtonStart\nwait 1.5\nstore\ndump ViewStrip\n");
  ASSERT_EQ(r.code, 0) << r.out;
  std::istringstream lines(r.out);
  std::string storeLine, dumpLine;
  std::getline(lines, storeLine);
  std::getline(lines, dumpLine);
  EXPECT_EQ(json::parse(storeLine)["flushed"]["EventStartFlug"], 1);
  EXPECT_EQ(json::parse(dumpLine)["objects"]["ViewStrip"]["pos"], json::parse("[-1000.0, 0.0, 0.0]"));
}

TEST(Driver, TextIsPrintedAsUtf8AndNotEscaped) {
  Result r = run("--headless --script - --store memory", "dump Home_YES\n");
  ASSERT_EQ(r.code, 0) << r.out;
  // Searched in the raw output: parsing the JSON first would turn an escaped form into the same
  // text and hide the difference.
  EXPECT_NE(r.out.find("\"text\":\"はい\""), std::string::npos) << r.out;
}

TEST(Driver, ABadScriptLineStopsWithItsLineNumberAndCodeTwo) {
  struct Case {
    const char* script;
    int line;
    const char* message;
  } cases[] = {
      {"frames 2\njump ArrowRight\n", 2, "unknown command \"jump\""},
      {"tap ArrowRight\n", 1, "\"ArrowRight\" is not visible"},
      {"tap Nobody\n", 1, "no object named \"Nobody\""},
      {"wait soon\n", 1, "wait takes a number of seconds"},
      {"call PanelChanger.OnRightArrow 3\n", 1, "OnRightArrow takes no argument"},
      {"call PanelChanger.roopsub\n", 1, "is not a public handler"},
      {"save EventStartFlug one\n", 1, "save takes KEY and an integer VALUE"},
      {"tap-at 10\n", 1, "tap-at takes X Y"},
      {"# a comment\n\nsounds now\n", 3, "sounds takes no argument"},
      {"tap Caf\xe9\n", 1, "no object named \"Caf\xef\xbf\xbd\""},
      {"frames 1\nframes 2147483648\n", 2, "frames: at most 2147483647 frames a line"},
      {"wait 1e300\n", 1, "wait: at most 2147483647 frames a line"},
  };
  for (const Case& c : cases) {
    Result r = run("--headless --script - --store memory", c.script);
    EXPECT_EQ(r.code, 2) << c.script;
    // Other text may precede the JSON, so parsing starts at the first brace. With no brace at all
    // substr throws, which fails the test.
    json j = json::parse(r.out.substr(r.out.find('{')));
    EXPECT_EQ(j["line"], c.line) << c.script;
    EXPECT_NE(j["error"].get<std::string>().find(c.message), std::string::npos) << j.dump();
  }
}

TEST(Driver, WrongOptionsAndUnusableSavesAreRefusedWithCodeTwo) {
  struct Case {
    std::string args, message;
  } cases[] = {
      {"--fps 0 --headless --script -", "--fps must be"},
      {"--fps 1.5 --headless --script -", "--fps must be a whole number"},
      {"--frobnicate", "unknown option"},
      {"--headless", "--headless needs --script"},
      {"--window 12", "--window must be"},
      {"--store", "--store needs a value"},
      {"--headless --store memory --script " + fs::temp_directory_path().string(), "is a folder, not a script"},
      {"--headless --store memory --script /nonexistent/script.txt", "cannot be read"},
      {"--headless --script - --store " + fs::temp_directory_path().string(), "is a folder, not a save"},
  };
  for (const Case& c : cases) {
    Result r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    // The message must be the first thing printed, so nothing else may come out before the
    // refusal.
    EXPECT_TRUE(r.out.starts_with("vornick: ") && r.out.find(c.message) != std::string::npos) << r.out;
  }
}

TEST(Driver, ABrokenSceneIsRefusedBeforeAnythingStarts) {
  const fs::path assets = fs::temp_directory_path() / ("vornick-broken-" + std::to_string(::getpid()));
  fs::remove_all(assets);
  fs::copy(VORNICK_ASSET_DIR, assets, fs::copy_options::recursive);
  std::ofstream(assets / "Scene" / "hud.json") << "{\"objects\": [ {\"name\": \"ArrowLeft\" ";
  Result r = run("--headless --script - --store memory --assets " + assets.string(), "store\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("hud.json: line 1"), std::string::npos) << r.out;
  // The script's store command would print "flushed"; its absence shows that no script line ran.
  EXPECT_EQ(r.out.find("flushed"), std::string::npos);
  fs::remove_all(assets);
}

}  // namespace

namespace {

TEST(Settle, RunsFramesUntilNothingMovesOrWaitsAndSaysWhenItDoesNot) {
  vk::test::GameHarness g;
  g.run("settle");  // the title's animations and fade-in
  const double titleTime = g.engine().time();
  EXPECT_FALSE(g.engine().animating());
  EXPECT_TRUE(g.engine().scheduler().idle());
  g.run("tap ButtonStart");
  // The argument is the longest time to go on, in seconds of engine time; settle stops earlier
  // once everything is still.
  g.run("settle 10");
  // The new-game fade is over: room 1 is on screen and the start is saved.
  EXPECT_GT(g.engine().time(), titleTime + 1);
  EXPECT_TRUE(g.visible("ArrowRight"));
  EXPECT_EQ(g.flushed("EventStartFlug"), 1);
  // A still screen takes no frame at all.
  const double still = g.engine().time();
  g.run("settle");
  EXPECT_EQ(g.engine().time(), still);
  // Too short a limit for the fade through black is an error.
  g.run("tap Room1_Panel_0_cage_Button");
  g.run("tap ArrowBack");
  g.run("tap ArrowRight");
  g.run("tap Button_home");
  // Starts the fade that the next line gives too little time to finish.
  g.run("tap Home_YES");
  EXPECT_EQ(g.runError("settle 0.1"), "settle: still moving after 0.1 s");
}

}  // namespace
