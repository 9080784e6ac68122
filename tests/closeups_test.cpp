// Close-up views, the poster, the iron door and the door knob, the home dialog
// and the ending screen, played through taps on the real scene.

#include <cstdlib>
#include <string>
#include <vector>

#include "GameHarness.h"

namespace vk::test {
namespace {

// What the view strip played since the last look, as source numbers (1 is
// sound01).
std::vector<int> stripSounds(GameHarness& g) {
  // The look uses up the harness's list, so entries from other objects are dropped here too and a
  // later g.sounds() does not bring them back.
  std::vector<int> out;
  for (auto& s : g.sounds())
    if (s["object"] == "ViewStrip") out.push_back(s["index"].get<int>());
  return out;
}

std::string message(GameHarness& g) { return g.engine().scene().get("textMassageBox")->label->text; }

// The views lie side by side on one strip that moves as a whole: x selects the room view, y the
// close-up layer. Comparing the whole position catches a move along the wrong axis as well.
json stripPos(GameHarness& g) { return g.object("ViewStrip")["pos"]; }

// The two side arrows are expected to agree, so one flag covers both. The trace text names the
// moment, since one test may call this several times.
void arrows(GameHarness& g, bool side, bool back, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(g.visible("ArrowRight"), side);
  EXPECT_EQ(g.visible("ArrowLeft"), side);
  EXPECT_EQ(g.visible("ArrowBack"), back);
}

// Taps the right arrow n times from view 0 of room 1, clearing what it played.
void goToView(GameHarness& g, int n) {
  // goToRoom2 calls this as well, so the taps count from view 0 of whichever room is on show. With
  // n at 0 nothing is tapped and only the recorded sounds and log are emptied.
  for (int i = 0; i < n; ++i) g.run("tap ArrowRight");
  g.run("sounds");
  g.run("log");
}

// Room 2 through the tunnel's handler (room 1's end comes with the key), once
// the cover and the flash are over.
void goToRoom2(GameHarness& g, int n) {
  g.run("call PanelChanger.Room1_Panel_1_In_Room2");
  g.run("wait 5");
  goToView(g, n);
}

// One row of the table below. The layer is 1 for a close-up and 2 for a view inside a close-up; it
// gives both the expected height of the strip and the number of back taps needed to return to the
// room.
struct ViewCase {
  int room, view;
  std::vector<std::string> path;  // hotspots tapped before the one under test
  std::string hotspot;
  std::string shows;
  std::vector<std::string> hides;
  int layer;
  int sound;
};

// Room, view, hotspots on the way, the hotspot, shows, hides, layer, sound.
// clang-format off
const std::vector<ViewCase> kViews = {
    {1, 0, {}, "Room1_Panel_0_hint1_Button", "Room1_Panel_0_hint1_large",
     {"Room1_Panel_0_hint2_large", "Room1_Panel_0_cage_large"}, 1, 1},
    {1, 0, {}, "Room1_Panel_0_hint2_Button", "Room1_Panel_0_hint2_large",
     {"Room1_Panel_0_hint1_large", "Room1_Panel_0_cage_large"}, 1, 1},
    {1, 0, {}, "Room1_Panel_0_cage_Button", "Room1_Panel_0_cage_large",
     {"Room1_Panel_0_hint1_large", "Room1_Panel_0_hint2_large"}, 1, 1},
    {1, 1, {}, "Room1_Panel_1_desk_Button", "Room1_Panel_1_Desk_large",
     {"Room1_Panel_1_Hole_large"}, 1, 1},
    {1, 1, {}, "Room1_Panel_1_Hole_Button", "Room1_Panel_1_Hole_large",
     {"Room1_Panel_1_Desk_large"}, 1, 1},
    {1, 1, {"Room1_Panel_1_desk_Button"}, "Room1_Panel_1_DeskHint_Button", "Room1_Panel_1_DeskHint_large",
     {"Room1_Panel_1_DeskLeft_large", "Room1_Panel_1_DeskCenter_large", "Room1_Panel_1_DeskRight_large"}, 2, 1},
    {1, 1, {"Room1_Panel_1_desk_Button"}, "Room1_Panel_1_DeskLeft_Button", "Room1_Panel_1_DeskLeft_large",
     {"Room1_Panel_1_DeskHint_large", "Room1_Panel_1_DeskCenter_large", "Room1_Panel_1_DeskRight_large"}, 2, 1},
    {1, 1, {"Room1_Panel_1_desk_Button"}, "Room1_Panel_1_DeskCenter_Button", "Room1_Panel_1_DeskCenter_large",
     {"Room1_Panel_1_DeskHint_large", "Room1_Panel_1_DeskLeft_large", "Room1_Panel_1_DeskRight_large"}, 2, 1},
    {1, 1, {"Room1_Panel_1_desk_Button"}, "Room1_Panel_1_DeskRight_Button", "Room1_Panel_1_DeskRight_large",
     {"Room1_Panel_1_DeskHint_large", "Room1_Panel_1_DeskLeft_large", "Room1_Panel_1_DeskCenter_large"}, 2, 1},
    {1, 2, {}, "Room1_Panel_2_Hint_Button", "Room1_Panel_2_Hint1_large",
     {"Room1_Panel_2_DoorPanel_large", "Room1_Panel_2_BBox_large", "Room1_Panel_2_BBox_large_open"}, 1, 1},
    {1, 2, {}, "Room1_Panel_2_DoorPanel_Button", "Room1_Panel_2_DoorPanel_large",
     {"Room1_Panel_2_Hint1_large", "Room1_Panel_2_BBox_large", "Room1_Panel_2_BBox_large_open"}, 1, 1},
    {1, 2, {}, "Room1_Panel_2_BBox_Button", "Room1_Panel_2_BBox_large",
     {"Room1_Panel_2_DoorPanel_large", "Room1_Panel_2_Hint1_large", "Room1_Panel_2_BBox_large_open"}, 1, 1},
    {1, 2, {"Room1_Panel_2_BBox_Button"}, "Room1_Panel_2_BBox_Lid_Button", "Room1_Panel_2_BBox_large_open",
     {"Room1_Panel_2_DoorPanel_large", "Room1_Panel_2_Hint1_large", "Room1_Panel_2_BBox_large"}, 1, 6},
    {1, 3, {}, "Room1_Panel_3_hint1_Button", "Room1_Panel_3_Hint1_large",
     {"Room1_Panel_3_Hint2_large", "Room1_Panel_3_Box_large"}, 1, 1},
    {1, 3, {}, "Room1_Panel_3_hint2_Button", "Room1_Panel_3_Hint2_large",
     {"Room1_Panel_3_Hint1_large", "Room1_Panel_3_Box_large"}, 1, 1},
    {1, 3, {}, "Room1_Panel_3_Box_Button", "Room1_Panel_3_Box_large",
     {"Room1_Panel_3_Hint1_large", "Room1_Panel_3_Hint2_large"}, 1, 1},
    {2, 0, {}, "Room2_Panel0_Box_Button", "Room2_Panel0_box_large",
     {}, 1, 1},
    {2, 1, {}, "Room2_Panel1_hint_Button", "Room2_Panel1_hint_large",
     {}, 1, 1},
    {2, 1, {}, "Room2_Panel1_wallbox_Button", "Room2_Panel1_wallbox_large",
     {}, 1, 1},
    {2, 2, {}, "Room2_Panel2_hint1_Button", "Room2_Panel2_hint1_large",
     {}, 1, 1},
    {2, 3, {}, "Room2_Panel3_Pipe_Button", "Room2_Panel3_Pipe_large",
     {}, 1, 1},
};
// clang-format on

TEST(Closeups, EachHotspotOpensItsViewAndHidesItsNeighbours) {
  // Each row gets its own harness, so nothing that one row opens, shows or writes can affect the
  // next.
  for (const ViewCase& c : kViews) {
    SCOPED_TRACE(c.hotspot);
    GameHarness g;
    g.newGame();
    if (c.room == 1)
      goToView(g, c.view);
    else
      goToRoom2(g, c.view);
    // Room 1's views sit at -1000 to -4000 and room 2's follow at -5000 to -8000. View 1 of room 1
    // gives -1000 * (1 + 1) = -2000, and view 3 of room 2 gives -1000 * (3 + 5) = -8000.
    const int x = -1000 * (c.view + (c.room == 1 ? 1 : 5));
    for (const std::string& p : c.path) g.run("tap " + p);
    // Neighbours shown beforehand, so that hiding them shows; a message
    // written before must survive the open.
    for (const std::string& h : c.hides) g.engine().scene().get(h)->show();
    g.engine().scene().get("textMassageBox")->label->text = "メモ";
    // The taps on the way play sounds of their own: the desk rows open the desk first, with sound
    // 1. Emptying the list here leaves just the sound of the hotspot under test for the comparison
    // below.
    g.run("sounds");

    g.run("tap " + c.hotspot);

    EXPECT_TRUE(g.visible(c.shows));
    for (const std::string& h : c.hides) EXPECT_FALSE(g.object(h)["shown"].get<bool>()) << h;
    // The strip drops 2000 per layer, so a desk drawer (layer 2) is expected at -4000 while x
    // stays at the room view's place.
    EXPECT_EQ(stripPos(g), json({x, c.layer == 1 ? -2000 : -4000, 0}));
    EXPECT_EQ(g.state("PanelChanger", "position_val"), x);
    EXPECT_EQ(g.state("PanelChanger", "position_layer"), c.layer);
    EXPECT_EQ(stripSounds(g), std::vector<int>{c.sound});
    arrows(g, false, true, "after the open");
    EXPECT_EQ(message(g), "メモ");

    // Back to the room view: the view is put away with every other close-up
    // but the opened battery box, which back leaves alone.
    for (int i = 0; i < c.layer; ++i) g.run("tap ArrowBack");
    EXPECT_EQ(g.object(c.shows)["shown"].get<bool>(), c.shows == "Room1_Panel_2_BBox_large_open");
    // Coming back undoes the drop alone: x is still that of the view the player left, not of view
    // 0.
    EXPECT_EQ(stripPos(g), json({x, 0, 0}));
  }
}

// Every hotspot in the rooms and close-ups that calls the view controller.
std::vector<eng::Object*> hotspots(GameHarness& g) {
  // Picks objects whose name starts with "Room" and whose button has at least one call into
  // PanelChanger. The pointers belong to the harness's scene, so the list must not outlive the
  // harness.
  std::vector<eng::Object*> out;
  g.engine().scene().forEach([&](eng::Object& o) {
    if (!o.button || o.name().rfind("Room", 0) != 0) return;
    // The kind is tested first, so the component is looked at for Call bindings only.
    for (auto& b : o.button->onTap)
      if (b.kind == eng::Binding::Kind::Call && b.component->type().name == "PanelChanger") {
        out.push_back(&o);
        // A button with two such calls would be listed twice without this.
        break;
      }
  });
  return out;
}

// Tries the one point a tap would use, the object's centre. An object covered there counts as out
// of reach even if its edges are free, and so does one whose centre is off screen.
bool reachable(GameHarness& g, eng::Object& o) {
  eng::Engine& e = g.engine();
  const eng::Vec2 at = e.screenCentre(o);
  return o.visible() && e.onScreen(at) && e.hitTest(at) == &o;
}

// The walk starts at the object itself, so an object counts as inside its own name. It ends with
// false once the parents run out, which also covers a null object.
bool inside(const eng::Object* o, const std::string& ancestor) {
  for (; o; o = o->parent())
    if (o->name() == ancestor) return true;
  return false;
}

// Checks both directions in every view: the view's own visible hotspots can be tapped, and those
// of the other seven views cannot.
TEST(Closeups, RoomViewHotspotsAreReachableOnlyInTheirOwnView) {
  GameHarness g;
  g.newGame();
  const auto all = hotspots(g);
  // A floor, not the exact count: it stops the test when the filter in hotspots() finds too little
  // for the checks below to mean much.
  ASSERT_GE(all.size(), 20u);
  const char* views[] = {"Room1_Panel_0", "Room1_Panel_1", "Room1_Panel_2", "Room1_Panel_3",
                         "Room2_Panel0",  "Room2_Panel1",  "Room2_Panel2",  "Room2_Panel3"};
  for (int v = 0; v < 8; ++v) {
    // Each pass starts from the view the pass before left. View 0 needs no move, entry 4 crosses
    // into room 2 and lands on its first view, and the other passes go one view to the right.
    if (v == 4) {
      g.run("call PanelChanger.Room1_Panel_1_In_Room2");
      g.run("wait 5");
    } else if (v != 0) {
      g.run("tap ArrowRight");
    }
    // Without this count a view whose hotspots had all vanished would pass, because nothing would
    // be expected to be reachable and nothing would be.
    int own = 0;
    for (eng::Object* o : all) {
      // Hotspots that other parts of the game show later stay out of reach.
      const bool mine = inside(o, views[v]) && o->visible();
      own += mine;
      EXPECT_EQ(reachable(g, *o), mine) << o->name() << " in " << views[v];
    }
    EXPECT_GT(own, 0) << views[v];
  }
}

// Goes down two layers and up again one at a time: y runs -4000, -2000, 0 while x stays at -2000.
TEST(Closeups, BackLeavesADeskSubViewThenTheDeskCloseUp) {
  GameHarness g;
  g.newGame();
  goToView(g, 1);
  g.script("tap Room1_Panel_1_desk_Button\ntap Room1_Panel_1_DeskLeft_Button\nsounds");
  g.engine().scene().get("textMassageBox")->label->text = "メモ";

  g.run("tap ArrowBack");
  EXPECT_EQ(stripPos(g), json({-2000, -2000, 0}));
  EXPECT_EQ(g.state("PanelChanger", "position_layer"), 1);
  EXPECT_TRUE(g.visible("Room1_Panel_1_Desk_large"));
  EXPECT_FALSE(g.visible("Room1_Panel_1_DeskLeft_large"));
  arrows(g, false, true, "back at the desk");
  // Opening a view keeps the message, as the table test checks, but going back empties it.
  EXPECT_EQ(message(g), "");
  EXPECT_EQ(stripSounds(g), std::vector<int>{1});
  // The desk must still work after the return, so another drawer is opened from it and left again
  // before the desk itself is closed.
  g.run("tap Room1_Panel_1_DeskRight_Button");
  EXPECT_TRUE(g.visible("Room1_Panel_1_DeskRight_large"));
  g.run("tap ArrowBack");

  g.run("tap ArrowBack");
  EXPECT_EQ(stripPos(g), json({-2000, 0, 0}));
  EXPECT_EQ(g.state("PanelChanger", "position_layer"), 0);
  arrows(g, true, false, "back in the room");
  // Every close-up goes, not only the open one; the battery box's open view stays.
  for (const char* v : {"Room1_Panel_0_cage_large", "Room1_Panel_1_Desk_large", "Room1_Panel_1_Hole_large"})
    EXPECT_FALSE(g.object(v)["shown"].get<bool>()) << v;
  // This test never opens the battery box, so its open view being shown does not come from a tap
  // here; going back merely leaves it as it was.
  EXPECT_TRUE(g.object("Room1_Panel_2_BBox_large_open")["shown"].get<bool>());
  // Just the last line is compared, since the earlier taps may have logged lines too. It reports
  // the strip's place after the final back.
  EXPECT_TRUE(g.logLines().back() == "X=-2000 Y=0");
}

// Follows poster_flg through the taps: 1, 2 and 3 with a message each time, then the tear, which
// leaves it at 3.
TEST(Closeups, PosterGivesWayOnTheFourthTapAndRevealsTheIronDoor) {
  GameHarness g;
  g.newGame();
  goToView(g, 1);
  g.script("tap Room1_Panel_1_Hole_Button\nsounds\nlog");
  // While the poster hangs, the iron door's button exists but lies beneath it, so the tap is
  // refused as covered. After the tear the same tap has to work.
  EXPECT_NE(g.runError("tap Room1_Panel_1_IronHole_Button").find("covered"), std::string::npos);

  const char* texts[] = {"ただのポスターのようだ", "ただのポスターに見えるが....", "...."};
  for (int i = 0; i < 3; ++i) {
    g.run("tap Room1_Panel_1_Poster_Button");
    EXPECT_EQ(message(g), texts[i]);
    EXPECT_EQ(g.state("PanelChanger", "poster_flg"), i + 1);
    // Looks at sounds from all objects, not just the strip's: the taps before the tear are silent.
    EXPECT_TRUE(g.sounds().empty());
    EXPECT_TRUE(g.visible("Room1_Panel_1_Poster_large"));
    EXPECT_EQ(g.logLines(), json({"poster_flg = " + std::to_string(i + 1)}));
  }
  // The value is -1 before the tear and 1 right after it, with no wait or relaunch between, so the
  // fourth tap itself has to get the event written out.
  EXPECT_EQ(g.flushed("EventPoster"), -1);

  g.run("tap Room1_Panel_1_Poster_Button");
  EXPECT_EQ(message(g), "ポスターをはがすと金庫のような扉が現れた");
  EXPECT_EQ(stripSounds(g), std::vector<int>{5});
  EXPECT_FALSE(g.visible("Room1_Panel_1_Poster_large"));
  EXPECT_FALSE(g.object("Room1_Panel_1_Poster_small")["shown"].get<bool>());
  EXPECT_EQ(g.flushed("EventPoster"), 1);
  EXPECT_EQ(g.state("PanelChanger", "poster_flg"), 3);
  // The refusal differs from the one above: the poster is no longer there to be tapped, rather
  // than being hidden behind something.
  EXPECT_NE(g.runError("tap Room1_Panel_1_Poster_Button").find("not visible"), std::string::npos);

  // The iron door behind: the overlay clears the message and keeps the place.
  g.run("tap Room1_Panel_1_IronHole_Button");
  EXPECT_TRUE(g.visible("Room1_Panel_1_HoleIron"));
  EXPECT_EQ(message(g), "");
  EXPECT_EQ(stripSounds(g), std::vector<int>{1});
  // The iron door is laid over the close-up instead of being a deeper layer: the strip does not
  // move and the layer stays 1, so a single back leads to the room.
  EXPECT_EQ(stripPos(g), json({-2000, -2000, 0}));
  EXPECT_EQ(g.state("PanelChanger", "position_layer"), 1);
  arrows(g, false, true, "overlay");
  // The back action leaves the overlay shown; it comes back with the close-up.
  g.script("tap ArrowBack\ntap Room1_Panel_1_Hole_Button");
  EXPECT_TRUE(g.visible("Room1_Panel_1_HoleIron"));
}

TEST(Closeups, DoorKnobOnlySaysTheDoorWillNotOpen) {
  GameHarness g;
  g.newGame();
  goToView(g, 2);
  // Two rounds show that the knob keeps no count, unlike the poster: message, sound and log line
  // are the same both times.
  for (int i = 0; i < 2; ++i) {
    g.run("tap Room1_Panel_2_DoorNob_Button");
    EXPECT_EQ(message(g), "ドアは開かないようだ");
    EXPECT_EQ(stripSounds(g), std::vector<int>{4});
    EXPECT_EQ(g.logLines(), json({"Click:OnClickRoom1_Panel2_DoorNob"}));
  }
  EXPECT_EQ(stripPos(g), json({-3000, 0, 0}));
  EXPECT_EQ(g.state("PanelChanger", "position_layer"), 0);
  arrows(g, true, false, "knob");
  // The knob changes no saved value, so nothing may be waiting to be written.
  EXPECT_EQ(g.run("store")["pending"], json::object());
}

// ---- Home dialog ----

const char* kDialog[] = {"Home_back", "Home_Frame", "Home_YES", "Home_NO", "Home_text"};

TEST(HomeDialog, NoReturnsToTheArrowsOfTheLayer) {
  struct Case {
    std::vector<std::string> path;
    bool side, back;
  };
  // The three paths end at layers 0, 1 and 2. Only layer 0 gets the side arrows back; the other
  // two get the back arrow.
  const Case cases[] = {
      {{}, true, false},
      {{"Room1_Panel_1_desk_Button"}, false, true},
      {{"Room1_Panel_1_desk_Button", "Room1_Panel_1_DeskCenter_Button"}, false, true},
  };
  for (const Case& c : cases) {
    // The path length is 0, 1 or 2 here, which is enough to tell the cases apart in a failure.
    SCOPED_TRACE(c.path.size());
    GameHarness g;
    g.newGame();
    goToView(g, 1);
    for (const auto& p : c.path) g.run("tap " + p);
    g.engine().scene().get("textMassageBox")->label->text = "メモ";
    g.run("sounds");

    g.run("tap Button_home");
    for (const char* o : kDialog) EXPECT_TRUE(g.visible(o)) << o;
    EXPECT_EQ(g.engine().scene().get("Home_text")->label->text, "タイトル画面に戻りますか？");
    // Opening the dialog leaves the message alone; it is the No below that empties it.
    EXPECT_EQ(message(g), "メモ");
    EXPECT_EQ(stripSounds(g), std::vector<int>{2});
    arrows(g, false, false, "dialog open");
    EXPECT_TRUE(g.visible("Button_home"));
    EXPECT_TRUE(g.visible("Button_hint"));
    // The backdrop keeps the room's hotspots out of reach.
    if (c.path.empty()) {
      EXPECT_NE(g.runError("tap Room1_Panel_1_Hole_Button").find("covered by \"Home_back\""), std::string::npos);
    }

    g.run("tap Home_NO");
    for (const char* o : kDialog) EXPECT_FALSE(g.visible(o)) << o;
    arrows(g, c.side, c.back, "after No");
    EXPECT_EQ(message(g), "");
    EXPECT_EQ(stripSounds(g), std::vector<int>{2});
  }
}

TEST(HomeDialog, YesReturnsToTheTitleKeepingTheLayerAndTheStore) {
  GameHarness g;
  g.newGame();
  goToRoom2(g, 0);
  g.run("tap Room2_Panel0_Box_Button");
  // Taken before the dialog opens, so the comparison after Yes covers both opening it and
  // answering it.
  const json before = g.run("store");
  // Drops the dialog's opening sound and log, so that the checks after Yes see what Yes alone
  // does.
  g.script("tap Button_home\nsounds\nlog");
  g.engine().scene().get("textMassageBox")->label->text = "メモ";

  g.run("tap Home_YES");
  EXPECT_EQ(stripPos(g), json({0, 0, 0}));
  EXPECT_EQ(g.state("PanelChanger", "position_val"), 0);
  EXPECT_EQ(g.state("PanelChanger", "room2_flug"), 0);
  // The strip is back at y 0 but the layer still says 1, left over from the box close-up. The
  // steps after Continue depend on this.
  EXPECT_EQ(g.state("PanelChanger", "position_layer"), 1);
  arrows(g, false, false, "title");
  for (const char* o : {"ItemBox", "Binette_play", "Button_home", "Button_hint"}) EXPECT_FALSE(g.visible(o)) << o;
  for (const char* o : kDialog) EXPECT_FALSE(g.visible(o)) << o;
  EXPECT_TRUE(g.visible("Binette_start"));
  EXPECT_TRUE(g.visible("ButtonContinue"));
  // Yes is silent, whereas opening the dialog and answering No each play sound 2.
  EXPECT_TRUE(g.sounds().empty());
  EXPECT_EQ(g.logLines(), json({"スタート画面に戻ります"}));
  EXPECT_EQ(message(g), "");
  EXPECT_EQ(g.run("store"), before);
  // The close-up stays shown, off screen.
  EXPECT_TRUE(g.object("Room2_Panel0_box_large")["shown"].get<bool>());

  // Continue puts the player in room 1 with the side arrows, the layer still
  // 1: No in the dialog then shows the back arrow, and back the side arrows.
  g.run("tap ButtonContinue");
  g.run("wait 1.2");
  arrows(g, true, false, "continued");
  // Shows that Continue really put the strip at room 1's first view: one step right of -1000 is
  // -2000.
  g.run("tap ArrowRight");
  EXPECT_EQ(stripPos(g), json({-2000, 0, 0}));
  g.script("tap Button_home\ntap Home_NO");
  arrows(g, false, true, "No at layer 1");
  g.run("tap ArrowBack");
  arrows(g, true, false, "back");
  EXPECT_EQ(g.state("PanelChanger", "position_layer"), 0);
}

TEST(HomeDialog, YesLeavesContinueAloneWithoutAStartedGame) {
  GameHarness g;
  g.newGame();
  // Set after newGame so that the title is reached with the start event at 0. In the test above
  // the event is left alone and Continue does appear.
  g.run("save EventStartFlug 0");
  g.script("tap Button_home\ntap Home_YES");
  EXPECT_TRUE(g.visible("Binette_start"));
  EXPECT_FALSE(g.visible("ButtonContinue"));
}

// ---- Ending screen ----

// The ending as the door's clear sequence leaves it: room 1's exit door, the
// ending screen on top.
void showEnding(GameHarness& g) {
  g.newGame();
  goToView(g, 2);
  // The knob is tapped for its message, which the title-back test later expects to find unchanged.
  g.run("tap Room1_Panel_2_DoorNob_Button");
  // The screen is shown directly and the clear flag saved by hand, so these tests do not have to
  // play the whole door sequence.
  g.engine().scene().get("GameClearImg")->show();
  g.run("save VornickClear_Flg 1");
  g.script("sounds\nlog");
}

TEST(EndingScreen, TitleBackLeavesContinueHiddenAndTheRestAsItWas) {
  GameHarness g;
  showEnding(g);
  EXPECT_NE(g.runError("tap Button_home").find("covered"), std::string::npos);

  g.run("tap GameClear_TitleBack");
  EXPECT_EQ(stripPos(g), json({0, 0, 0}));
  EXPECT_EQ(g.state("PanelChanger", "position_val"), 0);
  EXPECT_FALSE(g.visible("GameClearImg"));
  EXPECT_FALSE(g.visible("ButtonContinue"));
  EXPECT_TRUE(g.visible("ButtonStart"));
  EXPECT_TRUE(g.visible("Binette_start"));
  for (const char* o : {"ItemBox", "Binette_play", "Button_home", "Button_hint"}) EXPECT_FALSE(g.visible(o)) << o;
  arrows(g, false, false, "title");
  // Unlike Yes in the home dialog, this way back to the title does not empty the message.
  EXPECT_EQ(message(g), "ドアは開かないようだ");
  // The start event is still set although Continue is hidden: the finished game's data is kept
  // until the player confirms a new start.
  EXPECT_EQ(g.flushed("EventStartFlug"), 1);
  EXPECT_TRUE(g.sounds().empty());
  // Start now asks before wiping the finished game.
  g.run("tap ButtonStart");
  EXPECT_TRUE(g.visible("Button_Reset"));
}

TEST(EndingScreen, ReviewOpensTheStorePageAndNothingElse) {
  GameHarness g;
  showEnding(g);
  g.run("tap GameClear_Review");
  EXPECT_EQ(g.run("opened")["opened"], json({"https://play.google.com/store/apps/details?id=jp.vornick.escape"}));
  EXPECT_TRUE(g.visible("GameClearImg"));
  // Still room 1's view 2, -1000 * (2 + 1), so opening the page moved nothing behind the ending
  // screen.
  EXPECT_EQ(g.state("PanelChanger", "position_val"), -3000);
  EXPECT_TRUE(g.sounds().empty());
}

TEST(EndingScreen, ReviewAddressComesFromTheSettingsAndOddOnesAreNeverOpened) {
  struct Case {
    std::string host, package, opened;
  };
  // An empty last field means that no address may be opened. The first row is well formed; each
  // later one spoils either the host or the package and keeps the other valid, so a refusal points
  // to that one field.
  const Case cases[] = {
      {"store.example.org", "com.example.game", "https://store.example.org/store/apps/details?id=com.example.game"},
      {"http://evil.example", "jp.vornick.escape", ""},
      {"evil.example/x?id=1#", "jp.vornick.escape", ""},
      {"user@evil.example", "jp.vornick.escape", ""},
      {"", "jp.vornick.escape", ""},
      {".", "jp.vornick.escape", ""},
      {"-evil.example", "jp.vornick.escape", ""},
      {"play.google.com", "", ""},
      {"play.google.com", "jp.vornick&x=1", ""},
      {"play.google.com", "jp vornick", ""},
      {"play.google.com", "jp..vornick", ""},
      {"play.google.com", "jp.1vornick", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + " " + c.package);
    GameHarness g;
    // Both settings are replaced before the tap, which has to build the address from their current
    // values.
    g.engine().settings["review.host"] = c.host;
    g.engine().settings["review.package"] = c.package;
    showEnding(g);
    g.run("tap GameClear_Review");
    const json opened = g.run("opened")["opened"];
    // The empty case needs its own array: wrapping the empty string would expect one opened
    // address with no text instead of none.
    EXPECT_EQ(opened, c.opened.empty() ? json::array() : json({c.opened}));
  }
}

TEST(EndingScreen, ReviewHostCanBeChangedFromTheEnvironment) {
  ::setenv("VORNICK_REVIEW_HOST", "apps.example.net", 1);
  // The variable is set only while the harness is built, so the host must be read during
  // construction. Removing it straight afterwards keeps it from reaching later tests in the same
  // process.
  GameHarness g;
  ::unsetenv("VORNICK_REVIEW_HOST");
  showEnding(g);
  g.run("tap GameClear_Review");
  EXPECT_EQ(g.run("opened")["opened"], json({"https://apps.example.net/store/apps/details?id=jp.vornick.escape"}));
}

}  // namespace
}  // namespace vk::test
