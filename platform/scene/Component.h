#pragma once
// Game components and the one declaration each makes of its fields and
// methods. From that declaration the loader sets fields by name, bindings and
// the driver reach methods by name, and the driver prints state by name; the
// game's own delayed calls and routines go through member pointers.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "time/Routine.h"

namespace eng {

class Engine;
class Object;
class SoundSource;
struct Label;

// A named set of integer values, for handler arguments and fields given by
// name in the scene (an item kind, say).
struct EnumTable {
  std::string name;
  std::vector<std::pair<std::string, int>> values;
  const int* find(const std::string& n) const {
    for (auto& v : values)
      if (v.first == n) return &v.second;
    return nullptr;
  }
  const std::string* nameOf(int value) const {
    for (auto& v : values)
      if (v.second == value) return &v.first;
    return nullptr;
  }
};

enum class FieldKind { Object, Label, Sound, Int, Float, Bool, Enum };

// Required: the scene must set it. Optional: the scene may leave it unset.
// Internal: the component sets it itself (state, sources taken at start).
enum class Need { Required, Optional, Internal };

class Component;

// What a component uses of the object an Object field points at, so that the
// loader refuses a scene whose object lacks it.
enum class Uses { Object, Image, Label };

struct FieldInfo {
  std::string name;
  FieldKind kind;
  Need need;
  const EnumTable* enumTable = nullptr;  // Enum only
  // Address of the field inside a component of the declaring type.
  std::function<void*(Component&)> address;
  Uses uses = Uses::Object;  // Object only
};

enum class MethodKind {
  Handler,      // public, no argument: bindings, `call`, delayed calls
  HandlerInt,   // public, one int `position`
  HandlerEnum,  // public, one value of an EnumTable
  Method,       // private, no argument: delayed-call targets only
  Routine,      // a timed routine started by name
};

struct MethodInfo {
  std::string name;
  MethodKind kind;
  const EnumTable* enumTable = nullptr;
  std::function<void(Component&, int)> invoke;      // all but Routine
  std::function<Routine(Component&)> startRoutine;  // Routine
  bool isPublic() const {
    return kind == MethodKind::Handler || kind == MethodKind::HandlerInt || kind == MethodKind::HandlerEnum;
  }
};

// A component that another one reaches through the name of its object, a
// name fixed in the code rather than set by the scene. The loader finds it
// when the scene is loaded, so a scene without it is refused there.
struct LookupInfo {
  std::string object;  // the object's name
  std::string type;    // the component type it must carry
  // Keeps `candidate` in `self` when it is of the type; false otherwise.
  std::function<bool(Component& self, Component& candidate)> bind;
};

struct TypeInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  std::vector<LookupInfo> lookups;
  std::vector<MethodInfo> methods;
  std::function<std::unique_ptr<Component>()> create;
  // How many sound sources of its own object the component takes and plays.
  int ownSounds = 0;

  const FieldInfo* field(const std::string& n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const MethodInfo* method(const std::string& n) const {
    for (auto& m : methods)
      if (m.name == n) return &m;
    return nullptr;
  }
};

class Component {
 public:
  virtual ~Component() = default;

  Object& object() const { return *object_; }
  Engine& engine() const { return *engine_; }
  const TypeInfo& type() const { return *type_; }

  // Runs once when the scene starts (after every object and field is set).
  virtual void start() {}
  // Runs every frame while the component's object is visible.
  virtual void update(double /*dt*/) {}
  // Whether update() has work to do now; the desktop loop sleeps otherwise.
  virtual bool wantsUpdates() const { return false; }

  // Delayed call of one of this component's methods; never cancelled. The
  // typed form is for the game's own code (a misspelled method does not
  // compile); the form by name is for callers that only have the name.
  template <class C>
  void invoke(void (C::*method)(), double seconds) {
    C& self = as<C>();
    later(seconds, [&self, method] { (self.*method)(); });
  }
  void invoke(const std::string& method, double seconds);
  // Starts one of this component's timed routines; its first step runs at once.
  template <class C>
  void startRoutine(Routine (C::*routine)()) {
    run((as<C>().*routine)());
  }
  void startRoutine(const std::string& routine);
  // Calls a method of this component by name, as a binding would.
  void call(const std::string& method, int arg = 0);

  // Attached by the loader.
  void attach(Object* o, Engine* e, const TypeInfo* t) {
    object_ = o;
    engine_ = e;
    type_ = t;
  }

 private:
  // This component as its own type C (a wrong C is a programming error).
  template <class C>
  C& as() {
    static_assert(std::is_base_of_v<Component, C>);
    return dynamic_cast<C&>(*this);
  }
  void later(double seconds, std::function<void()> fn);
  void run(Routine routine);

  Object* object_ = nullptr;
  Engine* engine_ = nullptr;
  const TypeInfo* type_ = nullptr;
};

// Builds a TypeInfo from member pointers. Used in each component's describe().
template <class C>
class Describer {
 public:
  explicit Describer(TypeInfo& t) : t_(t) {}

