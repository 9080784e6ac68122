#pragma once
// The view controller on the view strip: the title screen and the start of a
// game, navigation through the room views and their close-ups, the passage
// between the rooms, the home dialog and the ending screen, and the restore
// and reset of its part of the world.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Common/GameComponent.h"

namespace game {

class ItemBox;
class item;
class CircleBox;
class KeyHole;
class DeskLeftKey;
class DeskRightKey;
class wallbox_man;

class PanelChanger : public GameComponent {
 public:
  static void describe(eng::Describer<PanelChanger>& d);

  // Scene references, in declaration order.
  Object* ButtonStart = nullptr;
  Object* ButtonContinue = nullptr;
  Object* Binette_start = nullptr;
  Object* TitleImage = nullptr;
  Object* TitleImageBlack = nullptr;
  Object* Button_Reset = nullptr;
  Object* ArrowRight = nullptr;
  Object* ArrowLeft = nullptr;
  Object* ArrowBack = nullptr;
  Object* ItemBox = nullptr;
  Object* Binette_play = nullptr;
  Object* Button_hint = nullptr;
  Object* Button_home = nullptr;
  Object* Home_back = nullptr;
  Object* Home_Frame = nullptr;
  Object* Home_YES = nullptr;
  Object* Home_NO = nullptr;
  Object* Home_text = nullptr;
  Object* BlackImage = nullptr;
  Object* WhiteImage = nullptr;
  Object* GameClearImg = nullptr;
  // The 26 close-up views, desk sub-views, poster, iron-door overlay and cover.
  Object* Room1_Panel_0_hint1_large = nullptr;
  Object* Room1_Panel_0_hint2_large = nullptr;
  Object* Room1_Panel_0_cage_large = nullptr;
  Object* Room1_Panel_1_Desk_large = nullptr;
  Object* Room1_Panel_1_Hole_large = nullptr;
  Object* Room1_Panel_1_Poster_small = nullptr;
  Object* Room1_Panel_1_Poster_large = nullptr;
  Object* Room1_Panel_1_HoleIron = nullptr;
  Object* Room1_Panel_1_DeskHint_large = nullptr;
  Object* Room1_Panel_1_DeskLeft_large = nullptr;
  Object* Room1_Panel_1_DeskCenter_large = nullptr;
  Object* Room1_Panel_1_DeskRight_large = nullptr;
  Object* Room1_Panel_1_In_Room2_black = nullptr;
  Object* Room1_Panel_2_Hint1_large = nullptr;
  Object* Room1_Panel_2_DoorPanel_large = nullptr;
  Object* Room1_Panel_2_BBox_large = nullptr;
  Object* Room1_Panel_2_BBox_large_open = nullptr;
  Object* Room1_Panel_3_Hint1_large = nullptr;
  Object* Room1_Panel_3_Hint2_large = nullptr;
  Object* Room1_Panel_3_Box_large = nullptr;
  Object* Room2_Panel0_box_large = nullptr;
  Object* Room2_Panel1_hint_large = nullptr;
  Object* Room2_Panel1_wallbox_large = nullptr;
  Object* Room2_Panel1_wallbox_large_open = nullptr;
  Object* Room2_Panel2_hint1_large = nullptr;
  Object* Room2_Panel3_Pipe_large = nullptr;
  Object* textMassageBox = nullptr;
  Label* textMassage = nullptr;
  // The eight field items.
  Object* Item_ObjectGreen = nullptr;
  Object* Item_key = nullptr;
  Object* Item_spana = nullptr;
  Object* Item_totte = nullptr;
  Object* Item_battery = nullptr;
  Object* Item_driver = nullptr;
  Object* Item_ObjRed = nullptr;
  Object* Item_ObjBlue = nullptr;
  // Solved-state pictures restored from the store.
  Object* Room1_Panel_1_HoleIron_large = nullptr;
  Object* Room1_Panel_1_DeskLeft_Open = nullptr;
  Object* Room1_Panel_1_DeskCenter_open3 = nullptr;
  Object* Room1_Panel_1_DeskRight_Open = nullptr;
  Object* Room1_Panel_3_Box_open2 = nullptr;
  Object* Room1_Panel_1_HoleIro_open4 = nullptr;
  Object* Room1_Panel_1_HoleKey = nullptr;
  Object* Room1_Panel_1_HoleKey_open = nullptr;
  Object* Room2_Panel0_box_large_open = nullptr;
  Object* Room2_Panel3_Pipe_Open2 = nullptr;
  Object* Room1_Panel_2_BBox_set = nullptr;
  Object* Room1_Panel_2_Door_Open2_door_open1 = nullptr;
  Object* Room1_Panel_2_Door_Open2_door_open2 = nullptr;
  Object* DoorPanel_Green = nullptr;
  Object* DoorPanel_Red = nullptr;
  Object* DoorPanel_Blue = nullptr;

