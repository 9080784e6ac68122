/*
 * Gives a field item its one-time pick-up and forwards inventory taps to the ItemBox singleton.
 * describe binds the fields and handler names; a tap then reaches Onthis, which passes the item's
 * own type to the bar, or a relay, which passes the type from its table row. ClickCounter guards
 * the pick-up until OnInitial_Item clears it.
 */
#include "item.h"

#include <string>

#include "Common/Registry.h"
#include "ItemBox.h"

namespace game {

// The numbers must match the values of item::Type, since nameOf looks a kind up by its integer
// value.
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

// Never returns null: a value outside the table, such as 11, gives "?".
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

  d.handler("Onthis", &C::Onthis).handler("OnInitial_Item", &C::OnInitial_Item);
  // Each row yields two handlers. The lambdas hold a reference to the row, so the table must
  // outlive them and its rows must not move.
  for (const ItemBox::KindRow& r : ItemBox::kKinds) {
    d.handler(r.slotRelay, [&r](item& i) { i.slot(r.type, r.slotRelay); });
    d.handler(r.useRelay, [&r](item& i) { i.use(r.type, r.useRelay); });
  }
}

// Only a count of 0 picks up: the first tap sets 1, the second just logs, and any other value is
// ignored silently.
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

// Resets the count only; the object hidden by Onthis is not shown again here.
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

VORNICK_COMPONENT(item);

}  // namespace game
