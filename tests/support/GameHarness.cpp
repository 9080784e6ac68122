#include "GameHarness.h"

#include "Saves.h"

namespace vk::test {

std::string assetDir() { return VORNICK_ASSET_DIR; }

GameHarness::GameHarness(const std::string& storePath, std::string manifest) {
  SessionOptions o;
  o.manifest = manifest.empty() ? assetDir() + "/Scene/scene.json" : std::move(manifest);
  o.openStore = saveFileAt(storePath);
  session_ = std::make_unique<Session>(o, services_.audio, services_.logSink(), services_.web);
  services_.audio.setClock([this] { return session_->engine().time(); });
  runner_ = std::make_unique<ScriptRunner>(*session_, Recorders{services_.audio, services_.log, services_.web}, out_);
}

json GameHarness::run(const std::string& line) {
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

int GameHarness::flushed(const std::string& key) {
  json s = run("store");
  return s["flushed"].contains(key) ? s["flushed"][key].get<int>() : -1;
}

void GameHarness::newGame() {
  run("tap ButtonStart");
  run("wait 1.4");
  run("sounds");
  run("log");
}

void GameHarness::continueWith(const Saved& saved) {
  run("save EventStartFlug 1");
  for (auto& [k, v] : saved) run("save " + k + " " + std::to_string(v));
  run("relaunch");
  run("tap ButtonContinue");
  run("wait 1.3");
  run("sounds");
  run("log");
}

}  // namespace vk::test
