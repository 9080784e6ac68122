#pragma once
// Each game component registers itself with VORNICK_COMPONENT(Type) in its
// .cpp file; registerGame() hands them all to the engine's registry.

#include "scene/Component.h"

namespace game {

using RegisterFn = void (*)(eng::ComponentRegistry&);

struct Registrar {
  explicit Registrar(RegisterFn fn);
};

void registerGame(eng::ComponentRegistry& registry);

}  // namespace game

#define VORNICK_COMPONENT(Type) \
  static const ::game::Registrar registrar_##Type([](::eng::ComponentRegistry& r) { r.add<Type>(#Type); })
