#pragma once
// Every key of the persistent store, in one place. Values are small integers:
// the yes/no keys hold 1 once done; the item keys hold 1 (held) or 3 (used).
// An absent key reads as 0. Nothing else is ever stored.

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

}  // namespace game::keys
