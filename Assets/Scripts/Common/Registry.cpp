/*
 * Collects one registration function per component during static initialisation and replays them
 * when registerGame is called.
 */
#include "Common/Registry.h"

#include <vector>

namespace game {

namespace {
// The list is built on first use, because a Registrar in another source file may be constructed
// before this file's own statics.
std::vector<RegisterFn>& registrations() {
  static std::vector<RegisterFn> all;
  return all;
}
}  // namespace

Registrar::Registrar(RegisterFn fn) { registrations().push_back(fn); }

void registerGame(eng::ComponentRegistry& registry) {
  for (RegisterFn fn : registrations()) fn(registry);
}

}  // namespace game
