/*
 * Publishes the press and release handlers of five control images by name, together with the
 * images they scale; the scaling itself is inline in the header.
 */
#include "OnclickAnimBut.h"

#include "Common/Registry.h"

namespace game {

void OnclickAnimBut::describe(eng::Describer<OnclickAnimBut>& d) {
  using C = OnclickAnimBut;
  // Each control needs both of its handlers bound: the release handler is what brings the scale
  // back to 1 after a press.
  d.ref("LeftArrowImg", &C::LeftArrowImg)
      .ref("RightArrowImg", &C::RightArrowImg)
      .ref("BackArrowImg", &C::BackArrowImg)
      .ref("LeftHomeButton", &C::LeftHomeButton)
      .ref("RightHintButton", &C::RightHintButton)
      .handler("OnClickLeftBig", &C::OnClickLeftBig)
      .handler("OnClickLeftBig_Out", &C::OnClickLeftBig_Out)
      .handler("OnClickRightBig", &C::OnClickRightBig)
      .handler("OnClickRightBig_Out", &C::OnClickRightBig_Out)
      .handler("OnClickBackBig", &C::OnClickBackBig)
      .handler("OnClickBackBig_Out", &C::OnClickBackBig_Out)
      .handler("OnClickHomeBig", &C::OnClickHomeBig)
      .handler("OnClickHomeBig_Out", &C::OnClickHomeBig_Out)
      .handler("OnClickHintBig", &C::OnClickHintBig)
      .handler("OnClickHintBig_Out", &C::OnClickHintBig_Out);
}

VORNICK_COMPONENT(OnclickAnimBut);

}  // namespace game
