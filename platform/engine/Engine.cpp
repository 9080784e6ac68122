#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace eng {

Engine::~Engine() {
  // Routines and calls may refer to components: drop them first.
  scheduler_ = Scheduler();
}

std::string Engine::setting(const std::string& key, const std::string& fallback) const {
  auto it = settings.find(key);
  return it == settings.end() ? fallback : it->second;
}

const std::vector<Component*>& Engine::components() const {
  // The object count decides whether the kept list is still used: 12 objects at the last walk and
  // 12 now return it, 13 walk the scene again.
  if (componentsOf_ != scene_.objectCount()) {
    components_.clear();
    scene_.forEach([&](Object& o) {
      for (auto& c : o.components) components_.push_back(c.get());
    });
    componentsOf_ = scene_.objectCount();
  }
  return components_;
}

void Engine::start() {
  if (started_) return;
  // Set before the loop, so a start() that calls back in here returns at once.
  started_ = true;
  // No real count equals SIZE_MAX, so the scene is walked even if a list was kept before the
  // components were attached.
  componentsOf_ = SIZE_MAX;
  const std::vector<Component*> all = components();  // a start may add objects
  for (Component* c : all) c->start();
  scene_.updateCopies();
  showStatus();
}

std::string Engine::shownName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  for (char& c : name)
    if (c < 0x20 || c > 0x7E) c = '?';
  // The kept name ends in the time it was set aside: the end is kept whole.
  // At most as wide as 32 letters: the ellipsis takes about four.
  constexpr size_t kHead = 4, kTail = 24;
  if (name.size() > kHead + kTail + 4) name = name.substr(0, kHead) + "……" + name.substr(name.size() - kTail);
  return name;
}

std::string Engine::status() const {
  const Store& store = services_.store;
  switch (store.saveTrouble()) {
    case SaveTrouble::NoSpace:
      return kNoSpaceText;
    case SaveTrouble::ReadOnly:
      return kReadOnlyText;
    case SaveTrouble::Failing:
      return kSaveFailingText;
    case SaveTrouble::None:
      break;
  }
  const KeptAside& kept = store.keptFile();
  if (kept.kind == KeptAside::None) return "";
  return (kept.kind == KeptAside::Save ? kSaveSetAsideText : kJournalSetAsideText) + shownName(kept.path);
}

void Engine::showStatus() {
  Object* o = scene_.get(kStatusObject);
  if (!o || !o->label) return;
  const std::string text = status();
  if (o->label->text != text) o->label->text = text;
  if (o->shown() != !text.empty()) o->setShown(!text.empty());
}

bool Engine::anyUpdating() const {
  // Components that override update() are few; they keep the loop awake while
  // their object is visible.
  for (Component* c : components())
    if (c->wantsUpdates() && c->object().visible()) return true;
  return false;
}

// One frame, in this order; the front-end has delivered the frame's input
// (taps arrive between frames) before it calls this, and draws after it:
//   1. the clock advances by dt;
//   2. per-frame updates of game components on visible objects, in tree order;
//   3. delayed calls that are due, earliest first, ties in the order they were
//      made; a call made during a frame runs in a later one, even with no delay;
//   4. timed routines that are due, in the order they were started; a routine
//      awaiting another goes on in the frame the inner one ends;
//   5. tweens step by dt;
//   6. copies take their originals' rotation and tint (Scene::updateCopies);
//   7. the status line is written on kStatusObject, shown or hidden.
// Input comes first so that a tap's effects show in the same frame; delayed
// calls run before routines so that a chain step and a fade step due at the
// same time always interleave the same way; copies and the status line come
// last so that the drawing sees the frame's final state (start() and every
// tap end with these two steps as well).
void Engine::frame(double dt) {
  scheduler_.advance(dt);
  for (Component* c : components())
    if (c->object().visible()) c->update(dt);
  scheduler_.runDelayedCalls();
  scheduler_.runRoutines();
  tweens_.step(dt);
  scene_.updateCopies();
  showStatus();
}

bool Engine::contains(const Object& o, Vec2 world) const {
  const Vec2 local = o.worldTransform().inverse().apply(world);
  const Vec2 area = o.touchArea();
  return local.x >= -area.x / 2 && local.x <= area.x / 2 && local.y >= -area.y / 2 && local.y <= area.y / 2;
}

const Object* Engine::placeShown() const {
  const Vec2 middle = scene_.screenToWorld({scene_.designWidth / 2, scene_.designHeight / 2});
  const auto order = scene_.treeOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (!(*it)->place.empty() && (*it)->visible() && contains(**it, middle)) return *it;
  return nullptr;
}

Object* Engine::hitTest(Vec2 screen) const {
  const Vec2 world = scene_.screenToWorld(screen);
  const auto order = scene_.treeOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Object* o = *it;
    // An object that only blocks taps is returned too, which keeps the tap from what lies beneath;
    // press() and release() then run nothing.
    if ((o->button || o->blocksTaps) && o->visible() && contains(*o, world)) return o;
  }
  return nullptr;
}

