#pragma once
// Fades its own object's image in after a delay: `fadeStart` seconds of
// waiting, then `fadeSpeed` alpha a second until the alpha reaches 1.

#include "Common/GameComponent.h"

namespace game {

class FadeScript : public GameComponent {
 public:
  static void describe(eng::Describer<FadeScript>& d);

  float fadeStart = 1;
  bool fadeIn = true;
  float fadeSpeed = 1;

  void start() override;
  void update(double dt) override;
  bool wantsUpdates() const override;

 private:
  Object* me = nullptr;
};

}  // namespace game
