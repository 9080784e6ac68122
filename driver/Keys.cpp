/*
 * Turns keys into ordinary engine taps at an object's screen centre, gated by the engine's own
 * reachability test.
 */
#include "Keys.h"

namespace vk {

bool reachable(eng::Engine& e, const std::string& name) { return e.reachable(name) != nullptr; }

bool tapVisible(eng::Engine& e, const std::string& name) {
  eng::Object* o = e.reachable(name);
  if (!o) return false;
  e.tap(e.screenCentre(*o));
  return true;
}

EscapeResult escape(eng::Engine& e, const KeyTargets& keys, bool mayQuit, std::string* tapped) {
  auto tap = [&](const std::string& name) {
    if (!tapVisible(e, name)) return false;
    if (tapped) *tapped = name;
    return true;
  };
  // List order is priority: one Escape taps at most one target, and the back arrow comes after all
  // of these.
  for (const std::string& name : keys.close)
    if (tap(name)) return EscapeResult::Tapped;
  if (tap(keys.back)) return EscapeResult::Tapped;
  return mayQuit && reachable(e, keys.title) ? EscapeResult::Quit : EscapeResult::Nothing;
}

}  // namespace vk
