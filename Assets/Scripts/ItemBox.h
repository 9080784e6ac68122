#pragma once
// The inventory bar: the eight items' progress flags, their slots and the
// selection, the item close-up, the effects of using an item (the exit door
// included), the hint dialog, and the inventory's own restore and reset.

#include <cstdint>
#include <string>

#include "Common/GameComponent.h"
#include "item.h"

namespace game {

class ItemBox : public GameComponent {
 public:
  using Type = item::Type;

  ItemBox();
  ~ItemBox() override;
  static void describe(eng::Describer<ItemBox>& d);

  // Developer switch read at start-up: 1 hands over the stones and battery.
  int32_t debug_flg = 0;

  // Scene references, in declaration order.
  Object* box0 = nullptr;
  Object* box1 = nullptr;
  Object* box2 = nullptr;
  Object* box3 = nullptr;
  Object* box4 = nullptr;
  Object* box5 = nullptr;
  Object* box6 = nullptr;
  Object* box7 = nullptr;
  Object* Large_BackImg = nullptr;
  Object* Large_BackImgBinnete = nullptr;
  Object* Large_CloseButton = nullptr;
  Object* Large_Text = nullptr;
  Label* Large_TextMSG = nullptr;
  Object* Large_ObjGreen = nullptr;
  Object* Large_Key = nullptr;
  Object* Large_Spana = nullptr;
  Object* Large_Totte = nullptr;
  Object* Large_Battery = nullptr;
  Object* Large_Driver = nullptr;
  Object* Large_ObjRed = nullptr;
  Object* Large_ObjBlue = nullptr;
  Object* frameBox0 = nullptr;
  Object* frameBox1 = nullptr;
  Object* frameBox2 = nullptr;
  Object* frameBox3 = nullptr;
  Object* frameBox4 = nullptr;
  Object* Room1_Panel_1_HoleIron_large = nullptr;
  Object* Room1_Panel_1_HoleKey_open = nullptr;
  Object* Room1_Panel_1_HoleIron_small = nullptr;
  Object* Room1_Panel_1_HoleKey_open_small = nullptr;
  Object* KeyHoleIMG = nullptr;
  Object* KeyTunnelIMG = nullptr;
  Object* bulb_all = nullptr;
  Object* HikiCenterIMG1 = nullptr;
  Object* HikiCenterIMG2 = nullptr;
  Object* HikiCenterIMG3 = nullptr;
  Object* BatteryBoxinIMG1 = nullptr;
  Object* BatteryBoxinIMG2 = nullptr;
  Object* BatteryBoxinIMG3 = nullptr;
  Object* BatteryBoxinIMG4 = nullptr;
  Object* BatteryBoxinIMG5 = nullptr;
  Object* BatteryBoxinIMG6 = nullptr;
  Object* DoorMainLight_red = nullptr;
  Object* DoorMainLight_green = nullptr;
  Object* DoorPanel_green = nullptr;
  Object* DoorPanel_red = nullptr;
  Object* DoorPanel_blue = nullptr;
  Object* NejiBox1 = nullptr;
  Object* NejiBox2 = nullptr;
  Object* BackAllow_clear = nullptr;
  Object* HomeButton_clear = nullptr;
  Object* HintButton_clear = nullptr;
  Object* DoorOpenIMG_1 = nullptr;
  Object* DoorOpenIMG_2 = nullptr;
  Object* DoorOpenIMG_2_sub = nullptr;
  Object* DoorOpenIMG_3 = nullptr;
  Object* SpanaHazureIMG = nullptr;
  Object* SpanaOpenIMG = nullptr;
  Object* Hintback = nullptr;
  Object* HintFrame = nullptr;
  Object* Hint_YES = nullptr;
  Object* Hint_NO = nullptr;
  Object* Hint_textBox = nullptr;
  Label* Hint_text = nullptr;
  Object* Hint_textBox2 = nullptr;
  Label* Hint_text2 = nullptr;
  Object* HintMassag_Back = nullptr;
  Object* HintMassag_Frame = nullptr;
  Object* HintMassag_CloeseButton = nullptr;
  Object* HintMassag_AdTextBox = nullptr;
  Object* HintMassag_AdTextBox2 = nullptr;
  Label* HintMassag_AdText = nullptr;
  Label* HintMassag_AdText2 = nullptr;
  Object* FieldItem_ItemObjectGreen = nullptr;
  Object* FieldItem_ItemObjectKey = nullptr;
  Object* FieldItem_ItemObjectSpana = nullptr;
  Object* FieldItem_ItemObjectBattery = nullptr;
  Object* FieldItem_ItemObjectTotte = nullptr;
  Object* FieldItem_ItemObjectDriver = nullptr;
  Object* FieldItem_ItemObjectRed = nullptr;
  Object* FieldItem_ItemObjectBlue = nullptr;

