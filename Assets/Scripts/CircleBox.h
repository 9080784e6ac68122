#pragma once
// The box of room 2 with three dials and a lamp. A tap turns a dial 45
// degrees clockwise; at 315, 135 and 225 degrees (left, centre, right) the
// lamp turns green, the solve is saved and the box opens 1.5 s later. The
// play controls are away in between.

#include <cstdint>

#include "Common/GameComponent.h"

namespace game {

class CircleBox : public GameComponent {
 public:
  static void describe(eng::Describer<CircleBox>& d);

  Object* Room2_Panel0_box_circle_left = nullptr;
  Object* Room2_Panel0_box_circle_center = nullptr;
  Object* Room2_Panel0_box_circle_right = nullptr;
  Object* Room2_Panel0_box_ramp = nullptr;
  // Kept for the scene; the lock never reads it.
  Object* Room2_Panel0_box_large = nullptr;
  Object* Room2_Panel0_box_large_open = nullptr;
  Object* BackAllow_clear = nullptr;
  Object* HomeButton_clear = nullptr;
  Object* HintButton_clear = nullptr;

  void start() override;

  // Bound to the dials with position 0 (left), 1 (centre), 2 (right).
  void OnclickCircle(int position);
  void OnInitialCircleBox();

 private:
  bool IsClear() const;
  void DelayMethod();

  // Click, solve, box opening.
  SoundSource* sound01 = nullptr;
  SoundSource* sound02 = nullptr;
  SoundSource* sound03 = nullptr;
  // Angles in degrees about the axis facing the player: 0, -45, ..., -315
  // (negative is clockwise).
  int32_t x0 = 0;
  int32_t x1 = 0;
  int32_t x2 = 0;
  int32_t clear_x0 = -315;
  int32_t clear_x1 = -135;
  int32_t clear_x2 = -225;
  int32_t clear_flg = 0;
};

}  // namespace game
