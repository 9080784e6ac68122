/*
 * Links objects into a tree and walks parent pointers up to the root to work out visibility and
 * world transform.
 */
#include "scene/Object.h"

#include "audio/Audio.h"
#include "scene/Component.h"

namespace eng {

Object::~Object() = default;

void Object::addChild(Object* child) {
  child->parent_ = this;
  children_.push_back(child);
}

bool Object::visible() const {
  for (const Object* o = this; o; o = o->parent_) {
    if (!o->shown_) return false;
    if (o->showsWith && !o->showsWith->shown_) return false;
    if (o->hidesWith && o->hidesWith->shown_) return false;
  }
  return true;
}

Affine Object::worldTransform() const {
  Affine t = localTransform();
  // Each ancestor goes on the left, so the root's transform ends up outermost.
  for (const Object* p = parent_; p; p = p->parent_) t = p->localTransform() * t;
  return t;
}

}  // namespace eng
