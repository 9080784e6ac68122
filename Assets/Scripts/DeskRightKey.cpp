/*
 * Paints circles from a running colour counter and opens a drawer once all four were last tapped
 * at the right count. ChangeCol paints, moves col_num on and records in a currentText flag whether
 * that circle is now right; IsClear then compares the flags and itself triggers the solve through
 * Cleared. clear_flug blocks taps after that and tells DelayMethod whether the solve still stands.
 */
#include "DeskRightKey.h"

#include <string>

#include "Common/Registry.h"
#include "Common/SaveKeys.h"

namespace game {

namespace {
// Colour of a tap by the counter before it, 1 to 7.
const eng::Color kColours[7] = {
    {1, 235.0f / 255.0f, 4.0f / 255.0f, 1},  // yellow
    {0, 0, 1, 1},                            // blue
    {0, 1, 1, 1},                            // cyan
    {0, 1, 0, 1},                            // green
    {1, 0, 1, 1},                            // magenta
    {1, 0, 0, 1},                            // red
    {0, 0, 0, 1},                            // black
};
// Counter value at which a tap makes circle 1 to 4 right: blue, red, magenta, cyan.
const int kTargets[4] = {2, 6, 5, 3};
}  // namespace

void DeskRightKey::describe(eng::Describer<DeskRightKey>& d) {
  using C = DeskRightKey;
  d.ownSounds(3);
  d.ref("Room1_Panel_1_DeskRight_circle1", &C::Room1_Panel_1_DeskRight_circle1)
      .needsImage()
      .ref("Room1_Panel_1_DeskRight_circle2", &C::Room1_Panel_1_DeskRight_circle2)
      .needsImage()
      .ref("Room1_Panel_1_DeskRight_circle3", &C::Room1_Panel_1_DeskRight_circle3)
      .needsImage()
      .ref("Room1_Panel_1_DeskRight_circle4", &C::Room1_Panel_1_DeskRight_circle4)
      .needsImage()
      .ref("targetButton0", &C::targetButton0)
      .ref("targetButton1", &C::targetButton1)
      .ref("targetButton2", &C::targetButton2)
      .ref("targetButton3", &C::targetButton3)
      .ref("Room1_Panel_1_DeskRight_Open", &C::Room1_Panel_1_DeskRight_Open)
      .ref("backAllow", &C::backAllow)
      .ref("KeyItem_spana", &C::KeyItem_spana)
      .sound("sound01", &C::sound01, eng::Need::Optional)
      .sound("sound02", &C::sound02, eng::Need::Optional)
      .sound("sound03", &C::sound03)
      .state("col_num", &C::col_num)
      .state("currentText0", &C::currentText0)
      .state("currentText1", &C::currentText1)
      .state("currentText2", &C::currentText2)
      .state("currentText3", &C::currentText3)
      .state("clearText0", &C::clearText0)
      .state("clearText1", &C::clearText1)
      .state("clearText2", &C::clearText2)
      .state("clearText3", &C::clearText3)
      .state("clear_flug", &C::clear_flug);
  d.handler("ChangeCol", &C::ChangeCol)
      .handler("OnInitializeDeskRight", &C::OnInitializeDeskRight)
      .method("DelayMethod", &C::DelayMethod);
}

void DeskRightKey::start() { takeSoundSources({&sound01, &sound02, &sound03}); }

void DeskRightKey::ChangeCol(int position) {
  // After the solve a tap must neither repaint a circle nor move the counter, or the flags could
  // match again and repeat the save.
  if (clear_flug == 1) {
    log("既にクリアしている");
    return;
  }
  play(sound01);
  Object* const circles[4] = {Room1_Panel_1_DeskRight_circle1, Room1_Panel_1_DeskRight_circle2,
                              Room1_Panel_1_DeskRight_circle3, Room1_Panel_1_DeskRight_circle4};
  int32_t* const flags[4] = {&currentText0, &currentText1, &currentText2, &currentText3};
  // Keeps position within the three four-element tables used below; a stray position leaves the
  // counter where it was.
  if (position < 0 || position > 3) return;
  // The value before the tap decides both the colour and the match, so it is kept while col_num
  // moves on. It stays within 1 to 7, which makes c - 1 a valid index.
  const int c = col_num;
  setTint(circles[position], kColours[c - 1]);
  // Seven is followed by 1. Starting at 1, the shortest solve takes six taps: any circle, circle 1
  // at count 2, circle 4 at 3, circle 2 or 3 at 4, circle 3 at 5, circle 2 at 6. Tapping a right
  // circle again at another count sets its flag back to 0.
  col_num = c == 7 ? 1 : c + 1;
  *flags[position] = c == kTargets[position] ? 1 : 0;
  log("ポジション：" + std::to_string(position) + "、フラグ：" + std::to_string(currentText0) +
      std::to_string(currentText1) + std::to_string(currentText2) + std::to_string(currentText3));
  IsClear();
}

// More than a test: on a match it plays the sound, saves and schedules the opening. ChangeCol
// ignores the result, and a further call while the flags match would do all of it again.
bool DeskRightKey::IsClear() {
  const bool clear = currentText0 == clearText0 && currentText1 == clearText1 && currentText2 == clearText2 &&
                     currentText3 == clearText3;
  if (clear) {
    play(sound02);
    Cleared();
    // Set after Cleared has scheduled DelayMethod but in the same call, so the flag is in place
    // when the 1.8 s end.
    clear_flug = 1;
  }
  return clear;
}

void DeskRightKey::Cleared() {
  writeKey(keys::kEventDeskRightKey, keys::kDone);
  flush();
  log("机の右の引き出しのクリア状態をセーブしました");
  log("引き出しが開いた！");
  invoke(&DeskRightKey::DelayMethod, 1.8);
}

void DeskRightKey::DelayMethod() {
  log("Delay call");
  // A start-over inside the 1.8 s has closed the drawer for the new game; the
  // call still comes but must not open it again.
  if (clear_flug == 0) return;
  play(sound03);
  show(Room1_Panel_1_DeskRight_Open);
}

// The counter goes back to 1 along with the flags, so the colours begin at yellow again. White is
// none of the seven tap colours and marks a circle as not yet painted.
void DeskRightKey::OnInitializeDeskRight() {
  col_num = 1;
  clear_flug = 0;
  currentText0 = currentText1 = currentText2 = currentText3 = 0;
  for (Object* o : {Room1_Panel_1_DeskRight_circle1, Room1_Panel_1_DeskRight_circle2, Room1_Panel_1_DeskRight_circle3,
                    Room1_Panel_1_DeskRight_circle4})
    setTint(o, {1, 1, 1, 1});
  hide(Room1_Panel_1_DeskRight_Open);
}

VORNICK_COMPONENT(DeskRightKey);

}  // namespace game
