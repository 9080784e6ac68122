/*
 * Owns the objects in creation order, indexes them by name and links each as a root or a child;
 * walks follow those links, parent first.
 */
#include "scene/Scene.h"

#include <stdexcept>

namespace eng {

Object& Scene::create(const std::string& name, Object* parent) {
  if (byName_.count(name)) throw std::logic_error("duplicate object name: " + name);
  // Growing the vector moves only the owning pointers, so raw pointers to the objects stay valid.
  storage_.push_back(std::make_unique<Object>(name));
  Object* o = storage_.back().get();
  byName_[name] = o;
  if (parent)
    parent->addChild(o);
  else
    roots_.push_back(o);
  return *o;
}

Object* Scene::get(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

void Scene::updateCopies() const {
  // A copy of another copy is current only if that one was added earlier; copyOf must not be null
  // here.
  for (Object* o : copies_) {
    o->rotation = o->copyOf->rotation;
    if (o->image && o->copyOf->image) o->image->tint = o->copyOf->image->tint;
  }
}

Object* Scene::findVisible(const std::string& name) const {
  Object* o = get(name);
  return o && o->visible() ? o : nullptr;
}

void Scene::forEach(const std::function<void(Object&)>& fn) const {
  std::function<void(Object*)> walk = [&](Object* o) {
    fn(*o);
    for (Object* c : o->children()) walk(c);
  };
  for (Object* r : roots_) walk(r);
}

std::vector<Object*> Scene::treeOrder() const {
  std::vector<Object*> out;
  out.reserve(storage_.size());
  forEach([&](Object& o) { out.push_back(&o); });
  return out;
}

}  // namespace eng
