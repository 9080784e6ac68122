#pragma once
// The eight item kinds as the scene and the store know them: save key,
// progress flag of the bar, slot, selection frame and the field item.

namespace vk::test {

struct ItemKind {
  const char* key;
  const char* flag;
  const char* slot;
  const char* frame;
  const char* field;
};

inline constexpr ItemKind kItems[] = {
    {"ItemObjectGreen", "ObjectGreen_flg", "box0", "frameBox0", "Item_greenStone"},
    {"ItemObjectKey", "key_flg", "box1", "frameBox1", "Item_key"},
    {"ItemObjectSpana", "spana_flg", "box2", "frameBox2", "Item_spana"},
    {"ItemObjectTotte", "totte_flg", "box3", "frameBox2", "Item_totte"},
    {"ItemObjectBattery", "battery_flg", "box4", "frameBox4", "Item_Battery"},
    {"ItemObjectDriver", "driver_flg", "box5", "frameBox1", "Item_driver"},
    {"ItemObjectRed", "ObjRed_flg", "box6", "frameBox1", "Item_RedStone"},
    {"ItemObjectBlue", "ObjBlue_flg", "box7", "frameBox3", "Item_blueStone"},
};

}  // namespace vk::test
