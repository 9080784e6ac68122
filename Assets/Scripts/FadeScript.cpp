#include "FadeScript.h"

#include "Common/Registry.h"

namespace game {

void FadeScript::describe(eng::Describer<FadeScript>& d) {
  d.ref("me", &FadeScript::me, eng::Need::Internal)
      .setting("fadeStart", &FadeScript::fadeStart)
      .setting("fadeIn", &FadeScript::fadeIn)
      .setting("fadeSpeed", &FadeScript::fadeSpeed);
}

void FadeScript::start() { me = &object(); }

void FadeScript::update(double dt) {
  // The frame in which the delay runs out changes nothing yet.
  if (fadeStart > 0) {
    fadeStart -= static_cast<float>(dt);
    return;
  }
  if (!fadeIn || !me->image) return;
  eng::Color c = tintOf(me);
  // No clamp: the last step may leave alpha slightly above 1, then it stops.
  if (c.a < 1) {
    c.a += static_cast<float>(dt) * fadeSpeed;
    setTint(me, c);
  }
}

bool FadeScript::wantsUpdates() const { return fadeStart > 0 || (fadeIn && me && me->image && me->image->tint.a < 1); }

VORNICK_COMPONENT(FadeScript);

}  // namespace game