  Describer& ref(const char* n, Object* C::*m, Need need = Need::Required) {
    return field(n, FieldKind::Object, need, m);
  }
  Describer& label(const char* n, Label* C::*m, Need need = Need::Required) {
    return field(n, FieldKind::Label, need, m);
  }
  Describer& sound(const char* n, SoundSource* C::*m, Need need = Need::Internal) {
    return field(n, FieldKind::Sound, need, m);
  }
  // Private integer state: printed by the driver, never set by the scene.
  Describer& state(const char* n, int32_t C::*m) { return field(n, FieldKind::Int, Need::Internal, m); }
  // Public settings with an initial value that the scene may change.
  Describer& setting(const char* n, int32_t C::*m) { return field(n, FieldKind::Int, Need::Optional, m); }
  Describer& setting(const char* n, float C::*m) { return field(n, FieldKind::Float, Need::Optional, m); }
  Describer& setting(const char* n, bool C::*m) { return field(n, FieldKind::Bool, Need::Optional, m); }
  template <class E>
  Describer& setting(const char* n, E C::*m, const EnumTable& table, Need need = Need::Optional) {
    static_assert(std::is_enum_v<E> && sizeof(E) == sizeof(int32_t));
    field(n, FieldKind::Enum, need, m);
    t_.fields.back().enumTable = &table;
    return *this;
  }

  // The object of the field declared last must have an image (it is tinted) or
  // a label (its text is set).
  Describer& needsImage() { return uses(Uses::Image); }
  Describer& needsLabel() { return uses(Uses::Label); }
  // The component takes the first `n` sound sources of its own object.
  Describer& ownSounds(int n) {
    t_.ownSounds = n;
    return *this;
  }

  // The component of type T (registered as `type`) on the object named
  // `object`, found by the loader and kept in the member `m`, or in the
  // pointer that `slot` gives.
  template <class T>
  Describer& lookup(const char* object, const char* type, T* C::*m) {
    return lookup<T>(object, type, [m](C& c) -> T*& { return c.*m; });
  }
  template <class T, class Slot>
  Describer& lookup(const char* object, const char* type, Slot slot) {
    t_.lookups.push_back({object, type, [slot](Component& self, Component& candidate) {
                            T* found = dynamic_cast<T*>(&candidate);
                            if (found) slot(static_cast<C&>(self)) = found;
                            return found != nullptr;
                          }});
    return *this;
  }

  Describer& handler(const char* n, void (C::*m)()) {
    t_.methods.push_back({n, MethodKind::Handler, nullptr, [m](Component& c, int) { (static_cast<C&>(c).*m)(); }, {}});
    return *this;
  }
  // A handler that is a row of a table rather than a member function.
  Describer& handler(const char* n, std::function<void(C&)> fn) {
    t_.methods.push_back(
        {n, MethodKind::Handler, nullptr, [fn = std::move(fn)](Component& c, int) { fn(static_cast<C&>(c)); }, {}});
    return *this;
  }
  Describer& handler(const char* n, void (C::*m)(int)) {
    t_.methods.push_back(
        {n, MethodKind::HandlerInt, nullptr, [m](Component& c, int a) { (static_cast<C&>(c).*m)(a); }, {}});
    return *this;
  }
  template <class E>
  Describer& handler(const char* n, void (C::*m)(E), const EnumTable& table) {
    static_assert(std::is_enum_v<E>);
    t_.methods.push_back({n,
                          MethodKind::HandlerEnum,
                          &table,
                          [m](Component& c, int a) { (static_cast<C&>(c).*m)(static_cast<E>(a)); },
                          {}});
    return *this;
  }
  Describer& method(const char* n, void (C::*m)()) {
    t_.methods.push_back({n, MethodKind::Method, nullptr, [m](Component& c, int) { (static_cast<C&>(c).*m)(); }, {}});
    return *this;
  }
  Describer& routine(const char* n, Routine (C::*m)()) {
    t_.methods.push_back(
        {n, MethodKind::Routine, nullptr, {}, [m](Component& c) { return (static_cast<C&>(c).*m)(); }});
    return *this;
  }

 private:
  template <class T>
  Describer& field(const char* n, FieldKind k, Need need, T C::*m) {
    t_.fields.push_back({n, k, need, nullptr, [m](Component& c) -> void* { return &(static_cast<C&>(c).*m); }});
    return *this;
  }
  Describer& uses(Uses u) {
    t_.fields.back().uses = u;
    return *this;
  }
  TypeInfo& t_;
};

// All game component types, by name.
class ComponentRegistry {
 public:
  // C must have `static void describe(Describer<C>&)` and a default constructor.
  template <class C>
  void add(const char* name) {
    auto t = std::make_unique<TypeInfo>();
    t->name = name;
    Describer<C> d(*t);
    C::describe(d);
    t->create = [] { return std::unique_ptr<Component>(new C()); };
    types_[name] = std::move(t);
  }
  const TypeInfo* find(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
  }

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>> types_;
};

}  // namespace eng
