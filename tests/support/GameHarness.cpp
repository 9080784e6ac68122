/*
 * Drives a Session in-process with script lines and hands what they print to the tests as JSON.
 * The look-ups, waits and game starts here go through run, which shares one output stream and one
 * line counter with runError. Sounds and log lines are used up by reading them, so the order of
 * look-ups matters. authoredFields needs no session and reads the scene files directly.
 */
#include "GameHarness.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Saves.h"

namespace vk::test {

std::string assetDir() { return VORNICK_ASSET_DIR; }

namespace {

// A file that cannot be opened records a test failure and counts as an empty object, so the
// callers carry on and find no entries.
json readJson(const std::filesystem::path& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  return in ? json::parse(in) : json::object();
}

// Adds the fields of every `type` component of `object` in `entries` (and
// their children) to `out`.
void collectFields(const json& entries, const std::string& object, const std::string& type, json& out) {
  for (const json& e : entries) {
    if (e.value("name", "") == object || e.value("extend", "") == object)
      for (const json& c : e.value("components", json::array()))
        if (c.value("type", "") == type) out.update(c.value("fields", json::object()));
    // Descends whether or not the parent matched, so an object is found at any depth.
    if (e.contains("children")) collectFields(e["children"], object, type, out);
  }
}

}  // namespace

json authoredFields(const std::string& object, const std::string& type) {
  const std::filesystem::path scene = assetDir() + "/Scene/scene.json";
  const json files = readJson(scene)["files"];
  json out = json::object();
  for (const json& file : files)
    collectFields(readJson(scene.parent_path() / file.get<std::string>())["objects"], object, type, out);
  return out;
}

// The script runner and the audio clock both use the session, so it is built before them. The
// clock lambda captures this, so the harness must stay at its address.
GameHarness::GameHarness(const std::string& storePath, std::string manifest) {
  SessionOptions o;
  o.manifest = manifest.empty() ? assetDir() + "/Scene/scene.json" : std::move(manifest);
  o.openStore = saveFileAt(storePath);
  session_ = std::make_unique<Session>(o, services_.audio, services_.logSink(), services_.web);
  services_.audio.setClock([this] { return session_->engine().time(); });
  runner_ = std::make_unique<ScriptRunner>(*session_, Recorders{services_.audio, services_.log, services_.web}, out_);
}

json GameHarness::run(const std::string& line) {
  // Drops the previous line's output, so that only this line's JSON is parsed below.
  out_.str("");
  const bool ok = runner_->line(line, ++line_);
  const std::string text = out_.str();
  EXPECT_TRUE(ok) << line << " -> " << text;
  if (text.empty()) return nullptr;
  return json::parse(text);
}

std::string GameHarness::runError(const std::string& line) {
  out_.str("");
  const bool ok = runner_->line(line, ++line_);
  EXPECT_FALSE(ok) << line << " was expected to fail";
  const std::string text = out_.str();
  return text.empty() ? "" : json::parse(text).value("error", "");
}

json GameHarness::script(const std::string& lines) {
  std::istringstream in(lines);
  json last;
  for (std::string l; std::getline(in, l);) {
    json j = run(l);
    // Lines that print nothing leave the earlier result in place.
    if (!j.is_null()) last = j;
  }
  return last;
}

json GameHarness::object(const std::string& name) { return run("dump " + name)["objects"][name]; }

json GameHarness::component(const std::string& key) { return run("dump " + key)["components"][key]; }

int GameHarness::state(const std::string& key, const std::string& field) {
  json c = component(key);
  EXPECT_TRUE(c.contains("state") && c["state"].contains(field)) << key << "." << field;
  return c["state"].value(field, -999);
}

// Pending writes do not count; -1 tells an absent key from a stored 0.
int GameHarness::flushed(const std::string& key) {
  json s = run("store");
  return s["flushed"].contains(key) ? s["flushed"][key].get<int>() : -1;
}

std::vector<Sound> GameHarness::played(const std::string& object) {
  std::vector<Sound> out;
  for (const json& s : sounds()) {
    // The whole list has been fetched by now, so events skipped here are gone for later calls too.
    if (!object.empty() && s["object"] != object) continue;
    std::string text = s["event"].get<std::string>() + " " + s["clip"].get<std::string>() + " #" +
                       std::to_string(s["index"].get<int>());
    if (const double pos = s["pos"].get<double>(); pos != 0) {
      char at[32];
      std::snprintf(at, sizeof at, " @%g", pos);
      text += at;
    }
    out.push_back({s["t"].get<double>(), s["object"].get<std::string>(), std::move(text)});
  }
  return out;
}

std::vector<std::string> GameHarness::heard(const std::string& object) {
  std::vector<std::string> out;
  for (Sound& s : played(object)) out.push_back(std::move(s.text));
  return out;
}

void GameHarness::until(double t) {
  const double d = t - now();
  // A time already reached is left alone, since the clock cannot run back.
  if (d > 0) run("wait " + std::to_string(d));
}

void GameHarness::newGame() {
  run("tap ButtonStart");
  settle();
  run("sounds");
  run("log");
}

void GameHarness::continueWith(const Saved& saved) {
  // Without the start flag the title would not offer Continue after the relaunch.
  run("save EventStartFlug 1");
  for (auto& [k, v] : saved) run("save " + k + " " + std::to_string(v));
  run("relaunch");
  run("tap ButtonContinue");
  settle();
  run("sounds");
  run("log");
}

}  // namespace vk::test
