#pragma once
// The desk's left drawer: three digit wheels, each advanced by a tap. The
// code 5-3-2 saves the solve at once and opens the drawer two seconds later.

#include <cstdint>

#include "Common/GameComponent.h"

namespace game {

class DeskLeftKey : public GameComponent {
 public:
  static void describe(eng::Describer<DeskLeftKey>& d);

  Label* Room1_Panel_1_DeskLeft_TextLeft = nullptr;
  Label* Room1_Panel_1_DeskLeft_TextCenter = nullptr;
  Label* Room1_Panel_1_DeskLeft_TextRight = nullptr;
  Object* Room1_Panel_1_DeskLeft_Open = nullptr;
  // Kept for the scene; the lock never reads them.
  Object* backAllow = nullptr;
  Object* Keybulb = nullptr;
  int32_t currentText0 = 0;
  int32_t currentText1 = 0;
  int32_t currentText2 = 0;

  void start() override;

  // Bound to the wheels with position 0 (left), 1 (centre), 2 (right).
  void OnclickText(int position);
  void OnInitializeDeskLeft();

 private:
  void ChangeText(int position);
  bool IsClear() const;
  void Cleared();
  void DelayMethod();

  // Click, solve, drawer opening.
  SoundSource* sound01 = nullptr;
  SoundSource* sound02 = nullptr;
  SoundSource* sound03 = nullptr;
  int32_t clearText0 = 5;
  int32_t clearText1 = 3;
  int32_t clearText2 = 2;
  int32_t cleared_flg = 0;
};

}  // namespace game