  void start() override;

  // Title screen and game start.
  void OnStartButton();
  void OnContinueButton();
  void Button_Reset_Yes_Button();
  void Button_Reset_No_Button();

  // Navigation.
  void OnRightArrow();
  void OnLeftArrow();
  void OnBackArrow();

  // Close-up views: the handlers that open one view are rows of the table
  // of close-ups (PanelChanger.cpp); these three open none.
  void Room1_Panel1_IronHole();
  void Room1_Panel1_Poster();
  void OnClickRoom1_Panel2_DoorNob();

  // The passage between the rooms.
  void Room1_Panel_1_In_Room2();
  void Room2_Panel_2_In_Room1();

  // Home dialog and ending screen.
  void OnClickHomeButton();
  void OnClickHome_Yes_Button();
  void OnClickHome_No_Button();
  void OnClearTitleBackButton();
  void OnClearReviewButton();

  // Saved progress: Continue's restore and starting over.
  void OnContinueLoad();
  void OnClickInitialize();

 private:
  Routine TilteImagesub();
  Routine TilteImageBlacksub();
  Routine roopsub();
  Routine ContinueFade();
  Routine sleep();
  Routine roopsubFadeWhite();

  void HideArrows();
  void BackArrows();
  void EraseText();
  void OnInitialPanelChange();
  // Continue's restore of what the store records, and the reset of the other
  // components when starting over.
  void restoreSavedWorld();
  void resetOtherComponents();
  // The components that Continue and starting over reach by their objects'
  // names, in the order the reset goes through the field items; the loader
  // sets them from describe().
  static constexpr std::array<const char*, 8> kFieldItemNames = {"Item_greenStone", "Item_key",      "Item_driver",
                                                                 "Item_spana",      "Item_totte",    "Item_RedStone",
                                                                 "Item_Battery",    "Item_blueStone"};
  game::ItemBox* itemBox_ = nullptr;
  std::array<item*, kFieldItemNames.size()> fieldItems_{};
  CircleBox* circleBox_ = nullptr;
  KeyHole* keyHole_ = nullptr;
  DeskLeftKey* deskLeft_ = nullptr;
  DeskRightKey* deskRight_ = nullptr;
  wallbox_man* wallBox_ = nullptr;

  // The close-ups of one room view (or of the desk), each with the handler
  // that opens it and its sound. Opening one hides the others of its view
  // where the view is `exclusive`; going back from a layer hides its
  // close-ups but those `keptOnBack`; starting over shows those
  // `shownAtStart` and hides the rest.
  struct CloseUp {
    const char* handler;
    Object* PanelChanger::*view;
    SoundSource* PanelChanger::*sound = &PanelChanger::sound01;
    bool shownAtStart = false;
    bool keptOnBack = false;
  };
  struct ViewCloseUps {
    int layer;
    bool exclusive;
    std::vector<CloseUp> closeUps;
  };
  static const std::vector<ViewCloseUps> kCloseUps;

  void openCloseUp(const ViewCloseUps& view, const CloseUp& closeUp);
  // A step of the side arrows through the four views of the current room.
  void stepView(Object* arrow, bool right);
  // New Game and Continue at full black: view 0 of room 1 with the play screen.
  void enterRoom1();
  void placeStrip(int layer);

  SoundSource* sound01 = nullptr;
  SoundSource* sound02 = nullptr;
  SoundSource* sound03 = nullptr;
  SoundSource* sound04 = nullptr;
  SoundSource* sound05 = nullptr;
  SoundSource* sound06 = nullptr;
  SoundSource* sound07 = nullptr;

  int32_t position_val = 0;
  int32_t position_layer = 0;
  int32_t room2_flug = 0;
  int32_t start_flug = 0;
  int32_t poster_flg = 0;
};

}  // namespace game
