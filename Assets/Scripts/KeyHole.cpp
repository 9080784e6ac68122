/*
 * Runs a four-dial lock: a tap advances one digit, and once the four digits equal the code the
 * solve is saved and a chain of timed pictures starts. Each link of the chain schedules the next
 * with invoke, and the last one trades the moving frames for the open door and gives back the
 * controls hidden at the first. The saved solve lets a loaded game go straight to the open door,
 * while the reset puts digits, labels and pictures back for a new game.
 */
#include "KeyHole.h"

#include <string>

#include "Common/Registry.h"
#include "Common/SaveKeys.h"

namespace game {

void KeyHole::describe(eng::Describer<KeyHole>& d) {
  using C = KeyHole;
  d.ownSounds(3);
  d.ref("Room1_Panel_1_HoleIro_open1", &C::Room1_Panel_1_HoleIro_open1)
      .ref("Room1_Panel_1_HoleIro_open2", &C::Room1_Panel_1_HoleIro_open2)
      .ref("Room1_Panel_1_HoleIro_open3", &C::Room1_Panel_1_HoleIro_open3)
      .ref("Room1_Panel_1_HoleIro_open4", &C::Room1_Panel_1_HoleIro_open4)
      .ref("Room1_Panel_1_HoleKey", &C::Room1_Panel_1_HoleKey)
      .ref("Button_Home", &C::Button_Home)
      .ref("Button_Hint", &C::Button_Hint)
      .ref("BackArrow", &C::BackArrow)
      .sound("sound01", &C::sound01)
      .sound("sound02", &C::sound02)
      .sound("sound03", &C::sound03)
      .label("targetText0", &C::targetText0)
      .label("targetText1", &C::targetText1)
      .label("targetText2", &C::targetText2)
      .label("targetText3", &C::targetText3)
      .ref("textMassageBox", &C::textMassageBox)
      .needsLabel()
      .label("textMassage", &C::textMassage)
      .setting("currentText0", &C::currentText0)
      .setting("currentText1", &C::currentText1)
      .setting("currentText2", &C::currentText2)
      .setting("currentText3", &C::currentText3)
      .state("clearText0", &C::clearText0)
      .state("clearText1", &C::clearText1)
      .state("clearText2", &C::clearText2)
      .state("clearText3", &C::clearText3);
  d.handler("OnclickText", &C::OnclickText)
      .handler("OnInitialKeyHole", &C::OnInitialKeyHole)
      .handler("OnLoadKeyHoleEvent", &C::OnLoadKeyHoleEvent)
      .method("DelayMethod_sub", &C::DelayMethod_sub)
      .method("DelayMethod", &C::DelayMethod)
      .method("DelayMethod2", &C::DelayMethod2);
}

void KeyHole::start() { takeSoundSources({&sound01, &sound02, &sound03}); }

void KeyHole::OnclickText(int position) {
  // The digit moves before the comparison, so the tap that completes the code is also the one that
  // solves it, for example position 3 tapped at 8-1-4-6.
  ChangeHoleText(position);
  play(sound01);
  log(std::to_string(position) + "KeyHoleClick!!! 8147==" + std::to_string(currentText0) +
      std::to_string(currentText1) + std::to_string(currentText2) + std::to_string(currentText3));
  if (IsClear()) {
    Cleared();
    writeKey(keys::kEventKeyHole, keys::kDone);
    flush();
    log("円形数字のクリア状態をセーブしました");
  }
}

void KeyHole::ChangeHoleText(int position) {
  int32_t* const digits[4] = {&currentText0, &currentText1, &currentText2, &currentText3};
  Label* const labels[4] = {targetText0, targetText1, targetText2, targetText3};
  // Any other position would index past both arrays. It changes no digit, though OnclickText still
  // plays the click and compares the code.
  if (position < 0 || position > 3) return;
  int32_t& digit = *digits[position];
  // The modulo keeps a digit within 0 to 9: 9 becomes (9 + 1) % 10 = 0. The reference writes into
  // the field that IsClear reads.
  digit = (digit + 1) % 10;
  labels[position]->text = std::to_string(digit);
}

bool KeyHole::IsClear() const {
  return currentText0 == clearText0 && currentText1 == clearText1 && currentText2 == clearText2 &&
         currentText3 == clearText3;
}

void KeyHole::setLabelsEnabled(bool enabled) {
  for (Label* l : {targetText0, targetText1, targetText2, targetText3}) l->enabled = enabled;
}

// The opening: frame 1 at once, frame 2 at 1.5 s, frame 3 at 3 s, the open
// door and the keyhole at 5 s. The play controls are away meanwhile.
void KeyHole::Cleared() {
  show(Room1_Panel_1_HoleIro_open1);
  play(sound02);
  invoke(&KeyHole::DelayMethod_sub, 1.5);
  // The labels stay disabled after the door has opened; OnInitialKeyHole is what enables them
  // again.
  setLabelsEnabled(false);
  hide(Button_Home);
  hide(Button_Hint);
  hide(BackArrow);
}

void KeyHole::DelayMethod_sub() {
  play(sound03);
  show(Room1_Panel_1_HoleIro_open2);
  invoke(&KeyHole::DelayMethod, 1.5);
}

void KeyHole::DelayMethod() {
  show(Room1_Panel_1_HoleIro_open3);
  invoke(&KeyHole::DelayMethod2, 2.0);
}

void KeyHole::DelayMethod2() {
  show(Button_Home);
  show(Button_Hint);
  show(BackArrow);
  // The moving frames were added one by one without hiding the earlier ones, so all three have to
  // go here.
  hide(Room1_Panel_1_HoleIro_open1);
  hide(Room1_Panel_1_HoleIro_open2);
  hide(Room1_Panel_1_HoleIro_open3);
  show(Room1_Panel_1_HoleIro_open4);
  show(Room1_Panel_1_HoleKey);
  setMessage(textMassageBox, textMassage, "鍵穴だ");
}

// Digits and label texts are reset together, because otherwise a text changes only when its own
// dial is tapped.
void KeyHole::OnInitialKeyHole() {
  setLabelsEnabled(true);
  currentText0 = currentText1 = currentText2 = currentText3 = 0;
  for (Label* l : {targetText0, targetText1, targetText2, targetText3}) l->text = "0";
  for (Object* o : {Room1_Panel_1_HoleIro_open1, Room1_Panel_1_HoleIro_open2, Room1_Panel_1_HoleIro_open3,
                    Room1_Panel_1_HoleIro_open4, Room1_Panel_1_HoleKey})
    hide(o);
}

// Reaches the same final pictures as DelayMethod2, without the timers, sounds or message. The
// digits themselves are not restored.
void KeyHole::OnLoadKeyHoleEvent() {
  if (readKey(keys::kEventKeyHole, 0) != 1) return;
  log("円形の数字をクリアした後の状態をロードします");
  setLabelsEnabled(false);
  hide(Room1_Panel_1_HoleIro_open1);
  hide(Room1_Panel_1_HoleIro_open2);
  hide(Room1_Panel_1_HoleIro_open3);
  show(Room1_Panel_1_HoleIro_open4);
  show(Room1_Panel_1_HoleKey);
}

VORNICK_COMPONENT(KeyHole);

}  // namespace game
