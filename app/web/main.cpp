// The game in a phone's browser: the session wired to the canvas, WebAudio,
// the save (IndexedDB, read by the page before main runs) and new tabs, and
// the one loop of the page. The page (page.js)
// loads the package, the font and the pictures, then calls vk_start; from
// then on it calls vk_tick from an animation frame or a timer whenever the
// time this returns comes, and passes touches, clicks and keys in as they
// happen.

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FramePacing.h"
#include "GameData.h"
#include "Keys.h"
#include "Session.h"
#include "audio/Synth.h"
#include "browser/CanvasRenderer.h"
#include "browser/LocalStore.h"
#include "browser/WebAudio.h"
#include "browser/WebOpener.h"
#include "engine/Loader.h"
#include "log/Log.h"

// clang-format off
EM_JS(void, vk_js_fatal, (const char* what, const char* detail),
      { Module.vkPage.fatal(UTF8ToString(what), UTF8ToString(detail)); });
// The start's lists of pictures go to the page one path at a time, then
// the page is told it may start.
EM_JS(void, vk_js_list_picture, (int onScreen, const char* path),
      { (Module.vkLists = Module.vkLists || [[], []])[onScreen ? 0 : 1].push(UTF8ToString(path)); });
EM_JS(void, vk_js_ready, (), {
  const lists = Module.vkLists || [[], []];
  Module.vkLists = null;
  Module.vkPage.ready(lists[0], lists[1]);
});
EM_JS(void, vk_js_notice, (const char* text), { Module.vkPage.notice(UTF8ToString(text)); });
EM_JS(int, vk_js_wants_log, (), { return Module.vkPage.wantsLog() ? 1 : 0; });
EM_JS(int, vk_js_start_in_one_go, (), { return Module.vkPage.returning ? 1 : 0; });
// clang-format on

namespace {

constexpr const char* kAssets = "/Assets";
constexpr const char* kSaveKey = "vornick.save";
constexpr const char* kHomeButton = "Button_home";
// The label the game writes its messages into.
constexpr const char* kMessageLine = "textMassageBox";
constexpr double kFrameTime = 1.0 / 60;

struct Pointer {
  enum Kind { Press, Release, Cancel } kind;
  eng::Vec2 at;  // canvas pixels
};

class WebGame {
 public:
  // The start, in three steps (see main): the sound backend (its recipes
  // are read after the first frame, when the page asks for the first clip),
  // then the session (the scene and the save), then the lists of pictures
  // handed to the page.
  void buildAudio() {
    options_.manifest = vk::manifestIn(kAssets);
    options_.openStore = [] {
      return std::make_unique<eng::browser::LocalStore>(kSaveKey, [](const std::string& m) {
        std::cerr << "vornick: " << m << '\n';
        // The player reads the first line; the English detail is for a developer.
        const std::string shown = "保存されていた進行状況を読み込めませんでした。\n" + m;
        vk_js_notice(shown.c_str());
      });
    };
    audio_ = std::make_unique<eng::browser::WebAudio>([m = options_.manifest] { return vk::clipFiles(m, kAssets); },
                                                      [](const std::string& m) { vk_js_fatal("sound", m.c_str()); });
  }

  void buildSession() {
    eng::LogSink& log = vk_js_wants_log() ? static_cast<eng::LogSink&>(stderrLog_) : nullLog_;
    session_ = std::make_unique<vk::Session>(options_, *audio_, log, web_);
  }

  std::vector<std::string> pictures(bool onScreen) const {
    return eng::browser::CanvasRenderer::pictures(session_->engine().scene(), onScreen);
  }

  void start() {
    started_ = true;
    last_ = emscripten_get_now() / 1000;
    draw();
  }

  // Runs what is due and draws if anything changed. Returns when to be called
  // again: 0 at the next animation frame, a positive number of milliseconds,
  // or -1 for not until input.
  double tick() {
    if (!started_) return -1;
    eng::Engine& e = session_->engine();
    const double now = emscripten_get_now() / 1000;
    const vk::FrameStep s = vk::planFrame(e, (now - last_) * speed_, !pointers_.empty(), kFrameTime);
    if (s.run) {
      // The same order as on the desktop: input, the engine's frame, drawing.
      if (s.before > 0) e.frame(s.before);
      for (const Pointer& p : std::exchange(pointers_, {})) deliver(p);
      session_->frame(s.dt);
      last_ = now;
      redraw_ = true;
    }
    if (redraw_) draw();
    if (e.animating()) return 0;
    const double due = vk::untilDue(e);
    return due < 0 ? -1 : due / speed_ * 1000;
  }

  void pointer(Pointer p) { pointers_.push_back(p); }

