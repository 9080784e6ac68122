/*
 * Turns three dials by taps, compares their angles with the clear_ values and, on a match, saves
 * the solve and opens the box. OnclickCircle drives this: it changes one angle, asks IsClear, and
 * leaves the visible opening to DelayMethod. clear_flg shuts out taps from the solve until
 * OnInitialCircleBox zeroes it together with the angles. start has to run before the first tap,
 * because play uses the sound fields without a null check.
 */
#include "CircleBox.h"

#include <string>

#include "Common/Registry.h"
#include "Common/SaveKeys.h"

namespace game {

namespace {
const eng::Color kLampRed{1, 0, 0, 1};
const eng::Color kLampGreen{0, 1, 0, 1};
}  // namespace

void CircleBox::describe(eng::Describer<CircleBox>& d) {
  using C = CircleBox;
  d.ownSounds(3);
  d.ref("Room2_Panel0_box_circle_left", &C::Room2_Panel0_box_circle_left)
      .ref("Room2_Panel0_box_circle_center", &C::Room2_Panel0_box_circle_center)
      .ref("Room2_Panel0_box_circle_right", &C::Room2_Panel0_box_circle_right)
      .ref("Room2_Panel0_box_ramp", &C::Room2_Panel0_box_ramp)
      .needsImage()
      .ref("Room2_Panel0_box_large", &C::Room2_Panel0_box_large)
      .ref("Room2_Panel0_box_large_open", &C::Room2_Panel0_box_large_open)
      .ref("BackAllow_clear", &C::BackAllow_clear)
      .ref("HomeButton_clear", &C::HomeButton_clear)
      .ref("HintButton_clear", &C::HintButton_clear)
      .sound("sound01", &C::sound01)
      .sound("sound02", &C::sound02)
      .sound("sound03", &C::sound03)
      .state("x0", &C::x0)
      .state("x1", &C::x1)
      .state("x2", &C::x2)
      .state("clear_x0", &C::clear_x0)
      .state("clear_x1", &C::clear_x1)
      .state("clear_x2", &C::clear_x2)
      .state("clear_flg", &C::clear_flg);
  d.handler("OnclickCircle", &C::OnclickCircle)
      .handler("OnInitialCircleBox", &C::OnInitialCircleBox)
      .method("DelayMethod", &C::DelayMethod);
}

void CircleBox::start() {
  // The order of the sources on the object decides their roles: the first becomes the click, the
  // second the solve, the third the opening.
  takeSoundSources({&sound01, &sound02, &sound03});
  setTint(Room2_Panel0_box_ramp, kLampRed);
}

void CircleBox::OnclickCircle(int position) {
  // Without this, a tap after the solve would turn a dial and a second match would save and
  // schedule the opening again.
  if (clear_flg != 0) {
    log("なにもしない");
    return;
  }
  play(sound01);
  // Must stay in the same order as angles below, since position indexes both.
  Object* const dials[3] = {Room2_Panel0_box_circle_left, Room2_Panel0_box_circle_center,
                            Room2_Panel0_box_circle_right};
  int32_t* const angles[3] = {&x0, &x1, &x2};
  if (position >= 0 && position <= 2) {
    int32_t& angle = *angles[position];
    // From 0, seven taps bring the left dial to -315, three the centre to -135 and five the right
    // to -225. An eighth tap on one dial gives -360, which is logged as such and then stored as 0.
    angle -= 45;
    dials[position]->rotation = {0, 0, static_cast<float>(angle)};
    log("x0=" + std::to_string(x0) + " x1=" + std::to_string(x1) + " x2=" + std::to_string(x2));
    // A full turn is stored as 0; the dial keeps its -360 rotation, which
    // looks the same.
    if (angle == -360) angle = 0;
  }
  if (IsClear()) {
    hide(BackAllow_clear);
    hide(HomeButton_clear);
    hide(HintButton_clear);
    clear_flg = 1;
    writeKey(keys::kEventCircleBox, keys::kDone);
    // Written out before the delay begins, so the saved solve does not depend on DelayMethod being
    // reached.
    flush();
    log("サークルボックスを開けた状態をセーブしました");
    log("クリア！！！");
    setTint(Room2_Panel0_box_ramp, kLampGreen);
    play(sound02);
    invoke(&CircleBox::DelayMethod, 1.5);
  }
}

// Exact comparison is enough: angles move in steps of 45 and wrap at -360, so each dial position
// has just one stored value.
bool CircleBox::IsClear() const { return x0 == clear_x0 && x1 == clear_x1 && x2 == clear_x2; }

void CircleBox::DelayMethod() {
  play(sound03);
  show(Room2_Panel0_box_large_open);
  show(BackAllow_clear);
  show(HomeButton_clear);
  show(HintButton_clear);
}

// Puts angles, pictures and clear_flg back to an unsolved lock; the saved key is not touched here.
void CircleBox::OnInitialCircleBox() {
  x0 = x1 = x2 = 0;
  clear_flg = 0;
  for (Object* o : {Room2_Panel0_box_circle_left, Room2_Panel0_box_circle_center, Room2_Panel0_box_circle_right})
    o->rotation = {0, 0, 0};
  hide(Room2_Panel0_box_large_open);
  setTint(Room2_Panel0_box_ramp, kLampRed);
  log("サークルボックスをイニシャライズします");
}

VORNICK_COMPONENT(CircleBox);

}  // namespace game
