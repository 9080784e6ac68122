#pragma once
// The desk's right drawer: four circles painted by taps. One colour counter
// is shared by all circles: every tap paints the tapped circle with the
// counter's colour and moves the counter on. The drawer opens when each
// circle's last tap gave it its own colour.

#include <cstdint>

#include "Common/GameComponent.h"

namespace game {

class DeskRightKey : public GameComponent {
 public:
  static void describe(eng::Describer<DeskRightKey>& d);

  Object* Room1_Panel_1_DeskRight_circle1 = nullptr;
  Object* Room1_Panel_1_DeskRight_circle2 = nullptr;
  Object* Room1_Panel_1_DeskRight_circle3 = nullptr;
  Object* Room1_Panel_1_DeskRight_circle4 = nullptr;
  // Kept for the scene; the lock never reads them.
  Object* targetButton0 = nullptr;
  Object* targetButton1 = nullptr;
  Object* targetButton2 = nullptr;
  Object* targetButton3 = nullptr;
  Object* Room1_Panel_1_DeskRight_Open = nullptr;
  Object* backAllow = nullptr;
  Object* KeyItem_spana = nullptr;
  // Click and solve; replaced by the object's own sources at start.
  SoundSource* sound01 = nullptr;
  SoundSource* sound02 = nullptr;

  void start() override;

  // Bound to the circles with position 0 to 3 (circle 1 to circle 4).
  void ChangeCol(int position);
  void OnInitializeDeskRight();

 private:
  bool IsClear();
  void Cleared();
  void DelayMethod();

  // The drawer opening.
  SoundSource* sound03 = nullptr;
  int32_t col_num = 1;
  int32_t currentText0 = 0;
  int32_t currentText1 = 0;
  int32_t currentText2 = 0;
  int32_t currentText3 = 0;
  int32_t clearText0 = 1;
  int32_t clearText1 = 1;
  int32_t clearText2 = 1;
  int32_t clearText3 = 1;
  int32_t clear_flug = 0;
};

}  // namespace game
