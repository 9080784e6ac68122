#pragma once
// Enlarges five control images while they are held down: each press handler
// sets its image's scale to (1.2, 1.2, 0) at once, each release handler back
// to (1, 1, 0).

#include "Common/GameComponent.h"

namespace game {

class OnclickAnimBut : public GameComponent {
 public:
  static void describe(eng::Describer<OnclickAnimBut>& d);

  Object* LeftArrowImg = nullptr;
  Object* RightArrowImg = nullptr;
  Object* BackArrowImg = nullptr;
  Object* LeftHomeButton = nullptr;
  Object* RightHintButton = nullptr;

  void OnClickLeftBig() { big(LeftArrowImg); }
  void OnClickLeftBig_Out() { normal(LeftArrowImg); }
  void OnClickRightBig() { big(RightArrowImg); }
  void OnClickRightBig_Out() { normal(RightArrowImg); }
  void OnClickBackBig() { big(BackArrowImg); }
  void OnClickBackBig_Out() { normal(BackArrowImg); }
  void OnClickHomeBig() { big(LeftHomeButton); }
  void OnClickHomeBig_Out() { normal(LeftHomeButton); }
  void OnClickHintBig() { big(RightHintButton); }
  void OnClickHintBig_Out() { normal(RightHintButton); }

 private:
  static void big(Object* o) { o->scale = {1.2f, 1.2f, 0}; }
  static void normal(Object* o) { o->scale = {1, 1, 0}; }
};

}  // namespace game
