#pragma once
// The real authored scene in-process, driven the way the script driver does:
// `run("tap ButtonStart")` goes through the same hit-testing as a finger, and
// printing commands come back as JSON. Store in memory unless a path is given.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Script.h"
#include "Session.h"
#include "engine/HeadlessServices.h"

namespace vk::test {

using nlohmann::json;

std::string assetDir();

class GameHarness {
 public:
  explicit GameHarness(const std::string& storePath = "memory", std::string manifest = {});

  // Runs one script line; a failing line fails the test. Returns the printed
  // JSON (null when the command prints nothing).
  json run(const std::string& line);
  // Runs one line expected to fail; returns the error message.
  std::string runError(const std::string& line);
  // Several lines separated by newlines; returns the last JSON printed.
  json script(const std::string& lines);

  // Frequently needed look-ups.
  json object(const std::string& name);  // the dump of one object
  bool visible(const std::string& name) { return object(name)["visible"].get<bool>(); }
  json component(const std::string& key);  // the dump of one component
  int state(const std::string& key, const std::string& field);
  int flushed(const std::string& key);  // -1 when absent
  json sounds() { return run("sounds")["sounds"]; }
  json logLines() { return run("log")["log"]; }

  // Starts a new game from the title with an empty store and waits until
  // room 1 is on screen and the fade is over.
  void newGame();
  // Saves a started game holding `saved`, relaunches and continues it; the
  // sounds and log lines of the way there are cleared.
  using Saved = std::vector<std::pair<std::string, int>>;
  void continueWith(const Saved& saved);

  Session& session() { return *session_; }
  eng::Engine& engine() { return session_->engine(); }

 private:
  eng::HeadlessServices services_;
  std::unique_ptr<Session> session_;
  std::ostringstream out_;
  std::unique_ptr<ScriptRunner> runner_;
  int line_ = 0;
};

}  // namespace vk::test
