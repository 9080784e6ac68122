#pragma once
// The iron door behind the poster: four number dials, each advanced by a
// tap. The code 8-1-4-7 saves the solve and opens the door in three frames
// over five seconds, revealing the keyhole. There is no solved flag: the
// dials keep turning, and matching again opens the door again.

#include <cstdint>

#include "Common/GameComponent.h"

namespace game {

class KeyHole : public GameComponent {
 public:
  static void describe(eng::Describer<KeyHole>& d);

  Object* Room1_Panel_1_HoleIro_open1 = nullptr;
  Object* Room1_Panel_1_HoleIro_open2 = nullptr;
  Object* Room1_Panel_1_HoleIro_open3 = nullptr;
  Object* Room1_Panel_1_HoleIro_open4 = nullptr;
  Object* Room1_Panel_1_HoleKey = nullptr;
  Object* Button_Home = nullptr;
  Object* Button_Hint = nullptr;
  Object* BackArrow = nullptr;
  Label* targetText0 = nullptr;
  Label* targetText1 = nullptr;
  Label* targetText2 = nullptr;
  Label* targetText3 = nullptr;
  Object* textMassageBox = nullptr;
  Label* textMassage = nullptr;
  int32_t currentText0 = 0;
  int32_t currentText1 = 0;
  int32_t currentText2 = 0;
  int32_t currentText3 = 0;

  void start() override;

  // Bound to the dials with position 0 (leftmost) to 3 (rightmost).
  void OnclickText(int position);
  void OnInitialKeyHole();
  // Shows the opened door when the store records the solve.
  void OnLoadKeyHoleEvent();

 private:
  void ChangeHoleText(int position);
  bool IsClear() const;
  void Cleared();
  void DelayMethod_sub();
  void DelayMethod();
  void DelayMethod2();
  void setLabelsEnabled(bool enabled);

  // Click, solve, the door moving.
  SoundSource* sound01 = nullptr;
  SoundSource* sound02 = nullptr;
  SoundSource* sound03 = nullptr;
  int32_t clearText0 = 8;
  int32_t clearText1 = 1;
  int32_t clearText2 = 4;
  int32_t clearText3 = 7;
};

}  // namespace game
