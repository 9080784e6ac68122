#pragma once
// Scene objects: a tree of named objects with a local transform, a shown flag
// and the components the engine knows (image, label, button, sound sources)
// plus any number of game components.

#include <memory>
#include <string>
#include <vector>

#include "audio/Audio.h"
#include "core/Math.h"
#include "scene/Component.h"

namespace eng {

class Object;

// How an image is drawn: a vector picture file or a filled shape, times tint.
enum class Shape { Rect, RoundRect, Ellipse, None };

struct Image {
  Color tint;
  Shape shape = Shape::Rect;
  float cornerRadius = 0;  // design units, RoundRect only
  std::string svg;         // path relative to Assets/, empty for a plain shape
  // How far the picture reaches past the object's rectangle (design units,
  // left, top, right, bottom). A picture with any reach is drawn out into the
  // screen beyond the design area (the wall, the bars, full-screen covers)
  // whenever its rectangle is on the design area; the picture file spans the
  // rectangle and the reach together.
  float bleed[4] = {0, 0, 0, 0};
  bool bleeds() const { return bleed[0] > 0 || bleed[1] > 0 || bleed[2] > 0 || bleed[3] > 0; }
};

enum class Align { Left, Center, Right };

struct Label {
  std::string text;
  bool enabled = true;  // a disabled label is not drawn; its object stays shown
  float fontSize = 40;  // design units
  Color color{0, 0, 0, 1};
  Align align = Align::Center;
  float lineSpacing = 1.25f;  // multiple of the font size
};

// One thing a button does: call a handler on a game component, or a built-in
// scene action that shows or hides an object.
struct Binding {
  enum class Kind { Call, Show, Hide };
  Kind kind = Kind::Call;
  Component* component = nullptr;  // Call
  std::string handler;             // Call
  enum class Arg { None, Int } argKind = Arg::None;
  int arg = 0;
  Object* target = nullptr;  // Show / Hide
};

struct Button {
  std::vector<Binding> onTap, onPress, onRelease;
};

class Object {
 public:
  explicit Object(std::string name) : name_(std::move(name)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  void addChild(Object* child);

  // Own flag; see visible() for the effective state.
  bool shown() const { return shown_; }
  void setShown(bool s) { shown_ = s; }
  void show() { shown_ = true; }
  void hide() { shown_ = false; }
  // Shown, and every ancestor shown; and for each of these that follows
  // another object's flag (below), that flag as it asks.
  bool visible() const;

  // A picture that mirrors the state of another one elsewhere in the tree (a
  // room view's copy of what its close-up shows) is drawn only while that
  // object's own flag is set (`showsWith`) or clear (`hidesWith`), whether or
  // not that object's parents are shown. Null: no condition.
  const Object* showsWith = nullptr;
  const Object* hidesWith = nullptr;
  // A copy of a dial or a cell that the game turns or colours elsewhere takes
  // that object's rotation and image tint (Scene::updateCopies). Null: none.
  const Object* copyOf = nullptr;

  Vec3 position;
  Vec3 scale{1, 1, 1};
  Vec3 rotation;  // degrees about x, y, z; only z (facing the player) is drawn
  Vec2 size;      // local width and height, centred on the position
  // The area that takes taps when it is larger than the picture (local
  // units, centred on the position); zero: the object's size.
  Vec2 touchSize;
  Vec2 touchArea() const { return touchSize.x > 0 ? touchSize : size; }

  Affine localTransform() const { return Affine::trs(position, rotation.z, scale); }
  Affine worldTransform() const;

  // Full-screen overlays may swallow taps without having a button.
  bool blocksTaps = false;
  // A short name of the view, close-up or dialog this object is, told to
  // players who cannot see the screen; empty: not a place.
  std::string place;

  std::unique_ptr<Image> image;
  std::unique_ptr<Label> label;
  std::unique_ptr<Button> button;
  std::vector<std::unique_ptr<SoundSource>> sounds;  // in order; index from 0
  std::vector<std::unique_ptr<Component>> components;

  // The first game component of type T, or null.
  template <class T>
  T* get() const {
    for (auto& c : components)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }

  ~Object();

 private:
  std::string name_;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  bool shown_ = true;
};

}  // namespace eng
