/*
 * Runs a puzzle in which a tap on a row paints its three cells with the pattern picked by one
 * shared counter. ChangeColPuzzle paints through cell, moves the counter on, records whether that
 * row is now right and lets IsClear compare the three flags with their wanted values. A match
 * saves the solved state and starts Cleared, whose delayed calls chain from one method to the next
 * until the open drawer and the controls are shown. OnInitialize_wallbox puts the counter, flags
 * and pictures back to the start.
 */
#include "wallbox_man.h"

#include <string>

#include "Common/Registry.h"
#include "Common/SaveKeys.h"

namespace game {

namespace {
const eng::Color kRed{1, 0, 0, 1};
const eng::Color kWhite{1, 1, 1, 1};
// Pattern of cells 0, 1, 2 by the counter before the tap, 1 to 7 (true: red).
const bool kPatterns[7][3] = {
    {true, false, false}, {true, true, false},  {true, false, true},   {true, true, true},
    {false, true, true},  {false, false, true}, {false, false, false},
};
// Counter value at which a tap makes row 0, 1, 2 right: W R R, R R W, W W R.
const int kTargets[3] = {5, 2, 6};
}  // namespace

void wallbox_man::describe(eng::Describer<wallbox_man>& d) {
  using C = wallbox_man;
  // The count matches the three sound fields whose addresses start passes on.
  d.ownSounds(3);
  d.ref("targetPuzzleBox0_0", &C::targetPuzzleBox0_0)
      .needsImage()
      .ref("targetPuzzleBox0_1", &C::targetPuzzleBox0_1)
      .needsImage()
      .ref("targetPuzzleBox0_2", &C::targetPuzzleBox0_2)
      .needsImage()
      .ref("targetPuzzleBox1_0", &C::targetPuzzleBox1_0)
      .needsImage()
      .ref("targetPuzzleBox1_1", &C::targetPuzzleBox1_1)
      .needsImage()
      .ref("targetPuzzleBox1_2", &C::targetPuzzleBox1_2)
      .needsImage()
      .ref("targetPuzzleBox2_0", &C::targetPuzzleBox2_0)
      .needsImage()
      .ref("targetPuzzleBox2_1", &C::targetPuzzleBox2_1)
      .needsImage()
      .ref("targetPuzzleBox2_2", &C::targetPuzzleBox2_2)
      .needsImage()
      .ref("hikiClose", &C::hikiClose)
      .ref("hikiOpen", &C::hikiOpen)
      .ref("hikiOpen2", &C::hikiOpen2)
      .ref("Button_Home", &C::Button_Home)
      .ref("Button_Hint", &C::Button_Hint)
      .ref("BackArrow", &C::BackArrow)
      .sound("sound01", &C::sound01)
      .sound("sound02", &C::sound02)
      .sound("sound03", &C::sound03)
      .state("col_num", &C::col_num)
      .state("currentText0", &C::currentText0)
      .state("currentText1", &C::currentText1)
      .state("currentText2", &C::currentText2)
      .state("clearText0", &C::clearText0)
      .state("clearText1", &C::clearText1)
      .state("clearText2", &C::clearText2)
      .state("clear_flug", &C::clear_flug);
  d.handler("ChangeColPuzzle", &C::ChangeColPuzzle)
      .handler("OnInitialize_wallbox", &C::OnInitialize_wallbox)
      .method("DelayMethod", &C::DelayMethod)
      .method("DelayMethod_sub", &C::DelayMethod_sub)
      .method("DelayMethod_sub2", &C::DelayMethod_sub2);
}

void wallbox_man::start() { takeSoundSources({&sound01, &sound02, &sound03}); }

// Both indexes must be 0 to 2, as nothing is checked here; ChangeColPuzzle tests its row before
// calling.
Object* wallbox_man::cell(int row, int column) const {
  Object* const cells[3][3] = {{targetPuzzleBox0_0, targetPuzzleBox0_1, targetPuzzleBox0_2},
                               {targetPuzzleBox1_0, targetPuzzleBox1_1, targetPuzzleBox1_2},
                               {targetPuzzleBox2_0, targetPuzzleBox2_1, targetPuzzleBox2_2}};
  return cells[row][column];
}

void wallbox_man::ChangeColPuzzle(int position) {
  // Set as soon as the puzzle is solved, so taps during the opening neither repaint the grid nor
  // start it twice.
  if (clear_flug == 1) {
    log("既にクリアしている");
    return;
  }
  play(sound01);
  // A row out of range still clicks, but the counter and flags stay as they were.
  if (position < 0 || position > 2) return;
  const int c = col_num;
  for (int i = 0; i < 3; ++i) setTint(cell(position, i), kPatterns[c - 1][i] ? kRed : kWhite);
  // Keeps the counter in 1 to 7, which the c - 1 index above relies on.
  col_num = c == 7 ? 1 : c + 1;
  // The flag is judged afresh on each tap, by the counter before it moved. Row 0 tapped at 5 gets
  // 1; tapped again at 6 it is repainted and drops to 0. From a fresh start the quickest solution
  // takes six taps, with row 1 on the second, row 0 on the fifth and row 2 on the sixth.
  int32_t* const flags[3] = {&currentText0, &currentText1, &currentText2};
  *flags[position] = c == kTargets[position] ? 1 : 0;
  log("ポジション：" + std::to_string(position) + "、フラグ：" + std::to_string(currentText0) +
      std::to_string(currentText1) + std::to_string(currentText2));
  IsClear();
}

bool wallbox_man::IsClear() {
  const bool clear = currentText0 == clearText0 && currentText1 == clearText1 && currentText2 == clearText2;
  if (clear) {
    // Cleared only schedules the later steps, so the flag and the save are done well before the
    // drawer appears.
    Cleared();
    clear_flug = 1;
    writeKey(keys::kEventWallBox, keys::kDone);
    flush();
    log("ウォールボックスを開けた状態をセーブしました");
  }
  return clear;
}

// The opening: the grid goes at 2 s and the closed drawer shows, it opens at
// 3 s, the last picture and the play controls come at 3.5 s.
void wallbox_man::Cleared() {
  log("パズルが解けた!!!");
  play(sound02);
  hide(Button_Home);
  hide(Button_Hint);
  hide(BackArrow);
  // Each delay counts from the step that sets it: 2.0, then 1.0, then 0.5 make 3.5 s.
  invoke(&wallbox_man::DelayMethod, 2.0);
}

void wallbox_man::DelayMethod() {
  log("Delay call");
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 3; ++i) hide(cell(r, i));
  show(hikiClose);
  invoke(&wallbox_man::DelayMethod_sub, 1.0);
}

void wallbox_man::DelayMethod_sub() {
  log("引き出しが開いた！");
  play(sound03);
  show(hikiOpen);
  invoke(&wallbox_man::DelayMethod_sub2, 0.5);
}

void wallbox_man::DelayMethod_sub2() {
  log("Delay call");
  show(hikiOpen2);
  show(Button_Home);
  show(Button_Hint);
  show(BackArrow);
}

void wallbox_man::OnInitialize_wallbox() {
  clear_flug = 0;
  col_num = 1;
  currentText0 = currentText1 = currentText2 = 0;
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 3; ++i) {
      show(cell(r, i));
      setTint(cell(r, i), kWhite);
    }
  // The opening shows these one after another without hiding the earlier ones, so all three must
  // go.
  hide(hikiClose);
  hide(hikiOpen);
  hide(hikiOpen2);
}

VORNICK_COMPONENT(wallbox_man);

}  // namespace game
