// Golden screenshots of the real scene, reached by the taps a player makes
// and compared within a small tolerance (fonts and rounding may differ a
// little between machines). tools/regen-goldens.sh rewrites them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GameHarness.h"
#include "desktop/Screenshot.h"

namespace vk::test {
namespace {

using eng::desktop::Bitmap;

struct Golden {
  const char* name;
  const char* script;  // script lines from a fresh start
};

const char* const kPickUp =
    "tap ButtonStart\nwait 1.4\ntap Room1_Panel_0_cage_Button\nwait 0.5\ntap Item_greenStone\nwait 1";

// Presses that set the iron door's dials from 0000 to 8147.
#define DIALS                                                                                              \
  "tap Room1_Panel_1_HoleIron_dial0\ntap Room1_Panel_1_HoleIron_dial0\ntap Room1_Panel_1_HoleIron_dial0\n" \
  "tap Room1_Panel_1_HoleIron_dial0\ntap Room1_Panel_1_HoleIron_dial0\ntap Room1_Panel_1_HoleIron_dial0\n" \
  "tap Room1_Panel_1_HoleIron_dial0\ntap Room1_Panel_1_HoleIron_dial0\ntap Room1_Panel_1_HoleIron_dial1\n" \
  "tap Room1_Panel_1_HoleIron_dial2\ntap Room1_Panel_1_HoleIron_dial2\ntap Room1_Panel_1_HoleIron_dial2\n" \
  "tap Room1_Panel_1_HoleIron_dial2\ntap Room1_Panel_1_HoleIron_dial3\ntap Room1_Panel_1_HoleIron_dial3\n" \
  "tap Room1_Panel_1_HoleIron_dial3\ntap Room1_Panel_1_HoleIron_dial3\ntap Room1_Panel_1_HoleIron_dial3\n" \
  "tap Room1_Panel_1_HoleIron_dial3\ntap Room1_Panel_1_HoleIron_dial3\n"

const Golden kGoldens[] = {
    {"title", "wait 3"},
    {"room", "tap ButtonStart\nwait 1.4"},
    // The item close-up with its caption, the stone in the first slot.
    {"pickup", kPickUp},
    // The hint dialog over the cage close-up, three lines of Japanese.
    {"hint", "PICKUP\ntap Large_CloseButton\nwait 0.5\ntap Button_hint\nwait 0.3\ntap Hint_YES\nwait 0.5"},
    // The inventory with the stone selected: its frame shown after the pulse.
    {"selected", "PICKUP\ntap Large_CloseButton\nwait 0.5\ntap ArrowBack\ntap box0\nwait 0.5"},
    // The key picked up from the left drawer: the close button below the
    // caption, clear of the three digits.
    {"pickup-drawer",
     "SAVED\nsave EventDeskLeftKey 1\nCONTINUE\ntap ArrowRight\ntap Room1_Panel_1_desk_Button\n"
     "tap Room1_Panel_1_DeskLeft_Button\ntap Item_key\nwait 1"},
    // The hint message over the colour lock: the circles stay in sight.
    {"hint-lock",
     "SAVED\nCONTINUE\ntap ArrowRight\ntap Room1_Panel_1_desk_Button\ntap Room1_Panel_1_DeskRight_Button\n"
     "tap Button_hint\nwait 0.3\ntap Hint_YES\nwait 0.5"},
    // The safe door half open: the frames shown before it are covered whole.
    {"safe-opening", "SAVED\nsave EventPoster 1\nCONTINUE\nIRONDOOR\n" DIALS "wait 3.1"},
    // The screwdriver at work: the controls are hidden and their places show dimmed.
    {"busy-screwdriver",
     "SAVED\nsave ItemObjectDriver 1\nCONTINUE\ntap ArrowLeft\ntap Room1_Panel_3_Box_Button\n"
     "tap box5\ntap Room1_Panel_3_Box_Lid\nwait 1"},
    // Walking through the tunnel: the black cover shows the tunnel from inside.
    {"tunnel-walk",
     "SAVED\nsave EventPoster 1\nsave EventKeyHole 1\nsave ItemObjectKey 3\nCONTINUE\nIRONDOOR\n"
     "tap Room1_Panel_1_HoleKey_open\nwait 1"},
    // The key used: the tunnel ring hides the keyhole plate.
    {"keyhole-tunnel",
     "SAVED\nsave EventPoster 1\nsave EventKeyHole 1\nsave ItemObjectKey 1\nCONTINUE\nIRONDOOR\n"
     "tap box1\ntap Room1_Panel_1_HoleKey\nwait 0.3"},
    // The desk with its three drawers open and their items still in them.
    {"desk-open",
     "SAVED\nsave EventDeskLeftKey 1\nsave EventDeskRightKey 1\nsave ItemObjectTotte 3\nCONTINUE\ntap ArrowRight\n"
     "tap Room1_Panel_1_desk_Button\nwait 0.3"},
    // The centre drawer opened with the handle: front, handle and tray, as the other drawers.
    {"desk-centre-open",
     "SAVED\nsave ItemObjectTotte 3\nCONTINUE\ntap ArrowRight\ntap Room1_Panel_1_desk_Button\n"
     "tap Room1_Panel_1_DeskCenter_Button\nwait 0.3"},
    // A continued game's room view: the open drawers (the key taken) and the
    // tunnel in the open safe, before any close-up has been visited.
    {"room-desk-tunnel",
     "SAVED\nsave EventDeskLeftKey 1\nsave EventDeskRightKey 1\nsave ItemObjectTotte 3\nsave EventPoster 1\n"
     "save EventKeyHole 1\nsave ItemObjectKey 3\nCONTINUE\ntap ArrowRight\nwait 0.3"},
    // The battery box with its lid up in the room view, once opened.
    {"battery-box-lid",
     "tap ButtonStart\nwait 1.4\ntap ArrowRight\ntap ArrowRight\ntap Room1_Panel_2_BBox_Button\n"
     "tap Room1_Panel_2_BBox_Lid_Button\ntap ArrowBack\nwait 0.3"},
    // The colour lock's drawer open in a continued game: the circles show the
    // colours that opened it, as after the solve.
    {"drawer-continued",
     "SAVED\nsave EventDeskRightKey 1\nCONTINUE\ntap ArrowRight\ntap Room1_Panel_1_desk_Button\n"
     "tap Room1_Panel_1_DeskRight_Button\nwait 0.3"},
    // Room 2's box in its room view with two dials turned, as in its close-up.
    {"room2-dials",
     "tap ButtonStart\nwait 1.4\ncall PanelChanger.Room1_Panel_1_In_Room2\nwait 5\ntap Room2_Panel0_Box_Button\n"
     "tap Room2_Panel0_box_button_left\ntap Room2_Panel0_box_button_left\ntap Room2_Panel0_box_button_center\n"
     "tap ArrowBack\nwait 0.3"},
    // The wall box in its room view with two rows pressed, as in its close-up.
    {"room2-grid",
     "tap ButtonStart\nwait 1.4\ncall PanelChanger.Room1_Panel_1_In_Room2\nwait 5\ntap ArrowRight\n"
     "tap Room2_Panel1_wallbox_Button\ntap Room2_Panel1_wallbox_row0\ntap Room2_Panel1_wallbox_row1\n"
     "tap ArrowBack\nwait 0.3"},
    // The exit door open for good: the controls stay hidden and no dimmed place is left.
    {"door-open",
     "SAVED\nsave ItemObjectGreen 1\nsave ItemObjectRed 1\nsave ItemObjectBlue 1\nCONTINUE\ntap ArrowRight\n"
     "tap ArrowRight\ntap Room1_Panel_2_DoorPanel_Button\ntap box0\ntap DoorPanel_Place_Green\ntap box6\n"
     "tap DoorPanel_Place_Red\ntap box7\ntap DoorPanel_Place_Blue\nwait 5.5"},
};

// Stand-ins in the scripts: a pick-up, a saved game continued, the way to the
// iron door's dials.
const std::pair<const char*, const char*> kParts[] = {
    {"PICKUP", kPickUp},
    {"SAVED", "save EventStartFlug 1"},
    {"CONTINUE", "relaunch\ntap ButtonContinue\nwait 1.4"},
    {"IRONDOOR", "tap ArrowRight\ntap Room1_Panel_1_Hole_Button\ntap Room1_Panel_1_IronHole_Button"},
};

std::string scriptOf(const Golden& g) {
  std::string s = g.script;
  for (auto& [part, lines] : kParts)
    if (auto at = s.find(part); at != std::string::npos) s.replace(at, std::string(part).size(), lines);
  return s;
}

// Share of pixels whose channels differ by more than `slack`.
double differing(const Bitmap& a, const Bitmap& b, int slack) {
  size_t n = 0;
  for (size_t i = 0; i < a.argb.size(); ++i)
    for (int shift : {0, 8, 16}) {
      const int d = int(a.argb[i] >> shift & 0xFF) - int(b.argb[i] >> shift & 0xFF);
      if (d > slack || d < -slack) {
        ++n;
        break;
      }
    }
  return static_cast<double>(n) / a.argb.size();
}

class Goldens : public ::testing::TestWithParam<Golden> {};

TEST_P(Goldens, MatchWithinTolerance) {
  const Golden& g = GetParam();
  GameHarness game;
  game.script(scriptOf(g));
  const std::string path = std::string(VORNICK_GOLDEN_DIR) + "/" + g.name + ".png";
  std::string error;
  if (std::getenv("VORNICK_REGEN_GOLDENS")) {
    ASSERT_TRUE(eng::desktop::writeScreenshot(game.engine().scene(), assetDir(), path, eng::desktop::kScreenshotWidth,
                                              eng::desktop::kScreenshotHeight, error))
        << error;
    GTEST_SKIP() << "rewrote " << path;
  }
  Bitmap want, got;
  ASSERT_TRUE(eng::desktop::readPng(path, want, error)) << error << " (tools/regen-goldens.sh makes it)";
  ASSERT_TRUE(eng::desktop::renderFrame(game.engine().scene(), assetDir(), want.width, want.height, got, error))
      << error;
  // A missing caption is about 0.2% of the frame; font hinting differences
  // between machines stay far below 0.05%.
  const double share = differing(want, got, 32);
  if (share > 0.0005) {
    const std::string actual = ::testing::TempDir() + "/" + g.name + ".actual.png";
    eng::desktop::writeScreenshot(game.engine().scene(), assetDir(), actual, want.width, want.height, error);
    FAIL() << g.name << ": " << share * 100 << "% of pixels differ; this frame is in " << actual;
  }
}

INSTANTIATE_TEST_SUITE_P(Scene, Goldens, ::testing::ValuesIn(kGoldens), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (c == '-') c = '_';
  return n;
});

}  // namespace
}  // namespace vk::test
