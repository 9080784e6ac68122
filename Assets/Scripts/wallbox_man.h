#pragma once
// The wall box of room 2: a 3x3 grid of red and white cells. A tap repaints a
// whole row with the pattern of a counter shared by all rows, and moves the
// counter on. When each row's last tap painted its own pattern, the grid
// gives way to a drawer that opens.

#include <cstdint>

#include "Common/GameComponent.h"

namespace game {

class wallbox_man : public GameComponent {
 public:
  static void describe(eng::Describer<wallbox_man>& d);

  // targetPuzzleBox<row>_<cell>.
  Object* targetPuzzleBox0_0 = nullptr;
  Object* targetPuzzleBox0_1 = nullptr;
  Object* targetPuzzleBox0_2 = nullptr;
  Object* targetPuzzleBox1_0 = nullptr;
  Object* targetPuzzleBox1_1 = nullptr;
  Object* targetPuzzleBox1_2 = nullptr;
  Object* targetPuzzleBox2_0 = nullptr;
  Object* targetPuzzleBox2_1 = nullptr;
  Object* targetPuzzleBox2_2 = nullptr;
  Object* hikiClose = nullptr;
  Object* hikiOpen = nullptr;
  Object* hikiOpen2 = nullptr;
  Object* Button_Home = nullptr;
  Object* Button_Hint = nullptr;
  Object* BackArrow = nullptr;

  void start() override;

  // Bound to the grid with the row, 0 to 2.
  void ChangeColPuzzle(int position);
  void OnInitialize_wallbox();

 private:
  bool IsClear();
  void Cleared();
  void DelayMethod();
  void DelayMethod_sub();
  void DelayMethod_sub2();
  Object* cell(int row, int column) const;

  // Click, solve, drawer opening.
  SoundSource* sound01 = nullptr;
  SoundSource* sound02 = nullptr;
  SoundSource* sound03 = nullptr;
  int32_t col_num = 1;
  int32_t currentText0 = 0;
  int32_t currentText1 = 0;
  int32_t currentText2 = 0;
  int32_t clearText0 = 1;
  int32_t clearText1 = 1;
  int32_t clearText2 = 1;
  int32_t clear_flug = 0;
};

}  // namespace game
