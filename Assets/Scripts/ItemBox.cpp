/*
 * Keeps the inventory and all that hangs on it. Each item kind has a flag that runs from 0 not
 * found through 1 held and 2 selected to 3 used, and a row in kKinds tying it to its slot, frame,
 * save key, pictures and effect. SetItem takes an item up, OnClick_ItemBox selects it, and UseItem
 * spends the selected one and may start a chain of delayed calls that shows the result. The
 * close-up and the hint dialog read the same flags. OnLoadItem rebuilds the flags from the save;
 * OnInitialize_ItemBox zeroes them.
 */
#include "ItemBox.h"

#include <initializer_list>
#include <string>

#include "Common/Registry.h"
#include "Common/SaveKeys.h"

namespace game {

using C = ItemBox;

namespace {
using P = eng::TweenSpec::Property;
// Close-up pictures wait below the screen and slide up to the centre.
const eng::Vec3 kParked{0, -1000, 10};
// Differs from kParked only in y, so the slide is purely vertical.
const eng::Vec3 kOnShow{0, 0, 10};
}  // namespace

// Points at the box constructed last, or is null when that one is gone.
ItemBox* ItemBox::instance = nullptr;

ItemBox::ItemBox() { instance = this; }

// Clears the pointer only if it is still this box. If a second box was constructed before the
// first is destroyed, the pointer already belongs to the second and has to survive.
ItemBox::~ItemBox() {
  if (instance == this) instance = nullptr;
}

void ItemBox::describe(eng::Describer<ItemBox>& d) {
  d.ownSounds(11);
  using eng::Need;
  d.setting("debug_flg", &C::debug_flg)
      .ref("box0", &C::box0)
      .ref("box1", &C::box1)
      .ref("box2", &C::box2)
      .ref("box3", &C::box3)
      .ref("box4", &C::box4)
      .ref("box5", &C::box5)
      .ref("box6", &C::box6)
      .ref("box7", &C::box7)
      .ref("Large_BackImg", &C::Large_BackImg)
      .needsImage()
      .ref("Large_BackImgBinnete", &C::Large_BackImgBinnete)
      .ref("Large_CloseButton", &C::Large_CloseButton)
      .ref("Large_Text", &C::Large_Text)
      .needsLabel()
      .label("Large_TextMSG", &C::Large_TextMSG, Need::Optional)
      .ref("Large_ObjGreen", &C::Large_ObjGreen)
      .ref("Large_Key", &C::Large_Key)
      .ref("Large_Spana", &C::Large_Spana)
      .ref("Large_Totte", &C::Large_Totte)
      .ref("Large_Battery", &C::Large_Battery)
      .ref("Large_Driver", &C::Large_Driver)
      .ref("Large_ObjRed", &C::Large_ObjRed)
      .ref("Large_ObjBlue", &C::Large_ObjBlue)
      .ref("frameBox0", &C::frameBox0)
      .ref("frameBox1", &C::frameBox1)
      .ref("frameBox2", &C::frameBox2)
      .ref("frameBox3", &C::frameBox3)
      .ref("frameBox4", &C::frameBox4)
      .ref("Room1_Panel_1_HoleIron_large", &C::Room1_Panel_1_HoleIron_large)
      .ref("Room1_Panel_1_HoleKey_open", &C::Room1_Panel_1_HoleKey_open)
      .ref("Room1_Panel_1_HoleIron_small", &C::Room1_Panel_1_HoleIron_small)
      .ref("Room1_Panel_1_HoleKey_open_small", &C::Room1_Panel_1_HoleKey_open_small)
      .ref("KeyHoleIMG", &C::KeyHoleIMG, Need::Optional)
      .ref("KeyTunnelIMG", &C::KeyTunnelIMG, Need::Optional)
      .ref("bulb_all", &C::bulb_all)
      .ref("HikiCenterIMG1", &C::HikiCenterIMG1)
      .ref("HikiCenterIMG2", &C::HikiCenterIMG2)
      .ref("HikiCenterIMG3", &C::HikiCenterIMG3)
      .ref("BatteryBoxinIMG1", &C::BatteryBoxinIMG1)
      .ref("BatteryBoxinIMG2", &C::BatteryBoxinIMG2)
      .ref("BatteryBoxinIMG3", &C::BatteryBoxinIMG3)
      .ref("BatteryBoxinIMG4", &C::BatteryBoxinIMG4)
      .ref("BatteryBoxinIMG5", &C::BatteryBoxinIMG5)
      .ref("BatteryBoxinIMG6", &C::BatteryBoxinIMG6)
      .ref("DoorMainLight_red", &C::DoorMainLight_red)
      .ref("DoorMainLight_green", &C::DoorMainLight_green)
      .ref("DoorPanel_green", &C::DoorPanel_green)
      .ref("DoorPanel_red", &C::DoorPanel_red)
      .ref("DoorPanel_blue", &C::DoorPanel_blue)
      .ref("NejiBox1", &C::NejiBox1)
      .ref("NejiBox2", &C::NejiBox2)
      .ref("BackAllow_clear", &C::BackAllow_clear)
      .ref("HomeButton_clear", &C::HomeButton_clear)
      .ref("HintButton_clear", &C::HintButton_clear)
      .ref("DoorOpenIMG_1", &C::DoorOpenIMG_1)
      .ref("DoorOpenIMG_2", &C::DoorOpenIMG_2)
      .ref("DoorOpenIMG_2_sub", &C::DoorOpenIMG_2_sub)
      .ref("DoorOpenIMG_3", &C::DoorOpenIMG_3)
      .ref("SpanaHazureIMG", &C::SpanaHazureIMG)
      .ref("SpanaOpenIMG", &C::SpanaOpenIMG)
      .ref("Hintback", &C::Hintback)
      .ref("HintFrame", &C::HintFrame)
      .ref("Hint_YES", &C::Hint_YES)
      .ref("Hint_NO", &C::Hint_NO)
      .ref("Hint_textBox", &C::Hint_textBox)
      .needsLabel()
      .label("Hint_text", &C::Hint_text, Need::Optional)
      .ref("Hint_textBox2", &C::Hint_textBox2)
      .needsLabel()
      .label("Hint_text2", &C::Hint_text2, Need::Optional)
      .ref("HintMassag_Back", &C::HintMassag_Back)
      .ref("HintMassag_Frame", &C::HintMassag_Frame)
      .ref("HintMassag_CloeseButton", &C::HintMassag_CloeseButton)
      .ref("HintMassag_AdTextBox", &C::HintMassag_AdTextBox)
      .needsLabel()
      .ref("HintMassag_AdTextBox2", &C::HintMassag_AdTextBox2)
      .needsLabel()
      .label("HintMassag_AdText", &C::HintMassag_AdText, Need::Optional)
      .label("HintMassag_AdText2", &C::HintMassag_AdText2, Need::Optional)
      .ref("FieldItem_ItemObjectGreen", &C::FieldItem_ItemObjectGreen)
      .ref("FieldItem_ItemObjectKey", &C::FieldItem_ItemObjectKey)
      .ref("FieldItem_ItemObjectSpana", &C::FieldItem_ItemObjectSpana)
      .ref("FieldItem_ItemObjectBattery", &C::FieldItem_ItemObjectBattery)
      .ref("FieldItem_ItemObjectTotte", &C::FieldItem_ItemObjectTotte)
      .ref("FieldItem_ItemObjectDriver", &C::FieldItem_ItemObjectDriver)
      .ref("FieldItem_ItemObjectRed", &C::FieldItem_ItemObjectRed)
      .ref("FieldItem_ItemObjectBlue", &C::FieldItem_ItemObjectBlue)
      .state("Obj_clear_flg", &C::Obj_clear_flg)
      .state("hint_counter", &C::hint_counter)
      .sound("sound01", &C::sound01)
      .sound("sound02", &C::sound02)
      .sound("sound03", &C::sound03)
      .sound("sound04", &C::sound04)
      .sound("sound05", &C::sound05)
      .sound("sound06", &C::sound06)
      .sound("sound07", &C::sound07)
      .sound("sound08", &C::sound08)
      .sound("sound09", &C::sound09)
      .sound("sound10", &C::sound10)
      .sound("sound11", &C::sound11)
      .ref("textMassageBox", &C::textMassageBox)
      .needsLabel()
      .label("textMassage", &C::textMassage, Need::Optional);
  // The item flags are registered from the table, so a new row in kKinds brings its flag along
  // without another line here.
  for (const KindRow& r : kKinds) d.state(r.flagName, r.flag);

  const eng::EnumTable& T = item::kTypes;
  // Handlers given T take an item type as their argument, and the table of type names goes with
  // them.
  d.handler("SetItem", &C::SetItem, T)
      .handler("OnClick_ItemBox", &C::OnClick_ItemBox, T)
      .handler("ShowItem", &C::ShowItem)
      .handler("OnLargeItem", &C::OnLargeItem, T)
      .handler("OnLargeItemCloseSub", &C::OnLargeItemCloseSub)
      .handler("OnLargeItemSub", &C::OnLargeItemSub)
      .handler("CloseItemButton", &C::CloseItemButton)
      .handler("UseItem", &C::UseItem, T)
      .handler("OnLoadItem", &C::OnLoadItem)
      .handler("OnInitialize_ItemBox", &C::OnInitialize_ItemBox)
      .handler("OnClickHintButton", &C::OnClickHintButton)
      .handler("OnClickHint_No_Button", &C::OnClickHint_No_Button)
      .handler("OnClickHint_Test_Button", &C::OnClickHint_Test_Button)
      .handler("OnClickHint_Close_Button", &C::OnClickHint_Close_Button)
      .routine("ImageSubBack", &C::ImageSubBack)
      .routine("ImageSubCloseButton", &C::ImageSubCloseButton)
      .routine("CloseSub", &C::CloseSub)
      .method("DelayMethod", &C::DelayMethod)
      .method("DelayMethod_sub", &C::DelayMethod_sub)
      .method("DelayMethod_battery", &C::DelayMethod_battery)
      .method("DelayMethod_battery_sub", &C::DelayMethod_battery_sub)
      .method("DelayMethod_battery_sub2", &C::DelayMethod_battery_sub2)
      .method("DelayMethod_totte", &C::DelayMethod_totte)
      .method("DelayMethod_totte_sub", &C::DelayMethod_totte_sub)
      .method("DelayMethod_driver", &C::DelayMethod_driver)
      .method("DelayMethod_driver_sub", &C::DelayMethod_driver_sub)
      .method("DelayMethod_clear", &C::DelayMethod_clear)
      .method("DelayMethod_clear_sub", &C::DelayMethod_clear_sub)
      .method("DelayMethod_clear_sub2", &C::DelayMethod_clear_sub2)
      .method("DelayMethod_clear_sub3", &C::DelayMethod_clear_sub3)
      .method("DelayMethod_clear_sub4", &C::DelayMethod_clear_sub4);
}

// Relays, flag, slot, frame (kinds found one after another share one), save
// key, close-up picture, pick-up and name captions, field item; at the use:
// sound, picture shown, first link of the chain and its delay.
// clang-format off
const ItemBox::KindRow ItemBox::kKinds[8] = {
    {Type::ObjGreen, "OnClick_Box_Green", "OnClick_ObjGreen",
     "ObjectGreen_flg", &C::ObjectGreen_flg, &C::box0, &C::frameBox0, keys::kItemObjectGreen,
     &C::Large_ObjGreen, "緑色の石を手に入れた", "緑色の石", &C::FieldItem_ItemObjectGreen,
     &C::sound06, &C::DoorPanel_green},
    {Type::Key, "OnClick_Box_key", "OnClick_key",
     "key_flg", &C::key_flg, &C::box1, &C::frameBox1, keys::kItemObjectKey,
     &C::Large_Key, "鍵を手に入れた", "鍵", &C::FieldItem_ItemObjectKey,
     &C::sound01},
    {Type::Spana, "OnClick_Box_Spana", "OnClick_Spana",
     "spana_flg", &C::spana_flg, &C::box2, &C::frameBox2, keys::kItemObjectSpana,
     &C::Large_Spana, "スパナを手に入れた", "スパナ", &C::FieldItem_ItemObjectSpana,
     &C::sound02, nullptr, &C::DelayMethod, 3.6},
    {Type::Totte, "OnClick_Box_Totte", "OnClick_Totte",
     "totte_flg", &C::totte_flg, &C::box3, &C::frameBox2, keys::kItemObjectTotte,
     &C::Large_Totte, "取っ手を手に入れた", "取っ手", &C::FieldItem_ItemObjectTotte,
     &C::sound02, &C::HikiCenterIMG1, &C::DelayMethod_totte, 1},
    {Type::Battery, "OnClick_Box_Battery", "OnClick_Battery",
     "battery_flg", &C::battery_flg, &C::box4, &C::frameBox4, keys::kItemObjectBattery,
     &C::Large_Battery, "電池を手に入れた", "電池", &C::FieldItem_ItemObjectBattery,
     &C::sound05, &C::BatteryBoxinIMG1, &C::DelayMethod_battery, 1},
    // Two seconds to its first link, one to the next.
    {Type::Driver, "OnClick_Box_Driver", "OnClick_Driver",
     "driver_flg", &C::driver_flg, &C::box5, &C::frameBox1, keys::kItemObjectDriver,
     &C::Large_Driver, "ドライバーを手に入れた", "ドライバー", &C::FieldItem_ItemObjectDriver,
     &C::sound02, nullptr, &C::DelayMethod_driver, 2},
    {Type::ObjRed, "OnClick_Box_Red", "OnClick_ObjRedStone",
     "ObjRed_flg", &C::ObjRed_flg, &C::box6, &C::frameBox1, keys::kItemObjectRed,
     &C::Large_ObjRed, "赤色の石を手に入れた", "赤色の石", &C::FieldItem_ItemObjectRed,
     &C::sound06, &C::DoorPanel_red},
    {Type::ObjBlue, "OnClick_Box_Blue", "OnClick_ObjBlue",
     "ObjBlue_flg", &C::ObjBlue_flg, &C::box7, &C::frameBox3, keys::kItemObjectBlue,
     &C::Large_ObjBlue, "青色の石を手に入れた", "青色の石", &C::FieldItem_ItemObjectBlue,
     &C::sound06, &C::DoorPanel_blue},
};
// clang-format on

ItemBox::Kind ItemBox::kind(const KindRow& r) {
  // Turns the row's member pointers into this object's own fields. The flag is handed out as a
  // pointer, so writing through it changes the component; slot, frame and picture are read at this
  // moment.
  return {&r, &(this->*r.flag), this->*r.slot, this->*r.frame, r.key, this->*r.picture};
}

ItemBox::Kind ItemBox::kind(Type t) {
  for (const KindRow& r : kKinds)
    if (r.type == t) return kind(r);
  // A type without a row gives an empty Kind. Callers test its flag pointer before they touch the
  // rest.
  return {};
}

// ---- Start-up, slots and selection ----

void ItemBox::start() {
  // The n-th source of the object lands in the n-th field, so reordering either side changes which
  // sound belongs to which event.
  takeSoundSources(
      {&sound01, &sound02, &sound03, &sound04, &sound05, &sound06, &sound07, &sound08, &sound09, &sound10, &sound11});
  // Gives the three stones and the battery as held, in memory and in the slots only; no save key
  // is written here.
  if (debug_flg == 1) {
    ObjectGreen_flg = ObjRed_flg = ObjBlue_flg = battery_flg = 1;
    for (Object* o : {box0, box4, box6, box7}) show(o);
    log("デバッグモード: 石三つと電池を所持しています");
  }
}

// Takes an item up: shows its slot, opens the close-up, then marks it held and saves. The close-up
// has to come before the flag changes, because OnLargeItem reads 0 as newly found and opens
// nothing for 1.
void ItemBox::SetItem(Type type) {
  log(std::string("SetItem: ") + item::nameOf(type));
  Kind k = kind(type);
  if (k.flag) {
    show(k.slot);
    // Still 0 here, so the close-up opens with the pick-up caption.
    OnLargeItem(type);
    *k.flag = 1;
    writeKey(k.key, keys::kItemHeld);
  }
  log("アイテム取得をセーブした");
  flush();
}

// Selects a held item, or opens the close-up of one already selected. The first tap finds the flag
// at 1: OnLargeItem only clears the old close-up, and the flag becomes 2. The second tap finds 2,
// so the close-up opens with the item's name and the method returns at the check below.
void ItemBox::OnClick_ItemBox(Type type) {
  log(std::string("OnClick_ItemBox: ") + item::nameOf(type));
  OnLargeItem(type);
  Kind k = kind(type);
  // Only a held item can become selected; this also keeps a used one at 3.
  if (!k.flag || *k.flag != 1) return;
  *k.flag = 2;
  // Any other selected kind goes back to held; 0 and 3 stay.
  for (const KindRow& r : kKinds)
    if (r.type != type && this->*r.flag == 2) this->*r.flag = 1;
  // One frame can serve several kinds, so it is matched by pointer against the chosen kind's
  // frame. All others go dark, which leaves a single frame lit.
  for (Object* f : {frameBox0, frameBox1, frameBox2, frameBox3, frameBox4}) f->setShown(f == k.frame);
  pulse(k.frame, 0.9f);
  if (isStone(type))
    log("石の状態 " + stoneFlags());
  else
    log(std::string(item::nameOf(type)) + " = " + std::to_string(*k.flag));
}

void ItemBox::ShowItem() { show(bulb_all); }

std::string ItemBox::stoneFlags() const {
  return "green=" + std::to_string(ObjectGreen_flg) + " red=" + std::to_string(ObjRed_flg) +
         " blue=" + std::to_string(ObjBlue_flg);
}

// ---- The item close-up ----

void ItemBox::park(Object* picture) { engine().tweens().to({picture, P::Position, kParked, 0}); }

// Opens the close-up for a flag of 0, with the pick-up caption, or 2, with the plain name and a
// sound. For 1 and 3 it just closes what was open, which OnClick_ItemBox relies on when it selects
// an item.
void ItemBox::OnLargeItem(Type type) {
  log(std::string("OnLargeItem: ") + item::nameOf(type));
  // Clears the previous close-up first, so two pictures are never up together and the backdrop's
  // fade starts from zero.
  OnLargeItemCloseSub();
  show(Large_Text);
  setMessage(Large_Text, Large_TextMSG, "");
  Kind k = kind(type);
  if (!k.flag || (*k.flag != 0 && *k.flag != 2)) return;
  show(k.picture);
  // The picture was parked below the screen by the call above, so this tween brings it up to the
  // centre in 0.4 s.
  engine().tweens().to({k.picture, P::Position, kOnShow, 0.4, eng::Ease::InOutQuart});
  OnLargeItemSub();
  if (*k.flag == 0) {
    setMessage(Large_Text, Large_TextMSG, k.row->pickupCaption);
  } else {
    setMessage(Large_Text, Large_TextMSG, k.row->nameCaption);
    play(sound11);
  }
}

// Puts the close-up back to its closed state at once, without the pulse and the wait that
// CloseItemButton adds.
void ItemBox::OnLargeItemCloseSub() {
  for (const KindRow& r : kKinds) {
    park(this->*r.picture);
    hide(this->*r.picture);
  }
  // fade adds to whatever alpha is there. Only from 0 do its 14 steps of 0.05 end at 0.70; without
  // this reset each opening would make the backdrop darker.
  setAlpha(Large_BackImg, 0);
  hide(Large_BackImg);
  hide(Large_BackImgBinnete);
  hide(Large_CloseButton);
  show(Large_Text);
  setMessage(Large_Text, Large_TextMSG, "");
  hide(Large_Text);
}

void ItemBox::OnLargeItemSub() {
  show(Large_BackImg);
  show(Large_BackImgBinnete);
  // The two routines run side by side: the backdrop's waits add up to 0.28 s, while the close
  // button appears after 0.2 s, shortly before the fade is done.
  startRoutine(&ItemBox::ImageSubBack);
  startRoutine(&ItemBox::ImageSubCloseButton);
}

Routine ItemBox::ImageSubBack() {
  // 14 steps of 0.05: the backdrop stops at alpha 0.70.
  co_await fade(Large_BackImg, 0.05f, 14, 0.02);
}

Routine ItemBox::ImageSubCloseButton() {
  co_await wait(0.2);
  show(Large_CloseButton);
}

// Gives the feedback at once and leaves the closing to CloseSub.
void ItemBox::CloseItemButton() {
  tapPulse(Large_CloseButton);
  play(sound10);
  startRoutine(&ItemBox::CloseSub);
}

Routine ItemBox::CloseSub() {
  // Matches the two 0.1 s halves of the tap pulse, so the button finishes its pulse before it is
  // hidden.
  co_await wait(0.2);
  // Parked but left shown; the next opening hides them.
  for (const KindRow& r : kKinds) park(this->*r.picture);
  setAlpha(Large_BackImg, 0);
  hide(Large_BackImg);
  hide(Large_BackImgBinnete);
  hide(Large_Text);
  hide(Large_CloseButton);
}

// ---- Using items ----

bool ItemBox::IsClear() const {
  // All three stone flags have to equal the one value in Obj_clear_flg; the order in which the
  // stones were placed plays no part.
  return Obj_clear_flg == ObjectGreen_flg && Obj_clear_flg == ObjRed_flg && Obj_clear_flg == ObjBlue_flg;
}

// Takes the controls away while a timed chain runs. The item chains bring them back in their last
// link through showPlayControls, so a new chain has to do the same.
void ItemBox::hidePlayControls() {
  hide(BackAllow_clear);
  hide(HomeButton_clear);
  hide(HintButton_clear);
}

void ItemBox::showPlayControls() {
  show(BackAllow_clear);
  show(HomeButton_clear);
  show(HintButton_clear);
}

// Spends the selected item: slot and frame go dark, the flag becomes 3 and is saved, then the
// row's picture, sound and delayed chain follow. Key and the stones have rows without a chain; Key
// changes its pictures right here, and the stones lead to the test for the door.
void ItemBox::UseItem(Type type) {
  log(std::string("UseItem: ") + item::nameOf(type));
  Kind k = kind(type);
  // Holding an item is not enough, it has to be selected. A flag of 0, 1 or 3 therefore ends here
  // with nothing spent.
  if (!k.flag || *k.flag != 2) {
    log("何も起こらない");
    flush();
    return;
  }
  hide(k.slot);
  hide(k.frame);
  *k.flag = 3;
  // Saved before the chain starts, so the item counts as used even if the delayed pictures are
  // never reached.
  writeKey(k.key, keys::kItemUsed);
  const KindRow& r = *k.row;
  if (isStone(type)) {
    log(std::string(item::nameOf(type)) + "を扉にはめた");
    log("石の状態 " + stoneFlags());
  } else {
    log(std::string(r.nameCaption) + "を使用した");
    log(std::string(r.flagName) + " = 3");
  }
  if (r.shownAtUse) show(this->*r.shownAtUse);
  play(this->*r.useSound);
  // The controls vanish only when there is a chain to bring them back; otherwise they would stay
  // hidden.
  if (r.chain) {
    hidePlayControls();
    invoke(r.chain, r.chainDelay);
  }
  if (type == Type::Key) {
    // The keyhole opens onto the tunnel to room 2.
    hide(Room1_Panel_1_HoleIron_large);
    show(Room1_Panel_1_HoleKey_open);
    show(Room1_Panel_1_HoleIron_small);
    show(Room1_Panel_1_HoleKey_open_small);
    setMessage(textMassageBox, textMassage, "トンネルだ。どこかにつながっているようだ");
  }
  // Comes after the flag was set to 3, so the stone just placed is part of the comparison.
  if (isStone(type) && IsClear()) openDoor();
  flush();
}

// Starts the ending: the controls go, the door lamp changes, and completion is saved right away
// instead of at the end of the chain. The links follow one second apart, the first after 1 s and
// DelayMethod_clear_sub4 after 5 s.
void ItemBox::openDoor() {
  // The third stone, in whatever order: the door is complete.
  hidePlayControls();
  hide(DoorMainLight_red);
  show(DoorMainLight_green);
  log("クリア！！！");
  invoke(&ItemBox::DelayMethod_clear, 1);
  writeKey(keys::kVornickClear_Flg, keys::kDone);
  flush();
}

// First link after using Spana, 3.6 s in: ends the use sound and shows the first picture.
// DelayMethod_sub follows a second later, so the controls are back 4.6 s after the use.
void ItemBox::DelayMethod() {
  log("DelayMethod");
  stop(sound02);
  show(SpanaHazureIMG);
  invoke(&ItemBox::DelayMethod_sub, 1);
}

void ItemBox::DelayMethod_sub() {
  log("DelayMethod_sub");
  stop(sound02);
  play(sound03);
  showPlayControls();
  show(SpanaOpenIMG);
}

// Battery chain of three links at 1, 2 and 3 s after the use. BatteryBoxinIMG1 was already shown
// by UseItem as the row's own picture.
void ItemBox::DelayMethod_battery() {
  stop(sound05);
  show(BatteryBoxinIMG2);
  invoke(&ItemBox::DelayMethod_battery_sub, 1);
}

// Shows four pictures together; two of them, BatteryBoxinIMG5 and BatteryBoxinIMG6, outlast the
// chain.
void ItemBox::DelayMethod_battery_sub() {
  play(sound09);
  for (Object* o : {BatteryBoxinIMG3, BatteryBoxinIMG4, BatteryBoxinIMG5, BatteryBoxinIMG6}) show(o);
  invoke(&ItemBox::DelayMethod_battery_sub2, 1);
}

void ItemBox::DelayMethod_battery_sub2() {
  // The battery itself and the door's two lit pictures stay.
  for (Object* o : {BatteryBoxinIMG2, BatteryBoxinIMG3, BatteryBoxinIMG4}) hide(o);
  showPlayControls();
}

// Totte chain: UseItem showed HikiCenterIMG1, this link adds the second picture after 1 s, and the
// next adds the third after 2 s and returns the controls.
void ItemBox::DelayMethod_totte() {
  stop(sound02);
  show(HikiCenterIMG2);
  invoke(&ItemBox::DelayMethod_totte_sub, 1);
}

void ItemBox::DelayMethod_totte_sub() {
  play(sound04);
  showPlayControls();
  show(HikiCenterIMG3);
}

// Driver chain: its row names no picture for the moment of use, so NejiBox1 is the first visible
// result, 2 s in. NejiBox2 and the controls follow at 3 s.
void ItemBox::DelayMethod_driver() {
  stop(sound02);
  show(NejiBox1);
  invoke(&ItemBox::DelayMethod_driver_sub, 1);
}

void ItemBox::DelayMethod_driver_sub() {
  play(sound03);
  show(NejiBox2);
  showPlayControls();
}

// First link of the ending. It sets the door lamp to the same state as openDoor, so running it
// after that call changes nothing there.
void ItemBox::DelayMethod_clear() {
  play(sound09);
  hide(DoorMainLight_red);
  show(DoorMainLight_green);
  invoke(&ItemBox::DelayMethod_clear_sub, 1);
}

void ItemBox::DelayMethod_clear_sub() {
  log("Congratiration!");
  show(DoorOpenIMG_1);
  invoke(&ItemBox::DelayMethod_clear_sub2, 1);
}

// Each link of the ending adds its picture on top of the earlier ones and hides none of them.
void ItemBox::DelayMethod_clear_sub2() {
  play(sound08);
  show(DoorOpenIMG_2);
  invoke(&ItemBox::DelayMethod_clear_sub3, 1);
}

void ItemBox::DelayMethod_clear_sub3() {
  show(DoorOpenIMG_2_sub);
  invoke(&ItemBox::DelayMethod_clear_sub4, 1);
}

void ItemBox::DelayMethod_clear_sub4() {
  // The end of the chain: the play controls stay hidden, and the open door
  // leads to the ending screen from the scene.
  log("Congratiration!");
  play(sound07);
  show(DoorOpenIMG_3);
}

// ---- Continue and starting over ----

void ItemBox::OnLoadItem() {
  // Kinds with neither stored value keep their present flag, slot and field item, so this adds to
  // the current state and does not reset it first.
  for (const KindRow& r : kKinds) {
    const int32_t stored = readKey(r.key);
    // Only the two stored values restore anything; a stray 2 or more is ignored.
    if (stored != keys::kItemUsed && stored != keys::kItemHeld) continue;
    // Selection is not saved: SetItem writes 1 and UseItem writes 3, so an item that was selected
    // when the game ended comes back as held and has to be tapped again.
    this->*r.flag = stored == keys::kItemUsed ? 3 : 1;
    (this->*r.slot)->setShown(stored == keys::kItemHeld);
    // Held or used, the item has left its place in the room and must not be found a second time.
    hide(this->*r.fieldItem);
  }
  log("アイテムボックスの状態をロードします");
}

// Returns the flags, slots and result pictures to the start of a game. It works on memory and the
// scene only: the save keys are not written here, and an OnLoadItem that follows would restore
// them.
void ItemBox::OnInitialize_ItemBox() {
  hint_counter = 0;
  for (const KindRow& r : kKinds) {
    this->*r.flag = 0;
    hide(this->*r.slot);
  }
  for (Object* o : {DoorPanel_green, DoorMainLight_red, DoorMainLight_green, DoorPanel_red, DoorPanel_blue}) hide(o);
  hide(Room1_Panel_1_HoleIron_large);
  hide(Room1_Panel_1_HoleKey_open);
  // Shown while its neighbours are hidden: the small iron picture belongs to the starting state of
  // the room.
  show(Room1_Panel_1_HoleIron_small);
  hide(Room1_Panel_1_HoleKey_open_small);
  for (Object* o : {HikiCenterIMG1, BatteryBoxinIMG1, BatteryBoxinIMG2, BatteryBoxinIMG3, BatteryBoxinIMG4,
                    BatteryBoxinIMG5, BatteryBoxinIMG6, HikiCenterIMG2, HikiCenterIMG3, NejiBox1, NejiBox2,
                    SpanaHazureIMG, SpanaOpenIMG, DoorOpenIMG_1, DoorOpenIMG_2, DoorOpenIMG_2_sub, DoorOpenIMG_3})
    hide(o);
  log("アイテムボックスのイニシャライズが実行されました");
}

// ---- The hint dialog ----

void ItemBox::OnClickHintButton() {
  // Opens the question dialog. The second text box is shown with an empty text, so nothing from
  // earlier use remains in it.
  play(sound10);
  for (Object* o : {Hintback, HintFrame, Hint_YES, Hint_NO, Hint_textBox}) show(o);
  setMessage(Hint_textBox, Hint_text, "ヒントを表示しますか？");
  show(Hint_textBox2);
  setMessage(Hint_textBox2, Hint_text2, "");
}

void ItemBox::OnClickHint_No_Button() {
  play(sound10);
  for (Object* o : {Hint_textBox, Hint_textBox2, Hintback, HintFrame, Hint_YES, Hint_NO}) hide(o);
}

// Swaps the question dialog for the hint window and fills its body. The text comes from the item
// flags alone, tested in order of progress: Green, Key and Spana first, then whether Key has been
// used.
void ItemBox::OnClickHint_Test_Button() {
  for (Object* o : {Hintback, HintFrame, Hint_YES, Hint_NO, Hint_textBox, Hint_textBox2}) hide(o);
  for (Object* o : {HintMassag_Back, HintMassag_Frame, HintMassag_CloeseButton, HintMassag_AdTextBox}) show(o);
  setMessage(HintMassag_AdTextBox, HintMassag_AdText, "ヒント");
  show(HintMassag_AdTextBox2);
  // Only the label is fetched, without setMessage, because the body must keep its text when no
  // rule matches.
  HintMassag_AdText2 = HintMassag_AdTextBox2->label.get();

  // The first matching rule decides; some leave the body as it was.
  const char* text = nullptr;
  // Flags of 1, 2 and 3 all mean the item was found, so each test for 0 asks for the earliest item
  // still missing.
  if (ObjectGreen_flg == 0) {
    text = "鉄格子を調べてみよう";
  } else if (key_flg == 0) {
    text = "机の左の引き出しを開けるヒントは壁に貼られている計算式だ。正しい計算式はどれだろうか？";
  } else if (spana_flg == 0) {
    text = "机の右の引き出しを開けるには二つのヒントを組み合わせる必要がある。一つは机の上、もう一つは壁に貼られている";
  } else if (key_flg == 3) {
    // Reached with Green, Key and Spana found and Key used. The order carries the meaning: with
    // battery_flg 1 and totte_flg 0 the hint is about the iron pipe, and the battery's own hint
    // appears only when nothing is left to find.
    if (battery_flg == 0)
      text = "二つ目の部屋の三つのダイヤルを解くヒントは一つ目の部屋の壁に貼られている";
    else if (totte_flg == 0)
      text = "スパナは鉄のパイプで使うといい";
    else if (ObjBlue_flg == 0)
      text = "二つ目の部屋の壁の仕掛けを解くヒントは3か所ある";
    else if (driver_flg == 0)
      text = "取っ手は最初の部屋の机の真ん中の引き出しで使う";
    else if (ObjRed_flg == 0)
      text = "最初の部屋にはドライバーが使える場所がある";
    else if (battery_flg == 3)
      text = "扉に緑、赤、青の石をはめるてみると。。。？";
    else if (battery_flg == 1)
      text = "最初の部屋の扉の隣に電池が使える場所がある";
  } else if (key_flg == 1) {
    // The stage of the poster's dial gives three texts in turn.
    switch (hint_counter) {
      // Each request moves hint_counter on, 0 to 1 to 2 and back to 0, so the fourth request
      // repeats the first text. OnInitialize_ItemBox starts it at 0 again.
      case 0:
        text = "ポスターの後ろは調べただろうか？まだ調べていなければ何度か調べてみよう";
        hint_counter = 1;
        break;
      case 1:
        text = "机の下に何かヒントが貼られていないかよく調べてみよう。ポスターの後ろにある仕掛けはそれで解けるはずだ";
        hint_counter = 2;
        break;
      case 2:
        text = "ポスターの後ろに隠されている４つの数字の内、一番左は８だ";
        hint_counter = 0;
        break;
      default:
        break;
    }
  }
  // text is still null when, for example, key_flg is 2, because the branches above ask for 3 or 1.
  // The check keeps the null from being assigned to the label's string.
  if (text) HintMassag_AdText2->text = text;
}

// Hides the whole hint window but leaves the label texts in place; the body is replaced when a
// later request matches a rule.
void ItemBox::OnClickHint_Close_Button() {
  play(sound10);
  for (Object* o :
       {HintMassag_Back, HintMassag_Frame, HintMassag_CloeseButton, HintMassag_AdTextBox, HintMassag_AdTextBox2})
    hide(o);
}

VORNICK_COMPONENT(ItemBox);

}  // namespace game
