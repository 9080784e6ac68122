/*
 * Runs the title screen, the movement through two rooms of four views each, and saving, restoring
 * and wiping of progress. All views lie on one strip, this component's own object: position_val is
 * its x, position_layer selects its y, and room2_flug says which room's range the side arrows may
 * walk. Taps on close-ups go through the kCloseUps table to openCloseUp, and OnBackArrow leads out
 * again one layer at a time. Fades and the tunnel are routines that change the scene while a
 * full-screen picture covers it. Starting over resets this component first, then the others, then
 * the store; continuing enters room 1 and replays the stored solves.
 */
#include "PanelChanger.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

#include "CircleBox.h"
#include "Common/Registry.h"
#include "Common/SaveKeys.h"
#include "DeskLeftKey.h"
#include "DeskRightKey.h"
#include "ItemBox.h"
#include "KeyHole.h"
#include "item.h"
#include "wallbox_man.h"

namespace game {

using C = PanelChanger;

namespace {
// Dot-separated parts, each non-empty and made of `ok` characters; `edge`
// says which characters may begin or end a part.
bool dottedName(const std::string& s, bool (*ok)(unsigned char), bool (*edge)(unsigned char, bool first)) {
  // Walks the string one part at a time, with begin at the start of the current part. An empty
  // string fails at once, since end and begin are both 0.
  size_t begin = 0;
  while (true) {
    // Without a further dot, find gives npos and min turns it into the string's length, so the
    // last part ends there.
    const size_t end = std::min(s.find('.', begin), s.size());
    // Catches empty parts: in "a..b" the second part begins and ends at 2, and in "a." the part
    // after the dot begins and ends at the length 2.
    if (end == begin) return false;
    // The cast to unsigned char is needed because the cctype functions are undefined for negative
    // char values, which non-ASCII bytes can have.
    for (size_t i = begin; i < end; ++i)
      if (!ok(static_cast<unsigned char>(s[i]))) return false;
    // A part of one character is tested as both first and last, so it must satisfy both edge
    // rules.
    if (!edge(static_cast<unsigned char>(s[begin]), true) || !edge(static_cast<unsigned char>(s[end - 1]), false))
      return false;
    if (end == s.size()) return true;
    begin = end + 1;
  }
}

// A host name: letters, digits and inner hyphens in each label.
bool hostName(const std::string& s) {
  // The length is tested on the whole name, dots included. A port, a slash or a user part is
  // refused because ':', '/' and '@' are not accepted characters.
  return s.size() <= 253 && dottedName(
                                s, [](unsigned char c) { return std::isalnum(c) != 0 || c == '-'; },
                                [](unsigned char c, bool) { return c != '-'; });
}

// A package identifier: each segment starts with a letter, then letters,
// digits or underscores.
bool packageName(const std::string& s) {
  // Only the first character of a segment has an edge rule, so "a1.b_" passes while "a.1b" and
  // "_a.b" fail. A single segment without a dot passes too.
  return dottedName(
      s, [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; },
      [](unsigned char c, bool first) { return !first || std::isalpha(c) != 0; });
}

// The store page of the review button: https only, host and package id from
// the scene's settings (or the environment); empty when either is malformed.
std::string reviewAddress(eng::Engine& e) {
  // The second argument is the value used when the setting is absent. Both values go into the
  // address unescaped, so the two checks are what keeps '/', '?', '&' and spaces from changing its
  // shape.
  const std::string host = e.setting("review.host", "play.google.com");
  const std::string package = e.setting("review.package", "jp.vornick.escape");
  if (!hostName(host) || !packageName(package)) return {};
  return "https://" + host + "/store/apps/details?id=" + package;
}

// x of the strip: the title, then the four views of each room, 1000 apart
// (view 0 of a room is its first, view 3 its last).
constexpr int kTitleX = 0;
constexpr int kViewStep = 1000;
// Each room's last view must be its first minus three steps, because stepView compares for
// equality with the ends to wrap. The third view of room 2, for example, is -5000 - 2 * 1000 =
// -7000.
constexpr int kRoom1First = -1000;
constexpr int kRoom1Last = -4000;
constexpr int kRoom2First = -5000;
constexpr int kRoom2Last = -8000;

// y of the strip for each layer: room views, close-ups, desk sub-views.
float layerY(int layer) { return layer == 1 ? -2000.0f : layer == 2 ? -4000.0f : 0.0f; }

// The Y in the log line is the layer number, not the strip's y: a close-up at x -2000 logs
// "X=-2000 Y=1" although the strip stands at y -2000.
std::string xyLine(int x, int layer) { return "X=" + std::to_string(x) + " Y=" + std::to_string(layer); }
}  // namespace

// The close-ups of each room view: layer, exclusive; then for each close-up
// its handler, its view, its sound (sound01 unless given), shown at start,
// kept on going back.
// clang-format off
const std::vector<PanelChanger::ViewCloseUps> PanelChanger::kCloseUps = {
    {1, true, {{"OnclickRoom1Panel0_hint", &C::Room1_Panel_0_hint1_large},
               {"OnclickRoom1Panel0_hint2", &C::Room1_Panel_0_hint2_large},
               {"OnclickRoom1Panel0_cage", &C::Room1_Panel_0_cage_large, &C::sound01, true}}},
    {1, true, {{"OnclickRoom1Panel1_desk", &C::Room1_Panel_1_Desk_large, &C::sound01, true},
               {"OnclickRoom1Panel1_Hole", &C::Room1_Panel_1_Hole_large, &C::sound01, true}}},
    // The desk's sub-views, opened from the desk close-up.
    {2, true, {{"OnclickRoom1_Panel1_DeskHint", &C::Room1_Panel_1_DeskHint_large},
               {"Room1_Panel1_DeskLeft", &C::Room1_Panel_1_DeskLeft_large},
               {"Room1_Panel1_DeskCenter", &C::Room1_Panel_1_DeskCenter_large},
               {"Room1_Panel1_DeskRight", &C::Room1_Panel_1_DeskRight_large}}},
    {1, true, {{"OnclickRoom1Panel2_Hint", &C::Room1_Panel_2_Hint1_large},
               {"OnclickRoom1Panel2_DoorPanel", &C::Room1_Panel_2_DoorPanel_large},
               {"OnclickRoom1Panel2_BBox", &C::Room1_Panel_2_BBox_large},
               // The battery box once open: its own sound; going back leaves it shown.
               {"OnclickRoom1Panel2_BBox_open", &C::Room1_Panel_2_BBox_large_open, &C::sound06, true, true}}},
    {1, true, {{"OnclickRoom1Panel3_hint1", &C::Room1_Panel_3_Hint1_large},
               {"OnclickRoom1Panel3_hint2", &C::Room1_Panel_3_Hint2_large},
               {"OnclickRoom1Panel3_Box", &C::Room1_Panel_3_Box_large}}},
    // Room 2's close-ups hide no neighbour.
    {1, false, {{"Room2_Panel0_Box", &C::Room2_Panel0_box_large}}},
    {1, false, {{"Room2_Panel1_hint", &C::Room2_Panel1_hint_large},
                {"Room2_Panel1_wallbox", &C::Room2_Panel1_wallbox_large}}},
    {1, false, {{"Room2_Panel2_hint1", &C::Room2_Panel2_hint1_large}}},
    {1, false, {{"Room2_Panel3_Pipe", &C::Room2_Panel3_Pipe_large}}},
};
// clang-format on

void PanelChanger::describe(eng::Describer<PanelChanger>& d) {
  // Must match the number of fields start() passes to takeSoundSources; with fewer sources on the
  // object, the remaining fields would stay null.
  d.ownSounds(7);
  // needsImage and needsLabel qualify the reference just before them: the routines here fade those
  // images, and setMessage takes the label from Home_text and textMassageBox. The textMassage
  // label itself is optional because setMessage assigns it at each message.
  d.ref("ButtonStart", &C::ButtonStart)
      .ref("ButtonContinue", &C::ButtonContinue)
      .ref("Binette_start", &C::Binette_start)
      .ref("TitleImage", &C::TitleImage)
      .needsImage()
      .ref("TitleImageBlack", &C::TitleImageBlack)
      .needsImage()
      .ref("Button_Reset", &C::Button_Reset)
      .ref("ArrowRight", &C::ArrowRight)
      .ref("ArrowLeft", &C::ArrowLeft)
      .ref("ArrowBack", &C::ArrowBack)
      .ref("ItemBox", &C::ItemBox)
      .ref("Binette_play", &C::Binette_play)
      .ref("Button_hint", &C::Button_hint)
      .ref("Button_home", &C::Button_home)
      .ref("Home_back", &C::Home_back)
      .ref("Home_Frame", &C::Home_Frame)
      .ref("Home_YES", &C::Home_YES)
      .ref("Home_NO", &C::Home_NO)
      .ref("Home_text", &C::Home_text)
      .needsLabel()
      .ref("BlackImage", &C::BlackImage)
      .needsImage()
      .ref("WhiteImage", &C::WhiteImage)
      .needsImage()
      .ref("GameClearImg", &C::GameClearImg)
      .ref("Room1_Panel_0_hint1_large", &C::Room1_Panel_0_hint1_large)
      .ref("Room1_Panel_0_hint2_large", &C::Room1_Panel_0_hint2_large)
      .ref("Room1_Panel_0_cage_large", &C::Room1_Panel_0_cage_large)
      .ref("Room1_Panel_1_Desk_large", &C::Room1_Panel_1_Desk_large)
      .ref("Room1_Panel_1_Hole_large", &C::Room1_Panel_1_Hole_large)
      .ref("Room1_Panel_1_Poster_small", &C::Room1_Panel_1_Poster_small)
      .ref("Room1_Panel_1_Poster_large", &C::Room1_Panel_1_Poster_large)
      .ref("Room1_Panel_1_HoleIron", &C::Room1_Panel_1_HoleIron)
      .ref("Room1_Panel_1_DeskHint_large", &C::Room1_Panel_1_DeskHint_large)
      .ref("Room1_Panel_1_DeskLeft_large", &C::Room1_Panel_1_DeskLeft_large)
      .ref("Room1_Panel_1_DeskCenter_large", &C::Room1_Panel_1_DeskCenter_large)
      .ref("Room1_Panel_1_DeskRight_large", &C::Room1_Panel_1_DeskRight_large)
      .ref("Room1_Panel_1_In_Room2_black", &C::Room1_Panel_1_In_Room2_black)
      .ref("Room1_Panel_2_Hint1_large", &C::Room1_Panel_2_Hint1_large)
      .ref("Room1_Panel_2_DoorPanel_large", &C::Room1_Panel_2_DoorPanel_large)
      .ref("Room1_Panel_2_BBox_large", &C::Room1_Panel_2_BBox_large)
      .ref("Room1_Panel_2_BBox_large_open", &C::Room1_Panel_2_BBox_large_open)
      .ref("Room1_Panel_3_Hint1_large", &C::Room1_Panel_3_Hint1_large)
      .ref("Room1_Panel_3_Hint2_large", &C::Room1_Panel_3_Hint2_large)
      .ref("Room1_Panel_3_Box_large", &C::Room1_Panel_3_Box_large)
      .ref("Room2_Panel0_box_large", &C::Room2_Panel0_box_large)
      .ref("Room2_Panel1_hint_large", &C::Room2_Panel1_hint_large)
      .ref("Room2_Panel1_wallbox_large", &C::Room2_Panel1_wallbox_large)
      .ref("Room2_Panel1_wallbox_large_open", &C::Room2_Panel1_wallbox_large_open)
      .ref("Room2_Panel2_hint1_large", &C::Room2_Panel2_hint1_large)
      .ref("Room2_Panel3_Pipe_large", &C::Room2_Panel3_Pipe_large)
      .sound("sound01", &C::sound01)
      .sound("sound02", &C::sound02)
      .sound("sound03", &C::sound03)
      .sound("sound04", &C::sound04)
      .sound("sound05", &C::sound05)
      .sound("sound06", &C::sound06)
      .sound("sound07", &C::sound07)
      .ref("textMassageBox", &C::textMassageBox)
      .needsLabel()
      .label("textMassage", &C::textMassage, eng::Need::Optional)
      .ref("Item_ObjectGreen", &C::Item_ObjectGreen)
      .ref("Item_key", &C::Item_key)
      .ref("Item_spana", &C::Item_spana)
      .ref("Item_totte", &C::Item_totte)
      .ref("Item_battery", &C::Item_battery)
      .ref("Item_driver", &C::Item_driver)
      .ref("Item_ObjRed", &C::Item_ObjRed)
      .ref("Item_ObjBlue", &C::Item_ObjBlue)
      .ref("Room1_Panel_1_HoleIron_large", &C::Room1_Panel_1_HoleIron_large)
      .ref("Room1_Panel_1_DeskLeft_Open", &C::Room1_Panel_1_DeskLeft_Open)
      .ref("Room1_Panel_1_DeskCenter_open3", &C::Room1_Panel_1_DeskCenter_open3)
      .ref("Room1_Panel_1_DeskRight_Open", &C::Room1_Panel_1_DeskRight_Open)
      .ref("Room1_Panel_3_Box_open2", &C::Room1_Panel_3_Box_open2)
      .ref("Room1_Panel_1_HoleIro_open4", &C::Room1_Panel_1_HoleIro_open4)
      .ref("Room1_Panel_1_HoleKey", &C::Room1_Panel_1_HoleKey)
      .ref("Room1_Panel_1_HoleKey_open", &C::Room1_Panel_1_HoleKey_open)
      .ref("Room2_Panel0_box_large_open", &C::Room2_Panel0_box_large_open)
      .ref("Room2_Panel3_Pipe_Open2", &C::Room2_Panel3_Pipe_Open2)
      .ref("Room1_Panel_2_BBox_set", &C::Room1_Panel_2_BBox_set)
      .ref("Room1_Panel_2_Door_Open2_door_open1", &C::Room1_Panel_2_Door_Open2_door_open1)
      .ref("Room1_Panel_2_Door_Open2_door_open2", &C::Room1_Panel_2_Door_Open2_door_open2)
      .ref("DoorPanel_Green", &C::DoorPanel_Green)
      .ref("DoorPanel_Red", &C::DoorPanel_Red)
      .ref("DoorPanel_Blue", &C::DoorPanel_Blue)
      .state("position_val", &C::position_val)
      .state("position_layer", &C::position_layer)
      .state("room2_flug", &C::room2_flug)
      .state("start_flug", &C::start_flug)
      .state("poster_flg", &C::poster_flg);

  // Continue and starting over reach these by their objects' names; they are
  // found when the scene loads, so a scene without one is refused there.
  d.lookup<game::ItemBox>("ItemBox", "ItemBox", &C::itemBox_)
      .lookup<CircleBox>("CircleBoxMan", "CircleBox", &C::circleBox_)
      .lookup<KeyHole>("KeyHoleMan", "KeyHole", &C::keyHole_)
      .lookup<DeskLeftKey>("Room1_Panel_1_DeskLeft_large", "DeskLeftKey", &C::deskLeft_)
      .lookup<DeskRightKey>("Room1_Panel_1_DeskRight_large", "DeskRightKey", &C::deskRight_)
      .lookup<wallbox_man>("wallbox_man", "wallbox_man", &C::wallBox_);
  // The index is captured by value because the loop variable is gone when the lambda runs. It
  // returns a reference to the array element, so the found component can be stored in it.
  for (size_t i = 0; i < kFieldItemNames.size(); ++i)
    d.lookup<item>(kFieldItemNames[i], "item", [i](C& p) -> item*& { return p.fieldItems_[i]; });

  // The strings are the names the scene binds to, so renaming a method leaves them as they are.
  // OnContinueLoad and OnClickInitialize are registered too and can therefore run without the fade
  // or the question that normally comes before them.
  d.handler("OnStartButton", &C::OnStartButton)
      .handler("OnContinueButton", &C::OnContinueButton)
      .handler("Button_Reset_Yes_Button", &C::Button_Reset_Yes_Button)
      .handler("Button_Reset_No_Button", &C::Button_Reset_No_Button)
      .handler("OnRightArrow", &C::OnRightArrow)
      .handler("OnLeftArrow", &C::OnLeftArrow)
      .handler("OnBackArrow", &C::OnBackArrow)
      .handler("Room1_Panel1_IronHole", &C::Room1_Panel1_IronHole)
      .handler("Room1_Panel1_Poster", &C::Room1_Panel1_Poster)
      .handler("OnClickRoom1_Panel2_DoorNob", &C::OnClickRoom1_Panel2_DoorNob)
      .handler("Room1_Panel_1_In_Room2", &C::Room1_Panel_1_In_Room2)
      .handler("Room2_Panel_2_In_Room1", &C::Room2_Panel_2_In_Room1)
      .handler("OnClickHomeButton", &C::OnClickHomeButton)
      .handler("OnClickHome_Yes_Button", &C::OnClickHome_Yes_Button)
      .handler("OnClickHome_No_Button", &C::OnClickHome_No_Button)
      .handler("OnClearTitleBackButton", &C::OnClearTitleBackButton)
      .handler("OnClearReviewButton", &C::OnClearReviewButton)
      .handler("OnContinueLoad", &C::OnContinueLoad)
      .handler("OnClickInitialize", &C::OnClickInitialize)
      .routine("TilteImagesub", &C::TilteImagesub)
      .routine("TilteImageBlacksub", &C::TilteImageBlacksub)
      .routine("roopsub", &C::roopsub)
      .routine("ContinueFade", &C::ContinueFade)
      .routine("sleep", &C::sleep)
      .routine("roopsubFadeWhite", &C::roopsubFadeWhite);
  // The lambdas hold references into kCloseUps itself, which stay valid because the table is
  // static and const. Looping over a local copy would leave them dangling, and openCloseUp also
  // depends on the identity of these elements.
  for (const ViewCloseUps& v : kCloseUps)
    for (const CloseUp& c : v.closeUps) d.handler(c.handler, [&v, &c](C& p) { p.openCloseUp(v, c); });
}

// ---- Title screen and game start ----

void PanelChanger::start() {
  // The order of the fields decides which sound each one gets, since sources are taken in the
  // object's own order.
  takeSoundSources({&sound01, &sound02, &sound03, &sound04, &sound05, &sound06, &sound07});
  log("タイトル画面表示");
  startRoutine(&PanelChanger::TilteImagesub);
  startRoutine(&PanelChanger::TilteImageBlacksub);
  show(TitleImage);
  show(TitleImageBlack);
  engine().tweens().to({TitleImage, eng::TweenSpec::Property::Position, {0, 158, 0}, 1.0, eng::Ease::OutCirc});
  // Continue is offered only for a game that was started and not yet completed. These two lines
  // only hide the button; neither shows it, so it has to be visible in the scene beforehand.
  if (readKey(keys::kVornickClear_Flg, 0) == 1) hide(ButtonContinue);
  if (readKey(keys::kEventStartFlug, 0) == 0) hide(ButtonContinue);
}

Routine PanelChanger::TilteImagesub() {
  co_await wait(0.2);
  setAlpha(TitleImage, 0.05f);
  co_await wait(0.1);
  co_await fade(TitleImage, 0.05f, 19, 0.1);
}

// Ends partly transparent: 0.01 + 69 * 0.01 = 0.70, reached after about 0.03 + 69 * 0.03 = 2.1 s.
Routine PanelChanger::TilteImageBlacksub() {
  setAlpha(TitleImageBlack, 0.01f);
  co_await wait(0.03);
  co_await fade(TitleImageBlack, 0.01f, 69, 0.03);
}

// Decides from the store, not from the flag in memory, so it gives the right answer directly after
// a wipe. readKey returns only 0 or 1 for this key, which makes the two branches complete; with a
// game recorded nothing starts until the reset dialog is answered.
void PanelChanger::OnStartButton() {
  tapPulse(ButtonStart);
  start_flug = readKey(keys::kEventStartFlug);
  if (start_flug == 1) {
    log("今までのデータがすべて消去されます。本当に最初からやり直しますか？");
    play(sound02);
    show(Button_Reset);
  } else if (start_flug == 0) {
    play(sound03);
    startRoutine(&PanelChanger::roopsub);
  }
}

// Shared by a new game and Continue. It sets only the position and the visibility of the play
// controls; the back arrow, room2_flug and position_layer are left as they are.
void PanelChanger::enterRoom1() {
  position_val = kRoom1First;
  placeStrip(0);
  for (Object* o : {ArrowRight, ArrowLeft, ItemBox}) show(o);
  hide(Binette_start);
  for (Object* o : {Binette_play, Button_hint, Button_home}) show(o);
}

// Darkens for about 0.2 + 10 * 0.05 = 0.7 s and holds 0.1 s more, so that the jump from the title
// to room 1 happens unseen. The second fade takes away the same 10 * 0.1 of alpha, returning the
// image to the value it had before.
Routine PanelChanger::roopsub() {
  show(BlackImage);
  co_await wait(0.2);
  co_await fade(BlackImage, 0.1f, 10, 0.05);
  co_await wait(0.1);
  // Full black: enter room 1 and record that a game exists.
  enterRoom1();
  start_flug = 1;
  // From this write on, OnStartButton asks before wiping and OnContinueButton accepts. The flush
  // follows at once so that the record does not wait for a later save.
  writeKey(keys::kEventStartFlug, 1);
  flush();
  log("セーブしました");
  co_await fade(BlackImage, -0.1f, 10, 0.05);
  hide(BlackImage);
}

// Reads the store again at the tap; without a recorded game it only logs, and the title stays.
void PanelChanger::OnContinueButton() {
  tapPulse(ButtonContinue);
  start_flug = readKey(keys::kEventStartFlug);
  if (start_flug == 1) {
    play(sound03);
    startRoutine(&PanelChanger::ContinueFade);
  } else if (start_flug == 0) {
    log("セーブデータがありません");
  }
}

Routine PanelChanger::ContinueFade() {
  show(BlackImage);
  co_await fade(BlackImage, 0.1f, 10, 0.05);
  // Runs between the two fades, so neither the jump to room 1 nor the restored objects appearing
  // one after another can be seen.
  OnContinueLoad();
  co_await wait(0.1);
  co_await fade(BlackImage, -0.1f, 10, 0.05);
  hide(BlackImage);
}

// The wipe must come before OnStartButton: that method reads the start flag again, finds 0 and
// begins the new game. In the reverse order it would find 1 and open this dialog again.
void PanelChanger::Button_Reset_Yes_Button() {
  hide(Button_Reset);
  OnClickInitialize();
  OnStartButton();
}

void PanelChanger::Button_Reset_No_Button() {
  play(sound02);
  hide(Button_Reset);
}

// Puts back what this component itself controls: field items, close-ups, poster, iron door and its
// own counters. Other components are reset afterwards by resetOtherComponents.
void PanelChanger::OnInitialPanelChange() {
  for (Object* o :
       {Item_ObjectGreen, Item_key, Item_spana, Item_totte, Item_battery, Item_driver, Item_ObjRed, Item_ObjBlue})
    show(o);
  // Uses the table's start state, so a close-up added to kCloseUps is reset here without further
  // code. Some views start shown and must not simply be hidden.
  for (const ViewCloseUps& v : kCloseUps)
    for (const CloseUp& c : v.closeUps) (this->*c.view)->setShown(c.shownAtStart);
  show(Room1_Panel_1_Poster_small);
  show(Room1_Panel_1_Poster_large);
  for (Object* o :
       {Room1_Panel_1_HoleIron, Room1_Panel_1_HoleIro_open4, Room1_Panel_1_HoleKey, Room1_Panel_1_In_Room2_black})
    hide(o);
  poster_flg = 0;
  // Only the numbers change here; the strip itself moves at the next placeStrip call, which for a
  // new game is in enterRoom1.
  position_val = kTitleX;
  position_layer = 0;
  room2_flug = 0;
  start_flug = 0;
  EraseText();
}

// ---- Navigation ----

void PanelChanger::HideArrows() {
  hide(ArrowRight);
  hide(ArrowLeft);
  hide(ArrowBack);
}

void PanelChanger::BackArrows() {
  hide(ArrowRight);
  hide(ArrowLeft);
  show(ArrowBack);
}

// Does more than clear the text: it also points textMassage back at the message line after the
// home dialog has pointed it at its own label.
void PanelChanger::EraseText() { setMessage(textMassageBox, textMassage, ""); }

// Moves the strip without touching position_layer, so a caller that changes layer has to set both.
// With position_val -2000, layer 1 gives (-2000, -2000, 0) and layer 2 gives (-2000, -4000, 0).
void PanelChanger::placeStrip(int layer) { object().position = {static_cast<float>(position_val), layerY(layer), 0}; }

// Shared by both side arrows. The room flag picks the range; with any value other than 0 or 1 the
// message is cleared and the arrow pulses, but the view stays.
void PanelChanger::stepView(Object* arrow, bool right) {
  EraseText();
  tapPulse(arrow);
  int first, last;
  if (room2_flug == 0) {
    first = kRoom1First;
    last = kRoom1Last;
  } else if (room2_flug == 1) {
    first = kRoom2First;
    last = kRoom2Last;
  } else {
    return;
  }
  // Views lie to the right at smaller x; each end wraps to the other.
  const bool wrapped = position_val == (right ? last : first);
  // In room 1, right goes from -2000 to -3000 and from -4000 round to -1000; left from -1000 goes
  // round to -4000. The wrap is decided before the step, so position_val never leaves the room's
  // range when it started on one of its views.
  position_val = wrapped ? (right ? first : last) : position_val + (right ? -kViewStep : kViewStep);
  placeStrip(0);
  play(sound01);
  // Moves in room 2, and the left step that wraps in room 1, are not logged.
  if (room2_flug == 0 && (right || !wrapped)) log(xyLine(position_val, position_layer));
}

void PanelChanger::OnRightArrow() { stepView(ArrowRight, true); }
void PanelChanger::OnLeftArrow() { stepView(ArrowLeft, false); }

// Goes up one layer per tap. From a desk sub-view, layer 2, it hides the four sub-views and
// returns to layer 1, where the desk close-up is still shown because opening a sub-view hides only
// members of its own group.
void PanelChanger::OnBackArrow() {
  EraseText();
  play(sound01);
  // A layer outside 0 to 2 has no place on the strip, so the tap then only clears the message and
  // plays the click.
  if (position_layer < 0 || position_layer > 2) return;
  if (position_layer > 0) {
    // Out of every close-up of this layer, not only the open one.
    for (const ViewCloseUps& v : kCloseUps)
      if (v.layer == position_layer)
        for (const CloseUp& c : v.closeUps)
          if (!c.keptOnBack) hide(this->*c.view);
    // Must follow the loop above, which selects the views by the layer being left; decrementing
    // first would hide the layer the player returns to.
    --position_layer;
    placeStrip(position_layer);
  }
  // Tested on the new layer: back in a room view the side arrows return, while in a close-up only
  // the back arrow makes sense.
  if (position_layer == 0) {
    show(ArrowRight);
    show(ArrowLeft);
    hide(ArrowBack);
  } else {
    show(ArrowBack);
  }
  log(xyLine(position_val, position_layer));
}

// ---- Close-up views ----

void PanelChanger::openCloseUp(const ViewCloseUps& view, const CloseUp& closeUp) {
  // The sound is a pointer to a member, looked up on each tap, so the table can name fields that
  // are filled only in start().
  play(this->*closeUp.sound);
  show(this->*closeUp.view);
  // Neighbours are told apart by address, so closeUp must be an element of view.closeUps. With a
  // copy, no address would match and the view just shown would be hidden again. In the battery box
  // group this also swaps the closed and the open picture, as each hides the other.
  if (view.exclusive)
    for (const CloseUp& other : view.closeUps)
      if (&other != &closeUp) hide(this->*other.view);
  placeStrip(view.layer);
  // OnBackArrow and the home dialog's No button read this value to decide which views to hide and
  // which arrows to bring back.
  position_layer = view.layer;
  BackArrows();
}

// Stays on the current layer: the strip does not move and position_layer keeps its value, so the
// back arrow leaves from wherever the player was.
void PanelChanger::Room1_Panel1_IronHole() {
  EraseText();
  play(sound01);
  show(Room1_Panel_1_HoleIron);
  BackArrows();
}

void PanelChanger::OnClickRoom1_Panel2_DoorNob() {
  play(sound04);
  setMessage(textMassageBox, textMassage, "ドアは開かないようだ");
  log("Click:OnClickRoom1_Panel2_DoorNob");
}

// The first three taps only change the message and raise the count from 0 to 3; the fourth peels
// the poster off. The count is kept in memory only, and the store records just the finished peel.
void PanelChanger::Room1_Panel1_Poster() {
  switch (poster_flg) {
    case 0:
      setMessage(textMassageBox, textMassage, "ただのポスターのようだ");
      poster_flg = 1;
      break;
    case 1:
      setMessage(textMassageBox, textMassage, "ただのポスターに見えるが....");
      poster_flg = 2;
      break;
    case 2:
      setMessage(textMassageBox, textMassage, "....");
      poster_flg = 3;
      break;
    default:
      // The count stops at 3: from then on every tap peels the poster off.
      setMessage(textMassageBox, textMassage, "ポスターをはがすと金庫のような扉が現れた");
      play(sound05);
      hide(Room1_Panel_1_Poster_small);
      hide(Room1_Panel_1_Poster_large);
      // restoreSavedWorld reads this key to hide both poster pictures on Continue.
      writeKey(keys::kEventPoster, 1);
      flush();
      break;
  }
  log("poster_flg = " + std::to_string(poster_flg));
}

// ---- The passage between the rooms ----

void PanelChanger::Room1_Panel_1_In_Room2() {
  EraseText();
  startRoutine(&PanelChanger::sleep);
  // The flag and position_val have to change together: stepView takes the ends of its range from
  // the flag, and a position from the other room would make it wrap in the wrong place.
  room2_flug = 1;
  position_val = kRoom2First;
  placeStrip(0);
  // Back on a room view. If a close-up's layer stayed here, closing the home dialog with No would
  // bring up the back arrow instead of the side arrows.
  position_layer = 0;
}

void PanelChanger::Room2_Panel_2_In_Room1() {
  EraseText();
  startRoutine(&PanelChanger::sleep);
  // Back through the tunnel: room 1's last view.
  position_val = kRoom1Last;
  placeStrip(0);
  room2_flug = 0;
}

// The tunnel in either direction. All arrows, hint and home are away for the 3 s of black, so no
// tap on them can move the strip or open a dialog meanwhile; roopsubFadeWhite brings them back,
// apart from the back arrow.
Routine PanelChanger::sleep() {
  setMessage(textMassageBox, textMassage, "トンネルに入った");
  hide(Button_hint);
  hide(Button_home);
  hide(ArrowRight);
  hide(ArrowLeft);
  hide(ArrowBack);
  play(sound07);
  show(Room1_Panel_1_In_Room2_black);
  log("トンネルを渡る");
  co_await wait(3);
  hide(Room1_Panel_1_In_Room2_black);
  startRoutine(&PanelChanger::roopsubFadeWhite);
}

Routine PanelChanger::roopsubFadeWhite() {
  // The previous run left alpha near 0, so it is set to full before the image is shown again. The
  // fade then takes 100 * 0.01 away over about 1 s.
  setAlpha(WhiteImage, 1);
  show(WhiteImage);
  show(Button_hint);
  show(Button_home);
  show(ArrowRight);
  show(ArrowLeft);
  hide(ArrowBack);
  // The label last taken, not a fresh look-up.
  if (textMassage) textMassage->text = "";
  co_await fade(WhiteImage, -0.01f, 100, 0.01);
  hide(WhiteImage);
}

// ---- Home dialog and ending screen ----

void PanelChanger::OnClickHomeButton() {
  play(sound02);
  for (Object* o : {Home_back, Home_Frame, Home_YES, Home_NO, Home_text}) show(o);
  log("ホームに戻るボタンを押す");
  // This makes textMassage the dialog's label. Until the next setMessage on textMassageBox,
  // anything written through textMassage lands in the dialog.
  setMessage(Home_text, textMassage, "タイトル画面に戻りますか？");
  HideArrows();
}

void PanelChanger::OnClickHome_No_Button() {
  play(sound02);
  for (Object* o : {Home_back, Home_Frame, Home_YES, Home_NO, Home_text}) hide(o);
  // The arrows were all hidden when the dialog opened, so the set matching the current layer has
  // to be chosen again: side arrows in a room view, the back arrow in a close-up.
  if (position_layer == 0) {
    show(ArrowRight);
    show(ArrowLeft);
  } else if (position_layer == 1 || position_layer == 2) {
    show(ArrowBack);
  }
  EraseText();
}

// Returns to the title without touching the store or resetting the other components, so the game
// can be continued from there.
void PanelChanger::OnClickHome_Yes_Button() {
  log("スタート画面に戻ります");
  room2_flug = 0;
  position_val = kTitleX;
  placeStrip(0);
  for (Object* o : {ArrowRight, ArrowLeft, ArrowBack, ItemBox}) hide(o);
  show(Binette_start);
  for (Object* o : {Binette_play, Button_home, Button_hint, Home_back, Home_Frame, Home_YES, Home_NO, Home_text})
    hide(o);
  EraseText();
  // start() hides the button when no game was recorded yet; a game begun since then has set the
  // key, so the button has to be shown here.
  if (readKey(keys::kEventStartFlug, 0) == 1) show(ButtonContinue);
}

// Unlike the way home from a running game, this hides Continue, in line with start(), which hides
// it once kVornickClear_Flg reads 1.
void PanelChanger::OnClearTitleBackButton() {
  log("スタート画面に戻ります");
  position_val = kTitleX;
  placeStrip(0);
  for (Object* o : {ArrowRight, ArrowLeft, ArrowBack, ItemBox}) hide(o);
  show(Binette_start);
  for (Object* o : {Binette_play, Button_home, Button_hint, GameClearImg, ButtonContinue}) hide(o);
}

void PanelChanger::OnClearReviewButton() {
  // An empty result means a malformed setting: both values are logged and nothing is opened. A
  // failed open is only logged as well, so the ending screen stays usable.
  const std::string url = reviewAddress(engine());
  if (url.empty())
    log("ストアのアドレスの設定が正しくありません: review.host=\"" + engine().setting("review.host") +
        "\" review.package=\"" + engine().setting("review.package") + "\"");
  else if (!engine().web().open(url))
    log("ストアのアドレスを開けませんでした: " + url);
}

// ---- Saved progress ----

void PanelChanger::restoreSavedWorld() {
  // The inventory first (the bar was shown just before).
  itemBox_->OnLoadItem();
  // One stored value and the objects it shows or hides. The lists live only as long as the steps
  // array below, so a Step must not be kept beyond this function.
  struct Step {
    const char* key;
    int value;
    const char* line;
    std::initializer_list<Object*> objects;
    bool show;
  };
  // Event rows wait for 1 and item rows for 3, meaning used; an item that is merely held reads 1
  // and matches no row. The poster row is the only one that hides its objects.
  const Step steps[] = {
      {keys::kEventDeskLeftKey, 1, "机左クリア後の状態をロードします", {Room1_Panel_1_DeskLeft_Open}, true},
      {keys::kEventDeskRightKey, 1, "机右クリア後の状態をロードします", {Room1_Panel_1_DeskRight_Open}, true},
      {keys::kItemObjectTotte, 3, "取っ手使用後の状態をロードします", {Room1_Panel_1_DeskCenter_open3}, true},
      {keys::kEventPoster,
       1,
       "ポスタークリア後の状態をロードします",
       {Room1_Panel_1_Poster_small, Room1_Panel_1_Poster_large},
       false},
      {keys::kEventKeyHole,
       1,
       "円形の数字をクリアした後の状態をロードします",
       {Room1_Panel_1_HoleIron_large, Room1_Panel_1_HoleIro_open4, Room1_Panel_1_HoleKey},
       true},
      {keys::kItemObjectKey, 3, "鍵アイテムを使用した後の状態をロードします", {Room1_Panel_1_HoleKey_open}, true},
      {keys::kItemObjectDriver, 3, "ドライバーを使用した後の状態をロードします", {Room1_Panel_3_Box_open2}, true},
      {keys::kItemObjectBattery,
       3,
       "電池を使用した後の状態をロードします",
       {Room1_Panel_2_BBox_set, Room1_Panel_2_Door_Open2_door_open1, Room1_Panel_2_Door_Open2_door_open2},
       true},
      {keys::kItemObjectGreen, 3, "緑石を使用した後の状態をロードします", {DoorPanel_Green}, true},
      {keys::kItemObjectBlue, 3, "青石を使用した後の状態をロードします", {DoorPanel_Blue}, true},
      {keys::kItemObjectRed, 3, "赤石を使用した後の状態をロードします", {DoorPanel_Red}, true},
      {keys::kEventCircleBox, 1, "サークルボックスを開けた後の状態をロードします", {Room2_Panel0_box_large_open}, true},
      {keys::kEventWallBox,
       1,
       "ウォールボックスを開けた後の状態をロードします",
       {Room2_Panel1_wallbox_large_open},
       true},
      {keys::kItemObjectSpana, 3, "スパナを使用後の状態をロードします", {Room2_Panel3_Pipe_Open2}, true},
  };
  for (const Step& s : steps) {
    // Because readKey turns invalid stored values into 0, a damaged key skips its row and leaves
    // those objects as they were.
    if (readKey(s.key) != s.value) continue;
    log(s.line);
    for (Object* o : s.objects) o->setShown(s.show);
  }
}

void PanelChanger::resetOtherComponents() {
  log("アイテムボックスのイニシャライズを行います");
  // The bar is visible only for its own reset and hidden again at once, as it does not belong on
  // the title screen; enterRoom1 shows it when play begins.
  show(ItemBox);
  itemBox_->OnInitialize_ItemBox();
  hide(ItemBox);
  // Shown while the components on and under them are reset, hidden after.
  const std::initializer_list<Object*> containers = {
      Room1_Panel_1_DeskLeft_large,  Room1_Panel_1_DeskLeft_Open,     Room1_Panel_1_DeskCenter_open3,
      Room1_Panel_1_DeskRight_large, Room1_Panel_1_DeskRight_Open,    Room1_Panel_3_Box_open2,
      Room2_Panel0_box_large_open,   Room2_Panel1_wallbox_large_open, Room2_Panel3_Pipe_large,
      Room2_Panel3_Pipe_Open2,       Room1_Panel_1_HoleIron_large};
  for (Object* o : containers) show(o);
  for (item* i : fieldItems_) i->OnInitial_Item();
  circleBox_->OnInitialCircleBox();
  keyHole_->OnInitialKeyHole();
  deskLeft_->OnInitializeDeskLeft();
  deskRight_->OnInitializeDeskRight();
  wallBox_->OnInitialize_wallbox();
  // Everything in the list ends hidden, whatever it was before. This runs after
  // OnInitialPanelChange, so for the close-ups that are in both places the state set here is the
  // one that stays.
  for (Object* o : containers) hide(o);
}

// enterRoom1 has to come first, since it shows the inventory bar that restoreSavedWorld then
// fills.
void PanelChanger::OnContinueLoad() {
  enterRoom1();
  restoreSavedWorld();
}

// The store is emptied last, so a key written by one of the resets would not survive.
// Button_Reset_Yes_Button relies on it being empty when this returns.
void PanelChanger::OnClickInitialize() {
  OnInitialPanelChange();
  resetOtherComponents();
  log("セーブデータを削除しました");
  engine().store().deleteAll();
}

// Registers the class under its own name as text, so renaming the class also changes the name the
// engine's registry knows it by.
VORNICK_COMPONENT(PanelChanger);

}  // namespace game
