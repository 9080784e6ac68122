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

// The fields a component of `type` on `object` is given in the authored scene
// (the durations a test must follow, for one); an empty object when it has
// none. Extensions of the object count.
json authoredFields(const std::string& object, const std::string& type);

// One sound event as the tests compare it, from the driver's `sounds`: the
// text is "EVENT CLIP #N", N the source's number on its object from 1, with
// " @POS" when the position is not 0 ("play lock_click #1",
// "seek lock_drawer #3 @0.5"); `t` is the engine time of the event.
struct Sound {
  double t;
  std::string object;
  std::string text;
};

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
  // The sound events since the last look, of `object` only when one is given.
  std::vector<Sound> played(const std::string& object = {});
  // Their texts alone.
  std::vector<std::string> heard(const std::string& object = {});
  json logLines() { return run("log")["log"]; }

  // The engine clock in seconds; runs frames until it reaches `t`; runs
  // frames until nothing moves or waits any more (the driver's `settle`).
  double now() { return engine().time(); }
  void until(double t);
  void settle() { run("settle"); }
  double frameTime() const { return 1.0 / session_->options().fps; }

  // Starts a new game from the title with an empty store and waits until
  // room 1 is on screen and nothing moves any more.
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
