#pragma once
// The scene owns every object. Objects are kept in tree order (depth first,
// parents before children, siblings in authored order); that order is the
// draw order, and taps test it back to front.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/Object.h"

namespace eng {

class Scene {
 public:
  // Creates an object under `parent` (null: a root). Names must be unique;
  // the loader checks that before it creates anything.
  Object& create(const std::string& name, Object* parent);

  // Any object by name, shown or not (for the loader, the driver and tests).
  Object* get(const std::string& name) const;
  // Only visible objects are found, as the game's look-ups expect.
  Object* findVisible(const std::string& name) const;

  const std::vector<Object*>& roots() const { return roots_; }
  size_t objectCount() const { return storage_.size(); }

  // Objects with a `copyOf`, and the step that gives each the rotation and
  // image tint of its original; the engine runs it after the start, after
  // every frame and after every tap, so that a copy never shows an old state.
  void addCopy(Object* copy) { copies_.push_back(copy); }
  void updateCopies() const;
  // Every object in tree order.
  std::vector<Object*> treeOrder() const;
  void forEach(const std::function<void(Object&)>& fn) const;

  // Design resolution of the screen in design units, and the camera: the
  // world point at the centre of the screen is (0, 0), y grows upwards.
  float designWidth = 900, designHeight = 1600;
  Vec2 screenToWorld(Vec2 s) const { return {s.x - designWidth / 2, designHeight / 2 - s.y}; }
  Vec2 worldToScreen(Vec2 w) const { return {w.x + designWidth / 2, designHeight / 2 - w.y}; }

 private:
  std::vector<std::unique_ptr<Object>> storage_;
  std::map<std::string, Object*> byName_;
  std::vector<Object*> roots_;
  std::vector<Object*> copies_;
};

}  // namespace eng