  void resize(const eng::browser::Viewport& v) {
    view_ = v;
    redraw_ = true;
  }

  // Draws the current screen without starting the game's clock (the page
  // plans the first frame's pictures with it).
  void drawNow() { draw(); }

  // A picture arrived that a frame lacked: draw again.
  void redraw() { redraw_ = true; }

  void setSpeed(double s) { speed_ = std::clamp(s, 0.25, 20.0); }
  void setMuted(bool m) { audio_->setMuted(m); }
  bool prepareSound() { return audio_->prepareOne(); }

  // A key, as on the desktop: the side arrows, and Escape closing what is
  // open, then going back (a page is never closed by a key).
  bool key(int which) {
    eng::Engine& e = session_->engine();
    switch (which) {
      case 0:
        return vk::tapVisible(e, keys_.left);
      case 1:
        return vk::tapVisible(e, keys_.right);
      default:
        return vk::escape(e, keys_, false) == vk::EscapeResult::Tapped;
    }
  }

  // The phone's back gesture: it closes what Escape closes; in a room view
  // with nothing open it opens the home dialog, as ホーム does, so that a
  // game is never left by accident; on the title it leaves. True: leave.
  bool back() {
    eng::Engine& e = session_->engine();
    switch (vk::escape(e, keys_, true)) {
      case vk::EscapeResult::Quit:
        return true;
      case vk::EscapeResult::Nothing:
        vk::tapVisible(e, kHomeButton);
        return false;
      case vk::EscapeResult::Tapped:
        return false;
    }
    return false;
  }

  // Where a finger would tap `name`, in canvas pixels, or nothing when a
  // player could not tap it now (for the browser tests).
  std::string centreOf(const std::string& name) {
    eng::Object* o = session_->engine().reachable(name);
    if (!o) return "null";
    const eng::Vec2 at = renderer_.letterbox().toPixels(session_->engine().screenCentre(*o));
    return nlohmann::json{{"x", at.x}, {"y", at.y}}.dump();
  }

  // Whether an object is shown and visible, and where, for the tests.
  std::string objectState(const std::string& name) {
    const eng::Object* o = session_->engine().scene().get(name);
    if (!o) return "null";
    return nlohmann::json{{"shown", o->shown()}, {"visible", o->visible()}, {"x", o->position.x}, {"y", o->position.y}}
        .dump();
  }

  // The labels on screen with their text size, and the touch rectangles of
  // what a finger can tap now, in canvas pixels (for the tests that check
  // sizes at each screen shape).
  std::string sizesJson() {
    const eng::Engine& e = session_->engine();
    const eng::Letterbox& l = renderer_.letterbox();
    nlohmann::json labels = nlohmann::json::array(), touch = nlohmann::json::array();
    for (const auto& s : e.shownLabels())
      labels.push_back({{"name", s.object->name()}, {"text", s.object->label->text}, {"size", s.textSize * l.scale}});
    for (const auto& r : e.touchRects()) {
      const eng::Vec2 a = l.toPixels({r.x0, r.y0}), b = l.toPixels({r.x1, r.y1});
      touch.push_back({{"name", r.object->name()}, {"x", a.x}, {"y", a.y}, {"w", b.x - a.x}, {"h", b.y - a.y}});
    }
    const eng::Vec2 d0 = l.toPixels({0, 0}), d1 = l.toPixels({e.scene().designWidth, e.scene().designHeight});
    return nlohmann::json{{"labels", labels},
                          {"touch", touch},
                          {"design", {{"x", d0.x}, {"y", d0.y}, {"w", d1.x - d0.x}, {"h", d1.y - d0.y}}}}
        .dump();
  }

  // What the screen shows, as text for those who cannot see it: the place,
  // the words shown in it (a dialog's question and answers, a clue's lines)
  // and the message line.
  std::string describe() {
    const eng::Engine& e = session_->engine();
    std::string out;
    auto add = [&](std::string t) {
      std::replace(t.begin(), t.end(), '\n', ' ');
      if (t.empty()) return;
      if (!out.empty()) out += "　";
      out += t;
    };
    auto words = [&](const eng::Object& o, auto& self) -> void {
      if (!o.visible()) return;
      if (o.label && o.label->enabled) add(o.label->text);
      for (const eng::Object* c : o.children()) self(*c, self);
    };
    if (const eng::Object* p = e.placeShown()) {
      add(p->place);
      words(*p, words);
    }
    if (const eng::Object* m = e.scene().get(kMessageLine); m && m->visible() && m->label && m->label->enabled)
      add(m->label->text);
    return out;
  }

