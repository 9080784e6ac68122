/*
 * Fills sound fields by index, fades an image in timed steps and queues the two-part scale tween
 * of a pulse.
 */
#include "Common/GameComponent.h"

namespace game {

void GameComponent::takeSoundSources(std::initializer_list<SoundSource**> fields) {
  size_t i = 0;
  for (SoundSource** f : fields) {
    *f = i < object().sounds.size() ? object().sounds[i].get() : nullptr;
    ++i;
  }
}

Routine GameComponent::fade(Object* o, float step, int steps, double seconds) {
  for (int i = 0; i < steps; ++i) {
    // Alpha is read afresh at each step, so a change made during the wait carries over into the
    // next one.
    setAlpha(o, tintOf(o).a + step);
    co_await wait(seconds);
  }
}

void GameComponent::pulse(Object* o, float peak) {
  using P = eng::TweenSpec::Property;
  engine().tweens().sequence({
      {o, P::Scale, {peak, peak, 0}, 0.1, eng::Ease::OutQuad},
      {o, P::Scale, {1, 1, 0}, 0.1, eng::Ease::OutQuad},
  });
}

}  // namespace game
