#include "item.h"

#include <string>

#include "Common/Registry.h"
#include "ItemBox.h"

namespace game {

const eng::EnumTable item::kTypes = {"Type",
                                     {{"DefItem", 0},
                                      {"Bulb", 1},
                                      {"Key", 2},
                                      {"Poster", 3},
                                      {"Spana", 4},
                                      {"Battery", 5},
                                      {"ObjGreen", 6},
                                      {"ObjBlue", 7},
                                      {"ObjRed", 8},
                                      {"Totte", 9},
                                      {"Driver", 10}}};

const char* item::nameOf(Type t) {
  const std::string* n = kTypes.nameOf(static_cast<int>(t));
  return n ? n->c_str() : "?";
}

void item::describe(eng::Describer<item>& d) {
  using C = item;
  d.ref("Button_home", &C::Button_home, eng::Need::Optional)
      .ref("Button_hint", &C::Button_hint, eng::Need::Optional)
      .ref("backAllow", &C::backAllow, eng::Need::Optional)
      .ref("textMassageBox", &C::textMassageBox, eng::Need::Optional)
      .label("textMassage", &C::textMassage, eng::Need::Optional)
      .sound("sound01", &C::sound01, eng::Need::Required)
      .state("ClickCounter", &C::ClickCounter)
      .setting("type", &C::type, kTypes, eng::Need::Required);

  d.handler("Onthis", &C::Onthis)
      .handler("OnInitial_Item", &C::OnInitial_Item)
      .handler("OnClick_Box_Green", &C::OnClick_Box_Green)
      .handler("OnClick_Box_key", &C::OnClick_Box_key)
      .handler("OnClick_Box_Spana", &C::OnClick_Box_Spana)
      .handler("OnClick_Box_Totte", &C::OnClick_Box_Totte)
      .handler("OnClick_Box_Battery", &C::OnClick_Box_Battery)
      .handler("OnClick_Box_Driver", &C::OnClick_Box_Driver)
      .handler("OnClick_Box_Red", &C::OnClick_Box_Red)
      .handler("OnClick_Box_Blue", &C::OnClick_Box_Blue)
      .handler("OnClick_key", &C::OnClick_key)
      .handler("OnClick_Spana", &C::OnClick_Spana)
      .handler("OnClick_Battery", &C::OnClick_Battery)
      .handler("OnClick_Totte", &C::OnClick_Totte)
      .handler("OnClick_Driver", &C::OnClick_Driver)
      .handler("OnClick_ObjRedStone", &C::OnClick_ObjRedStone)
      .handler("OnClick_ObjGreen", &C::OnClick_ObjGreen)
      .handler("OnClick_ObjBlue", &C::OnClick_ObjBlue);
}

void item::Onthis() {
  if (ClickCounter == 1) {
    log("既に一度クリックしました");
    return;
  }
  if (ClickCounter != 0) return;
  ClickCounter = 1;
  hide(&object());
  if (ItemBox::instance) ItemBox::instance->SetItem(type);
  play(sound01);
}

void item::OnInitial_Item() {
  log("アイテムを初期化します: " + object().name());
  ClickCounter = 0;
  log("ClickCounter = " + std::to_string(ClickCounter));
}

void item::slot(Type t, const char* handler) {
  if (ItemBox::instance) ItemBox::instance->OnClick_ItemBox(t);
  log(std::string("Click:") + handler);
}

void item::use(Type t, const char* handler) {
  if (ItemBox::instance) ItemBox::instance->UseItem(t);
  log(std::string("Click:") + handler);
}

void item::OnClick_Box_Green() { slot(Type::ObjGreen, "OnClick_Box_Green"); }
void item::OnClick_Box_key() { slot(Type::Key, "OnClick_Box_key"); }
void item::OnClick_Box_Spana() { slot(Type::Spana, "OnClick_Box_Spana"); }
void item::OnClick_Box_Totte() { slot(Type::Totte, "OnClick_Box_Totte"); }
void item::OnClick_Box_Battery() { slot(Type::Battery, "OnClick_Box_Battery"); }
void item::OnClick_Box_Driver() { slot(Type::Driver, "OnClick_Box_Driver"); }
void item::OnClick_Box_Red() { slot(Type::ObjRed, "OnClick_Box_Red"); }
void item::OnClick_Box_Blue() { slot(Type::ObjBlue, "OnClick_Box_Blue"); }

void item::OnClick_key() { use(Type::Key, "OnClick_key"); }
void item::OnClick_Spana() { use(Type::Spana, "OnClick_Spana"); }
void item::OnClick_Battery() { use(Type::Battery, "OnClick_Battery"); }
void item::OnClick_Totte() { use(Type::Totte, "OnClick_Totte"); }
void item::OnClick_Driver() { use(Type::Driver, "OnClick_Driver"); }
void item::OnClick_ObjRedStone() { use(Type::ObjRed, "OnClick_ObjRedStone"); }
void item::OnClick_ObjGreen() { use(Type::ObjGreen, "OnClick_ObjGreen"); }
void item::OnClick_ObjBlue() { use(Type::ObjBlue, "OnClick_ObjBlue"); }

VORNICK_COMPONENT(item);

}  // namespace game
