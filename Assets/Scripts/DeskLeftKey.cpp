/*
 * Runs a three-digit lock: OnclickText advances one digit through ChangeText, compares all three
 * through IsClear and, on a match, saves the solve and lets DelayMethod open the drawer later.
 * cleared_flg ties the steps together: it blocks further taps and tells DelayMethod whether the
 * solve still stands when the delay ends. OnInitializeDeskLeft zeroes it with the digits.
 */
#include "DeskLeftKey.h"

#include <string>

#include "Common/Registry.h"
#include "Common/SaveKeys.h"

namespace game {

void DeskLeftKey::describe(eng::Describer<DeskLeftKey>& d) {
  using C = DeskLeftKey;
  d.ownSounds(3);
  d.sound("sound01", &C::sound01)
      .sound("sound02", &C::sound02)
      .sound("sound03", &C::sound03)
      .label("Room1_Panel_1_DeskLeft_TextLeft", &C::Room1_Panel_1_DeskLeft_TextLeft)
      .label("Room1_Panel_1_DeskLeft_TextCenter", &C::Room1_Panel_1_DeskLeft_TextCenter)
      .label("Room1_Panel_1_DeskLeft_TextRight", &C::Room1_Panel_1_DeskLeft_TextRight)
      .ref("Room1_Panel_1_DeskLeft_Open", &C::Room1_Panel_1_DeskLeft_Open)
      .ref("backAllow", &C::backAllow)
      .ref("Keybulb", &C::Keybulb)
      .setting("currentText0", &C::currentText0)
      .setting("currentText1", &C::currentText1)
      .setting("currentText2", &C::currentText2)
      .state("clearText0", &C::clearText0)
      .state("clearText1", &C::clearText1)
      .state("clearText2", &C::clearText2)
      .state("cleared_flg", &C::cleared_flg);
  d.handler("OnclickText", &C::OnclickText)
      .handler("OnInitializeDeskLeft", &C::OnInitializeDeskLeft)
      .method("DelayMethod", &C::DelayMethod);
}

void DeskLeftKey::start() { takeSoundSources({&sound01, &sound02, &sound03}); }

void DeskLeftKey::OnclickText(int position) {
  // Keeps the digits at the solved code and prevents a second save and a second delayed call.
  if (cleared_flg != 0) {
    log("既にクリアしている");
    return;
  }
  ChangeText(position);
  play(sound01);
  log("ポジション：" + std::to_string(position) + "、数字：" + std::to_string(currentText0) +
      std::to_string(currentText1) + std::to_string(currentText2));
  if (IsClear()) {
    // Cleared only schedules DelayMethod, which tests cleared_flg when it comes. The flag is set
    // right after in this same call, long before the two seconds are over.
    Cleared();
    cleared_flg = 1;
    writeKey(keys::kEventDeskLeftKey, keys::kDone);
    flush();
    log("机の左の引き出しのクリア状態をセーブしました");
  }
}

void DeskLeftKey::ChangeText(int position) {
  // Position picks a digit and its label together, and the digit then moves up by one modulo 10,
  // so 9 is followed by 0. From 0-0-0, five taps on the left, three on the centre and two on the
  // right give 5-3-2, in whatever order.
  int32_t* digit = nullptr;
  Label* label = nullptr;
  switch (position) {
    case 0:
      digit = &currentText0;
      label = Room1_Panel_1_DeskLeft_TextLeft;
      break;
    case 1:
      digit = &currentText1;
      label = Room1_Panel_1_DeskLeft_TextCenter;
      break;
    case 2:
      digit = &currentText2;
      label = Room1_Panel_1_DeskLeft_TextRight;
      break;
    // An unknown position changes nothing, and returning here keeps the null pointers from being
    // used below.
    default:
      return;
  }
  *digit = (*digit + 1) % 10;
  label->text = std::to_string(*digit);
}

bool DeskLeftKey::IsClear() const {
  return currentText0 == clearText0 && currentText1 == clearText1 && currentText2 == clearText2;
}

void DeskLeftKey::Cleared() {
  log("引き出しが開いた！");
  play(sound02);
  invoke(&DeskLeftKey::DelayMethod, 2.0);
}

void DeskLeftKey::DelayMethod() {
  log("Delay call");
  // A start-over inside the two seconds has closed the drawer for the new
  // game; the call still comes but must not open it again.
  if (cleared_flg == 0) return;
  sound03->setTime(0.5);
  play(sound03);
  show(Room1_Panel_1_DeskLeft_Open);
}

// Digits and labels are reset side by side, since ChangeText rewrites only the label it was asked
// to change. Clearing cleared_flg also cancels the effect of an opening still on its way.
void DeskLeftKey::OnInitializeDeskLeft() {
  currentText0 = 0;
  currentText1 = 0;
  currentText2 = 0;
  cleared_flg = 0;
  hide(Room1_Panel_1_DeskLeft_Open);
  for (Label* l :
       {Room1_Panel_1_DeskLeft_TextLeft, Room1_Panel_1_DeskLeft_TextCenter, Room1_Panel_1_DeskLeft_TextRight})
    l->text = "0";
}

VORNICK_COMPONENT(DeskLeftKey);

}  // namespace game
