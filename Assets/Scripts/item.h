#pragma once
// A field item lying in a view, picked up once into the inventory bar, and
// the relays that the bar's slots and the hotspots that take an item are
// bound to. The relays use no state of their own component, so the scene may
// bind them on any field item.

#include <cstdint>

#include "Common/GameComponent.h"

namespace game {

class item : public GameComponent {
 public:
  // Item kinds; stored as 32-bit integers. Only eight have behaviour.
  enum class Type : int32_t {
    DefItem = 0,
    Bulb = 1,
    Key = 2,
    Poster = 3,
    Spana = 4,
    Battery = 5,
    ObjGreen = 6,
    ObjBlue = 7,
    ObjRed = 8,
    Totte = 9,
    Driver = 10,
  };
  // Kind names for the scene's `type` fields and for handler arguments.
  static const eng::EnumTable kTypes;
  static const char* nameOf(Type t);

  static void describe(eng::Describer<item>& d);

  // Set in the scene; nothing here reads the first five.
  Object* Button_home = nullptr;
  Object* Button_hint = nullptr;
  Object* backAllow = nullptr;
  Object* textMassageBox = nullptr;
  Label* textMassage = nullptr;
  // Played after the item has hidden itself, so it lives on a shared object.
  SoundSource* sound01 = nullptr;

  Type type = Type::DefItem;

  // Pick-up, and the reset for a new game.
  void Onthis();
  void OnInitial_Item();

  // The relays (the player tapped a kind's slot of the bar, or the place that
  // takes a kind) are declared from the inventory's table of kinds.

 private:
  void slot(Type t, const char* handler);
  void use(Type t, const char* handler);

  int32_t ClickCounter = 0;  // 1 once picked up
};

}  // namespace game