Object* Engine::reachable(const std::string& name) const {
  Object* o = scene_.findVisible(name);
  if (!o) return nullptr;
  const Vec2 at = screenCentre(*o);
  // An object covered at its centre gives null even if its edges are free.
  return onScreen(at) && hitTest(at) == o ? o : nullptr;
}

namespace {

// The screen rectangle (design units, y down) of o's local rectangle `area`.
Engine::TouchRect screenRect(const Scene& scene, const Object& o, Vec2 area) {
  const Affine m = o.worldTransform();
  Engine::TouchRect r{&o, 1e30f, 1e30f, -1e30f, -1e30f};
  for (Vec2 p : {Vec2{-area.x / 2, -area.y / 2}, Vec2{area.x / 2, -area.y / 2}, Vec2{area.x / 2, area.y / 2},
                 Vec2{-area.x / 2, area.y / 2}}) {
    const Vec2 s = scene.worldToScreen(m.apply(p));
    r.x0 = std::min(r.x0, s.x), r.y0 = std::min(r.y0, s.y), r.x1 = std::max(r.x1, s.x), r.y1 = std::max(r.y1, s.y);
  }
  return r;
}

}  // namespace

std::vector<Engine::ShownLabel> Engine::shownLabels() const {
  std::vector<ShownLabel> out;
  for (const Object* o : scene_.treeOrder()) {
    if (!o->label || !o->label->enabled || o->label->text.empty() || !o->visible()) continue;
    const TouchRect r = screenRect(scene_, *o, o->size);
    if (r.x1 <= 0 || r.y1 <= 0 || r.x0 >= scene_.designWidth || r.y0 >= scene_.designHeight) continue;
    const Affine m = o->worldTransform();
    out.push_back({o, o->label->fontSize * std::sqrt(m.c * m.c + m.d * m.d)});
  }
  return out;
}

std::vector<Engine::TouchRect> Engine::touchRects() const {
  std::vector<TouchRect> out;
  for (const Object* o : scene_.treeOrder()) {
    if (!o->button || o->button->onTap.empty() || !o->visible()) continue;
    const Vec2 at = screenCentre(*o);
    if (onScreen(at) && hitTest(at) == o) out.push_back(screenRect(scene_, *o, o->touchArea()));
  }
  return out;
}

Vec2 Engine::screenCentre(const Object& o) const {
  const Vec2 w = o.worldTransform().apply({0, 0});
  return scene_.worldToScreen(w);
}

bool Engine::onScreen(Vec2 s) const {
  return s.x >= 0 && s.y >= 0 && s.x <= scene_.designWidth && s.y <= scene_.designHeight;
}

void Engine::run(const std::vector<Binding>& bindings) {
  // Copy: a handler may change the scene, never the bindings, but be safe.
  const std::vector<Binding> list = bindings;
  for (const Binding& b : list) {
    switch (b.kind) {
      case Binding::Kind::Call:
        b.component->call(b.handler, b.arg);
        break;
      case Binding::Kind::Show:
        b.target->show();
        break;
      case Binding::Kind::Hide:
        b.target->hide();
        break;
    }
  }
  scene_.updateCopies();
  showStatus();
}

void Engine::press(Vec2 screen) {
  pressed_ = hitTest(screen);
  if (pressed_ && pressed_->button) run(pressed_->button->onPress);
}

void Engine::release(Vec2 screen) {
  // Cleared before any handler runs, so a nested release() finds nothing pressed.
  Object* was = std::exchange(pressed_, nullptr);
  if (!was || !was->button) return;
  run(was->button->onRelease);
  // Tested after onRelease has run: if that hid or covered the object, no tap follows.
  if (hitTest(screen) == was) run(was->button->onTap);
}

// Component helpers that need the engine.

void Component::invoke(const std::string& name, double seconds) {
  const MethodInfo* m = type_->method(name);
  // Checked now rather than when the delay ends, so a wrong name throws at the caller.
  if (!m || m->kind == MethodKind::Routine || m->kind == MethodKind::HandlerInt || m->kind == MethodKind::HandlerEnum)
    throw std::logic_error(type_->name + " has no method \"" + name + "\" without arguments for a delayed call");
  later(seconds, [this, m] { m->invoke(*this, 0); });
}

void Component::startRoutine(const std::string& name) {
  const MethodInfo* m = type_->method(name);
  if (!m || m->kind != MethodKind::Routine)
    throw std::logic_error(type_->name + " has no timed routine \"" + name + "\"");
  run(m->startRoutine(*this));
}

void Component::later(double seconds, std::function<void()> fn) { engine_->scheduler().delay(seconds, std::move(fn)); }

void Component::run(Routine routine) { engine_->scheduler().start(std::move(routine)); }

void Component::call(const std::string& name, int arg) {
  const MethodInfo* m = type_->method(name);
  if (!m) throw std::logic_error(type_->name + " has no method \"" + name + "\"");
  // A routine is handed to the scheduler and `arg` is dropped; other kinds run immediately.
  if (m->kind == MethodKind::Routine)
    run(m->startRoutine(*this));
  else
    m->invoke(*this, arg);
}

}  // namespace eng
