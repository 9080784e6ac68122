#pragma once
// Every key of the persistent store, in one place. Values are small integers:
// the yes/no keys hold 1 once done; the item keys hold 1 (held) or 3 (used).
// An absent key reads as 0. Nothing else is ever stored.

#include <cstdint>
#include <string_view>

namespace game::keys {

// Yes/no keys.
inline constexpr const char* kEventStartFlug = "EventStartFlug";        // a game was started
inline constexpr const char* kVornickClear_Flg = "VornickClear_Flg";    // the exit door is complete
inline constexpr const char* kEventPoster = "EventPoster";              // the poster is peeled off
inline constexpr const char* kEventDeskLeftKey = "EventDeskLeftKey";    // left drawer lock solved
inline constexpr const char* kEventDeskRightKey = "EventDeskRightKey";  // right drawer lock solved
inline constexpr const char* kEventKeyHole = "EventKeyHole";            // iron-door dial solved
inline constexpr const char* kEventCircleBox = "EventCircleBox";        // room 2 dial box open
inline constexpr const char* kEventWallBox = "EventWallBox";            // room 2 wall grid solved

// Item keys: 1 picked up and held (also while selected), 3 used.
inline constexpr const char* kItemObjectGreen = "ItemObjectGreen";
inline constexpr const char* kItemObjectKey = "ItemObjectKey";
inline constexpr const char* kItemObjectSpana = "ItemObjectSpana";
inline constexpr const char* kItemObjectTotte = "ItemObjectTotte";
inline constexpr const char* kItemObjectBattery = "ItemObjectBattery";
inline constexpr const char* kItemObjectDriver = "ItemObjectDriver";
inline constexpr const char* kItemObjectRed = "ItemObjectRed";
inline constexpr const char* kItemObjectBlue = "ItemObjectBlue";

inline constexpr int kDone = 1;
inline constexpr int kItemHeld = 1;
inline constexpr int kItemUsed = 3;

inline constexpr const char* kAll[] = {
    kEventStartFlug,    kVornickClear_Flg, kEventPoster,     kEventDeskLeftKey, kEventDeskRightKey, kEventKeyHole,
    kEventCircleBox,    kEventWallBox,     kItemObjectGreen, kItemObjectKey,    kItemObjectSpana,   kItemObjectTotte,
    kItemObjectBattery, kItemObjectDriver, kItemObjectRed,   kItemObjectBlue,
};

// What a stored value means to the game. A save holds only the values above,
// so anything else comes from a damaged or edited file; each key reads it as
// the nearest safe meaning, never as something half done:
// - "EventStartFlug": any value but 0 reads 1 (a save exists, so Continue
//   restores what else is valid and Start asks before wiping it);
// - the other yes/no keys: anything but 1 reads 0 (not done: the lock can be
//   solved again, the door is not complete);
// - item keys: anything but 1 or 3 reads 0 (not found: the item lies where it
//   started and can be picked up).
inline int32_t meaning(std::string_view key, int32_t stored) {
  if (key == kEventStartFlug) return stored != 0 ? kDone : 0;
  if (key.starts_with("ItemObject")) return stored == kItemHeld || stored == kItemUsed ? stored : 0;
  return stored == kDone ? kDone : 0;
}

}  // namespace game::keys
