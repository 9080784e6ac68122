// Sizes on a small phone, in every view and close-up of a new game and of a
// game with every lock solved: every text a player reads (labels, and the
// words written in pictures) is at least 12 CSS px on a 360 px wide phone,
// and everything a finger can tap is at least 44×44 CSS px on a 375 px wide
// one. The design area is 900 units wide and fills a portrait phone's width.

#include <array>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "GameHarness.h"

namespace vk::test {
namespace {

constexpr float kMinText = 12.0f / (360.0f / 900);   // design units
constexpr float kMinTouch = 44.0f / (375.0f / 900);  // design units

// The smallest font size written in a picture file, in its own units; 0 when
// it writes nothing. Its width in those units comes with it.
struct PictureText {
  float smallest = 0, width = 0;
};

PictureText pictureText(const std::string& file) {
  std::ifstream in(assetDir() + "/" + file);
  const std::string svg((std::istreambuf_iterator<char>(in)), {});
  PictureText t;
  std::smatch m;
  if (std::regex_search(svg, m, std::regex(R"(viewBox="[-\d.]+ [-\d.]+ ([\d.]+) [\d.]+")"))) t.width = std::stof(m[1]);
  const std::regex size(R"(font-size[=:]"?\s*([\d.]+))");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), size); it != std::sregex_iterator(); ++it) {
    const float s = std::stof((*it)[1]);
    if (t.smallest == 0 || s < t.smallest) t.smallest = s;
  }
  return t;
}

// The view box of a picture file: x, y, width, height; all 0 when it has none.
std::array<float, 4> viewBox(const std::string& file) {
  std::ifstream in(assetDir() + "/" + file);
  const std::string svg((std::istreambuf_iterator<char>(in)), {});
  std::smatch m;
  if (!std::regex_search(svg, m, std::regex(R"re(viewBox="([-\d.]+) ([-\d.]+) ([\d.]+) ([\d.]+)")re"))) return {};
  return {std::stof(m[1]), std::stof(m[2]), std::stof(m[3]), std::stof(m[4])};
}

// A picture drawn past the design area is authored with its margins: its
// file spans the rectangle and the margins at their proportions, and a file
// authored with margins (a view box starting left of or above 0) is drawn
// with them, not squeezed into the rectangle alone.
TEST(Bleed, PicturesWithMarginsAreDrawnWithThem) {
  GameHarness g;
  int bleeding = 0;
  g.engine().scene().forEach([&](eng::Object& o) {
    if (!o.image || o.image->svg.empty()) return;
    const auto box = viewBox(o.image->svg);
    const float* b = o.image->bleed;
    if (box[0] < 0 || box[1] < 0) {
      EXPECT_TRUE(o.image->bleeds()) << o.name() << " " << o.image->svg;
    }
    if (!o.image->bleeds()) return;
    ++bleeding;
    const float drawn = (o.size.x + b[0] + b[2]) / (o.size.y + b[1] + b[3]);
    EXPECT_NEAR(box[2] / box[3] / drawn, 1, 0.02) << o.name() << " " << o.image->svg;
  });
  EXPECT_GT(bleeding, 30);
}

// Checks what is on screen now; `where` names it in failures.
void checkScreen(GameHarness& g, const std::string& where) {
  SCOPED_TRACE(where);
  const json s = g.run("sizes");
  for (const json& l : s["labels"]) EXPECT_GE(l["size"].get<float>(), kMinText) << l["name"] << " " << l["text"];
  for (const json& r : s["touch"]) {
    EXPECT_GE(r["w"].get<float>(), kMinTouch) << r["name"];
    EXPECT_GE(r["h"].get<float>(), kMinTouch) << r["name"];
  }
  // Words in pictures, at the size their picture is drawn.
  const eng::Scene& scene = g.engine().scene();
  for (const eng::Object* o : scene.treeOrder()) {
    if (!o->image || o->image->svg.empty() || !o->visible()) continue;
    const eng::Vec2 c = g.engine().screenCentre(*o);
    if (!g.engine().onScreen(c)) continue;
    const PictureText t = pictureText(o->image->svg);
    if (t.smallest == 0 || t.width == 0) continue;
    const eng::Affine m = o->worldTransform();
    const float drawnWidth = (o->size.x + o->image->bleed[0] + o->image->bleed[2]) * std::sqrt(m.a * m.a + m.b * m.b);
    EXPECT_GE(t.smallest * drawnWidth / t.width, kMinText) << o->name() << " " << o->image->svg;
  }
}

// The handlers that open each close-up from its room view (two for a desk
// sub-view), as a player's tap on the hotspot calls them.
const std::vector<std::vector<std::string>> kRoom1 = {
    {},
    {"OnclickRoom1Panel0_hint"},
    {"OnclickRoom1Panel0_hint2"},
    {"OnclickRoom1Panel0_cage"},
    {"+"},
    {"OnclickRoom1Panel1_desk"},
    {"OnclickRoom1Panel1_desk", "OnclickRoom1_Panel1_DeskHint"},
    {"OnclickRoom1Panel1_desk", "Room1_Panel1_DeskLeft"},
    {"OnclickRoom1Panel1_desk", "Room1_Panel1_DeskCenter"},
    {"OnclickRoom1Panel1_desk", "Room1_Panel1_DeskRight"},
    {"OnclickRoom1Panel1_Hole"},
    {"OnclickRoom1Panel1_Hole", "Room1_Panel1_IronHole"},
    {"+"},
    {"OnclickRoom1Panel2_Hint"},
    {"OnclickRoom1Panel2_DoorPanel"},
    {"OnclickRoom1Panel2_BBox"},
    {"OnclickRoom1Panel2_BBox_open"},
    {"+"},
    {"OnclickRoom1Panel3_hint1"},
    {"OnclickRoom1Panel3_hint2"},
    {"OnclickRoom1Panel3_Box"},
};
const std::vector<std::vector<std::string>> kRoom2 = {
    {},    {"Room2_Panel0_Box"},   {"+"}, {"Room2_Panel1_wallbox"}, {"Room2_Panel1_hint"},
    {"+"}, {"Room2_Panel2_hint1"}, {"+"}, {"Room2_Panel3_Pipe"},
};

// Every view ("+" steps right to the next) and close-up of one room.
void visit(GameHarness& g, const std::vector<std::vector<std::string>>& room, const std::string& state) {
  for (const auto& path : room) {
    if (path.size() == 1 && path[0] == "+") {
      g.run("call PanelChanger.OnRightArrow");
      checkScreen(g, state + " view " + std::to_string(g.state("PanelChanger", "position_val")));
      continue;
    }
    std::string name = state;
    for (const std::string& h : path) {
      g.run("call PanelChanger." + h);
      name += " " + h;
    }
    g.run("wait 0.3");
    checkScreen(g, name);
    for (size_t i = 0; i < path.size(); ++i) g.run("call PanelChanger.OnBackArrow");
  }
}

void visitBoth(GameHarness& g, const std::string& state) {
  visit(g, kRoom1, state);
  g.run("call PanelChanger.OnRightArrow");
  g.run("call PanelChanger.Room1_Panel_1_In_Room2");
  g.run("wait 6");
  visit(g, kRoom2, state);
}

TEST(SmallPhone, EveryViewAndCloseUpOfANewGame) {
  GameHarness g;
  g.run("wait 3");
  checkScreen(g, "title");
  g.newGame();
  visitBoth(g, "new");
}

TEST(SmallPhone, EveryViewAndCloseUpOfASolvedGame) {
  GameHarness g;
  GameHarness::Saved saved;
  for (const char* k : {"EventStartFlug", "EventPoster", "EventDeskLeftKey", "EventDeskRightKey", "EventKeyHole",
                        "EventCircleBox", "EventWallBox"})
    saved.push_back({k, 1});
  for (const char* k : {"ItemObjectGreen", "ItemObjectKey", "ItemObjectSpana", "ItemObjectTotte", "ItemObjectBattery",
                        "ItemObjectDriver", "ItemObjectRed", "ItemObjectBlue"})
    saved.push_back({k, 3});
  g.continueWith(saved);
  visitBoth(g, "solved");
}

// The dialogs and the item close-up: the pick-up caption with its close
// button, the hint dialog, the home dialog and the title's reset question.
TEST(SmallPhone, DialogsAndTheItemCloseUp) {
  GameHarness g;
  g.newGame();
  g.run("tap Room1_Panel_0_cage_Button");
  g.run("wait 0.5");
  g.run("tap Item_greenStone");
  g.run("wait 1");
  checkScreen(g, "pick-up");
  g.run("tap Large_CloseButton");
  g.run("wait 0.5");
  g.run("tap ArrowBack");
  g.run("tap box0");
  g.run("wait 0.5");
  checkScreen(g, "selected");
  g.run("tap Button_hint");
  g.run("wait 0.3");
  checkScreen(g, "hint question");
  g.run("tap Hint_YES");
  g.run("wait 0.5");
  checkScreen(g, "hint");
  g.run("tap HintMassag_CloeseButton");
  g.run("wait 0.5");
  g.run("tap Button_home");
  g.run("wait 0.5");
  checkScreen(g, "home dialog");
  g.run("tap Home_YES");
  g.run("wait 2");
  g.run("tap ButtonStart");
  g.run("wait 0.5");
  checkScreen(g, "reset question");
}

}  // namespace
}  // namespace vk::test