  void start() override;

  // Slots and selection.
  void SetItem(Type type);
  void OnClick_ItemBox(Type type);
  void ShowItem();

  // The item close-up.
  void OnLargeItem(Type type);
  void OnLargeItemCloseSub();
  void OnLargeItemSub();
  void CloseItemButton();

  // Using the selected item on a hotspot.
  void UseItem(Type type);

  // The eight kinds with behaviour, one row each: the relays of `item`, what
  // the bar keeps for the kind and what its use does at the tap (the sound, a
  // picture shown, the first link of its effect chain, during which the play
  // controls are hidden).
  struct KindRow {
    Type type;
    const char* slotRelay;  // the item's handler bound to the slot
    const char* useRelay;   // the item's handler bound to the place of use
    const char* flagName;
    int32_t ItemBox::*flag;
    Object* ItemBox::*slot;
    Object* ItemBox::*frame;
    const char* key;
    Object* ItemBox::*picture;
    const char* pickupCaption;
    const char* nameCaption;
    Object* ItemBox::*fieldItem;
    SoundSource* ItemBox::*useSound;
    Object* ItemBox::*shownAtUse = nullptr;
    void (ItemBox::*chain)() = nullptr;
    double chainDelay = 0;
  };
  static const KindRow kKinds[8];

  // Continue and starting over.
  void OnLoadItem();
  void OnInitialize_ItemBox();

  // The hint dialog.
  void OnClickHintButton();
  void OnClickHint_No_Button();
  void OnClickHint_Test_Button();
  void OnClickHint_Close_Button();

 private:
  // The same row with this bar's objects.
  struct Kind {
    const KindRow* row = nullptr;
    int32_t* flag = nullptr;  // null for the kinds without behaviour
    Object* slot = nullptr;
    Object* frame = nullptr;
    const char* key = "";
    Object* picture = nullptr;
  };
  Kind kind(Type t);
  Kind kind(const KindRow& row);

  bool IsClear() const;
  static bool isStone(Type t) { return t == Type::ObjGreen || t == Type::ObjRed || t == Type::ObjBlue; }
  void hidePlayControls();
  void showPlayControls();
  void openDoor();
  void park(Object* picture);
  std::string stoneFlags() const;

  Routine ImageSubBack();
  Routine ImageSubCloseButton();
  Routine CloseSub();

  void DelayMethod();
  void DelayMethod_sub();
  void DelayMethod_battery();
  void DelayMethod_battery_sub();
  void DelayMethod_battery_sub2();
  void DelayMethod_totte();
  void DelayMethod_totte_sub();
  void DelayMethod_driver();
  void DelayMethod_driver_sub();
  void DelayMethod_clear();
  void DelayMethod_clear_sub();
  void DelayMethod_clear_sub2();
  void DelayMethod_clear_sub3();
  void DelayMethod_clear_sub4();

  int32_t ObjectGreen_flg = 0;
  int32_t key_flg = 0;
  int32_t spana_flg = 0;
  int32_t totte_flg = 0;
  int32_t battery_flg = 0;
  int32_t driver_flg = 0;
  int32_t ObjRed_flg = 0;
  int32_t ObjBlue_flg = 0;
  int32_t Obj_clear_flg = 3;
  int32_t hint_counter = 0;

  SoundSource* sound01 = nullptr;
  SoundSource* sound02 = nullptr;
  SoundSource* sound03 = nullptr;
  SoundSource* sound04 = nullptr;
  SoundSource* sound05 = nullptr;
  SoundSource* sound06 = nullptr;
  SoundSource* sound07 = nullptr;
  SoundSource* sound08 = nullptr;
  SoundSource* sound09 = nullptr;
  SoundSource* sound10 = nullptr;
  SoundSource* sound11 = nullptr;

 public:
  // The message line.
  Object* textMassageBox = nullptr;
  Label* textMassage = nullptr;

  // The one inventory bar, reached by every field item and relay.
  static ItemBox* instance;
};

}  // namespace game
