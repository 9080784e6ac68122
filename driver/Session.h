#pragma once
// One running game: the engine with its services, loaded from the authored
// scene and started. Both front-ends (the headless driver and the desktop
// window) run a Session; `relaunch` throws the engine away (pending writes are
// lost) and builds it again on the same store.

#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "log/Log.h"
#include "scene/Component.h"
#include "store/Store.h"

namespace vk {

struct SessionOptions {
  std::string manifest;  // Assets/Scene/scene.json
  // Opens the save at each build and relaunch, as a new process would; when
  // empty the save lives in memory and outlasts relaunches.
  std::function<std::unique_ptr<eng::StoreBackend>()> openStore;
  double fps = 60;
};

class Session {
 public:
  // The audio, log and web services stay with the caller and outlive the
  // session. Throws eng::SceneError for a broken scene.
  Session(SessionOptions opt, eng::AudioBackend& audio, eng::LogSink& log, eng::WebOpener& web);
  ~Session();

  eng::Engine& engine() { return *engine_; }
  eng::Store& store() { return *store_; }
  const eng::ComponentRegistry& registry() const { return registry_; }
  const SessionOptions& options() const { return opt_; }

  // One frame of 1/fps seconds (or dt).
  void frame() { frame(1.0 / opt_.fps); }
  void frame(double dt);
  // Whole frames until at least `seconds` have passed.
  void wait(double seconds);

  // When set, every frame of the session goes through it instead of the
  // engine's frame alone: the window's loop takes its events, runs
  // engine().frame(dt) and draws, the same way in play and in a script.
  std::function<void(double dt)> runFrame;

  // Ends the run (the window was closed): frames and waits do nothing from
  // then on, so that a script in progress runs out at once.
  void stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }

  void relaunch();

 private:
  void build();

  SessionOptions opt_;
  eng::AudioBackend& audio_;
  eng::LogSink& log_;
  eng::WebOpener& web_;
  eng::ComponentRegistry registry_;
  std::unique_ptr<eng::StoreBackend> backend_;
  std::unique_ptr<eng::Store> store_;
  std::unique_ptr<eng::Engine> engine_;
  bool stopped_ = false;
};

}  // namespace vk
