#pragma once
// The engine: one scene with its clock, tweens and services, run frame by
// frame by a front-end (the desktop window or the headless driver).
//
// The steps of one frame and their order are written once, beside
// Engine::frame in Engine.cpp.
//
// Drawing order is the scene's tree order (parents before their children,
// siblings as authored): later objects are drawn over earlier ones. A tap goes
// to the topmost visible object, in that order, that has a button or blocks
// taps and whose rectangle holds the point.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

  // What the player can see and tap now, for checking sizes on a screen: the
  // labels drawn on the design area with their text size, and the buttons a
  // finger reaches at their centre with their touch rectangles, both in
  // screen design units (a front-end turns them into its own pixels).
  struct ShownLabel {
    const Object* object;
    float textSize;  // em height as drawn
  };
  struct TouchRect {
    const Object* object;
    float x0, y0, x1, y1;  // screen design units, y down
  };
  std::vector<ShownLabel> shownLabels() const;
  std::vector<TouchRect> touchRects() const;

  void run(const std::vector<Binding>& bindings);

  // The status line: what the player must know that the game itself does not
  // say (saves are failing, and why; a save set aside when the game started,
  // until something is saved), or empty. The engine writes it on the label of
  // the scene object kStatusObject and shows or hides that object after each
  // frame and each tap, so every front-end draws it like any other object.
  static constexpr const char* kStatusObject = "StatusLine";
  static constexpr const char* kSaveFailingText = "進行状況を保存できません";
  static constexpr const char* kNoSpaceText = "空き容量が戻るまで進行状況を保存できません";
  static constexpr const char* kReadOnlyText = "保存先に書き込めないため、\n進行状況を保存できません";
  static constexpr const char* kSaveSetAsideText = "前のセーブデータを読み込めませんでした\n退避先：";
  static constexpr const char* kJournalSetAsideText = "セーブデータに合わない記録を使いませんでした\n退避先：";
  std::string status() const;
  // A kept file's name as the status line shows it: printable ASCII only
  // (anything else becomes "?"), the middle of a long name left out.
  static std::string shownName(const std::string& path);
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
