#include "engine/Engine.h"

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
  started_ = true;
  componentsOf_ = SIZE_MAX;
  const std::vector<Component*> all = components();  // a start may add objects
  for (Component* c : all) c->start();
  scene_.updateCopies();
  showStatus();
}

std::string Engine::status() const { return services_.store.saveFailing() ? kSaveFailingText : ""; }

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
  return local.x >= -o.size.x / 2 && local.x <= o.size.x / 2 && local.y >= -o.size.y / 2 && local.y <= o.size.y / 2;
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
    if ((o->button || o->blocksTaps) && o->visible() && contains(*o, world)) return o;
  }
  return nullptr;
}

Object* Engine::reachable(const std::string& name) const {
  Object* o = scene_.findVisible(name);
  if (!o) return nullptr;
  const Vec2 at = screenCentre(*o);
  return onScreen(at) && hitTest(at) == o ? o : nullptr;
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
  Object* was = std::exchange(pressed_, nullptr);
  if (!was || !was->button) return;
  run(was->button->onRelease);
  if (hitTest(screen) == was) run(was->button->onTap);
}

// Component helpers that need the engine.

void Component::invoke(const std::string& name, double seconds) {
  const MethodInfo* m = type_->method(name);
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
  if (m->kind == MethodKind::Routine)
    run(m->startRoutine(*this));
  else
    m->invoke(*this, arg);
}

}  // namespace eng