  // What is durable: a write counts once its transaction has completed.
  std::string savedJson() {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : session_->store().flushed()) j[k] = v;
    return j.dump();
  }

  double gameTime() { return session_->engine().time(); }

 private:
  void deliver(const Pointer& p) {
    eng::Engine& e = session_->engine();
    const eng::Vec2 at = renderer_.letterbox().toDesign(p.at);
    switch (p.kind) {
      case Pointer::Press:
        e.press(at);
        break;
      case Pointer::Release:
        e.release(at);
        break;
      case Pointer::Cancel:
        // A finger taken over by the browser (a system gesture) taps nothing.
        e.release({-1e6f, -1e6f});
        break;
    }
  }

  void draw() {
    if (view_.width <= 0 || view_.height <= 0) return;
    renderer_.draw(session_->engine().scene(), view_);
    redraw_ = false;
  }

  vk::SessionOptions options_;
  std::unique_ptr<eng::browser::WebAudio> audio_;
  eng::browser::TabOpener web_;
  eng::StderrLog stderrLog_;
  eng::NullLog nullLog_;
  std::unique_ptr<vk::Session> session_;
  eng::browser::CanvasRenderer renderer_;
  eng::browser::Viewport view_;
  std::vector<Pointer> pointers_;
  vk::KeyTargets keys_;
  double last_ = 0;
  double speed_ = 1;
  bool started_ = false;
  bool redraw_ = true;
};

WebGame* game = nullptr;

// Strings handed back to the page stay valid until the next call.
const char* keep(std::string s) {
  static std::string held;
  held = std::move(s);
  return held.c_str();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void vk_start() { game->start(); }
EMSCRIPTEN_KEEPALIVE double vk_tick() { return game->tick(); }
EMSCRIPTEN_KEEPALIVE void vk_pointer(int kind, double x, double y) {
  game->pointer({static_cast<Pointer::Kind>(std::clamp(kind, 0, 2)), {static_cast<float>(x), static_cast<float>(y)}});
}
EMSCRIPTEN_KEEPALIVE void vk_resize(int w, int h, int top, int right, int bottom, int left) {
  game->resize({w, h, top, right, bottom, left});
}
EMSCRIPTEN_KEEPALIVE void vk_redraw() { game->redraw(); }
EMSCRIPTEN_KEEPALIVE void vk_draw() { game->drawNow(); }
EMSCRIPTEN_KEEPALIVE void vk_set_speed(double s) { game->setSpeed(s); }
EMSCRIPTEN_KEEPALIVE void vk_set_muted(int m) { game->setMuted(m != 0); }
EMSCRIPTEN_KEEPALIVE int vk_prepare_sound() { return game->prepareSound() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int vk_key(int which) { return game->key(which) ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int vk_back() { return game->back() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE const char* vk_centre_of(const char* name) { return keep(game->centreOf(name)); }
EMSCRIPTEN_KEEPALIVE const char* vk_object_state(const char* name) { return keep(game->objectState(name)); }
EMSCRIPTEN_KEEPALIVE const char* vk_sizes() { return keep(game->sizesJson()); }
EMSCRIPTEN_KEEPALIVE const char* vk_saved() { return keep(game->savedJson()); }
EMSCRIPTEN_KEEPALIVE const char* vk_describe() { return keep(game->describe()); }
EMSCRIPTEN_KEEPALIVE double vk_game_time() { return game->gameTime(); }

}  // extern "C"

// One step of the start; false when it failed (the page shows why).
template <class Step>
bool startStep(Step&& step) {
  try {
    step();
    return true;
  } catch (const eng::SceneError& e) {
    vk_js_fatal("scene", e.what());
  } catch (const eng::ClipError& e) {
    vk_js_fatal("sound", e.what());
  } catch (const std::exception& e) {
    vk_js_fatal("start", e.what());
  }
  return false;
}

// Runs the start's next step. A first visit's start is cut into tasks, so
// that the page, still loading, stays responsive (its long tasks count as
// blocking time). A return visit's runs in one go: it is short, and every
// task boundary lets the browser's other queued work in ahead of the first
// frame.
void then(void (*step)(void*)) {
  if (vk_js_start_in_one_go())
    step(nullptr);
  else
    emscripten_async_call(step, nullptr, 0);
}

void announce(void*) {
  for (const bool onScreen : {true, false})
    for (const std::string& p : game->pictures(onScreen)) vk_js_list_picture(onScreen, p.c_str());
  vk_js_ready();
}

void buildSession(void*) {
  if (startStep([] { game->buildSession(); })) then(announce);
}

int main() {
  game = new WebGame;
  if (startStep([] { game->buildAudio(); })) then(buildSession);
  return 0;
}
