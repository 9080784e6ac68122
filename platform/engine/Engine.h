#pragma once
// The engine: one scene with its clock, tweens and services, run frame by
// frame by a front-end (the desktop window or the headless driver).
//
// One frame, in this order:
//   1. the clock advances by dt (the front-end has delivered input before);
//   2. per-frame updates of game components on visible objects, in tree order;
//   3. delayed calls that are due, earliest first;
//   4. timed routines that are due, in the order they were started;
//   5. tweens step by dt;
//   6. copies take their originals' rotation and tint (Scene::updateCopies);
//   7. the front-end draws.
// Input comes first so that a tap's effects show in the same frame; delayed
// calls run before routines so that a chain step and a fade step due at the
// same time always interleave the same way.
//
// Drawing order is the scene's tree order (parents before their children,
// siblings as authored): later objects are drawn over earlier ones. A tap goes
// to the topmost visible object, in that order, that has a button or blocks
// taps and whose rectangle holds the point.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "audio/Audio.h"
#include "log/Log.h"
#include "scene/Component.h"
#include "scene/Scene.h"
#include "store/Store.h"
#include "time/Scheduler.h"
#include "tween/Tween.h"
#include "web/Web.h"

namespace eng {

struct Services {
  Store& store;
  AudioBackend& audio;
  LogSink& log;
  WebOpener& web;
};

class Engine {
 public:
  explicit Engine(Services s) : services_(s) {}
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  Scene& scene() { return scene_; }
  const Scene& scene() const { return scene_; }
  Scheduler& scheduler() { return scheduler_; }
  const Scheduler& scheduler() const { return scheduler_; }
  Tweener& tweens() { return tweens_; }
  Store& store() { return services_.store; }
  AudioBackend& audio() { return services_.audio; }
  WebOpener& web() { return services_.web; }
  void log(const std::string& line) { services_.log.line(line); }
  double time() const { return scheduler_.now(); }

  // Values from the scene's settings, overridable from outside (environment).
  std::map<std::string, std::string> settings;
  std::string setting(const std::string& key, const std::string& fallback = {}) const;

  // Every game component in tree order, for start-up, updates and the driver.
  // Kept between calls: walked again when objects were added, and at the
  // start (components are attached to objects before it, never after).
  const std::vector<Component*>& components() const;

  // Runs start() of every game component once, in tree order (components of
  // one object in their authored order), hidden objects included.
  void start();
  bool started() const { return started_; }
  void frame(double dt);
  // True while something changes every frame (a tween, or a visible
  // component whose update has work): the front-end draws at the display rate.
  bool animating() const { return !tweens_.idle() || anyUpdating(); }

  // Input, at screen points in design units (origin top-left, y down).
  Object* hitTest(Vec2 screen) const;
  // Press and release; a release on the object that was pressed is a tap.
  void press(Vec2 screen);
  void release(Vec2 screen);
  void tap(Vec2 screen) {
    press(screen);
    release(screen);
  }
  // The object named `name` if a finger could tap it at its centre: visible,
  // on screen and the first the hit test finds there; else null.
  Object* reachable(const std::string& name) const;
  // The screen point at the centre of an object, and whether it lies on screen.
  Vec2 screenCentre(const Object& o) const;
  bool onScreen(Vec2 screen) const;
  // The place on screen: the last object in drawing order with a `place`
  // that is visible and covers the middle of the screen (a dialog over a
  // close-up over a view); null when none does (the title).
  const Object* placeShown() const;
  bool contains(const Object& o, Vec2 world) const;

  void run(const std::vector<Binding>& bindings);

  // The status line: what the player must know that the game itself does not
  // say (saves are failing), or empty. The engine writes it on the label of
  // the scene object kStatusObject and shows or hides that object after each
  // frame and each tap, so every front-end draws it like any other object.
  static constexpr const char* kStatusObject = "StatusLine";
  static constexpr const char* kSaveFailingText = "進行を保存できません";
  std::string status() const;
  void showStatus();

 private:
  bool anyUpdating() const;

  Services services_;
  Scene scene_;
  Scheduler scheduler_;
  Tweener tweens_;
  Object* pressed_ = nullptr;
  bool started_ = false;
  mutable std::vector<Component*> components_;
  mutable size_t componentsOf_ = SIZE_MAX;  // the object count they were found for
};

}  // namespace eng
