#include "Desktop.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>

#include "FramePacing.h"
#include "desktop/Fonts.h"
#include "desktop/Screenshot.h"
#include "desktop/Window.h"

namespace vk {

namespace {

using eng::desktop::InputEvent;
using eng::desktop::Window;

// VORNICK_TRACE=1 marks the first frame and a script's end on stderr for the
// smoke test and the benchmarks; VORNICK_TRACE_T0 (nanoseconds since the
// epoch, from `date +%s%N`) adds the milliseconds since then.
void trace(const char* what) {
  if (!std::getenv("VORNICK_TRACE")) return;
  std::cerr << "vornick-trace: " << what;
  if (const char* t0 = std::getenv("VORNICK_TRACE_T0")) {
    const auto now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::cerr << " ms=" << (now - std::atoll(t0)) / 1e6;
  }
  std::cerr << std::endl;
}

bool isInput(InputEvent::Kind k) {
  using K = InputEvent::Kind;
  return k == K::Press || k == K::Release || k == K::Left || k == K::Right || k == K::Back || k == K::Escape;
}

class Loop {
 public:
  Loop(Window& w, Session& s, eng::AudioBackend& a, const DesktopOptions& o)
      : win_(w), session_(s), audio_(a), opt_(o) {
    muted_ = o.mute;
    audio_.setMuted(muted_);
    win_.setMuteMark(muted_);
    if (muted_) trace("mute 1");
  }

  // Window-only events (mute, fullscreen, close); false on close.
  bool windowEvent(const InputEvent& ev) {
    using K = InputEvent::Kind;
    switch (ev.kind) {
      case K::Quit:
        return false;
      case K::Fullscreen:
        win_.toggleFullscreen();
        trace(win_.fullscreen() ? "fullscreen 1" : "fullscreen 0");
        break;
      case K::Mute:
        muted_ = !muted_;
        audio_.setMuted(muted_);
        win_.setMuteMark(muted_);
        trace(muted_ ? "mute 1" : "mute 0");
        break;
      default:
        break;
    }
    return true;
  }

  // False when the input asks to quit.
  bool input(const InputEvent& ev) {
    using K = InputEvent::Kind;
    eng::Engine& e = session_.engine();
    switch (ev.kind) {
      case K::Press:
        e.press(ev.at);
        break;
      case K::Release:
        e.release(ev.at);
        break;
      case K::Left:
        keyTap(keys_.left);
        break;
      case K::Right:
        keyTap(keys_.right);
        break;
      case K::Back:
      case K::Escape: {
        std::string tapped;
        const EscapeResult r = escape(e, keys_, ev.kind == K::Escape, &tapped);
        if (r == EscapeResult::Quit) return false;
        if (r == EscapeResult::Tapped) trace(("key tapped " + tapped).c_str());
        break;
      }
      default:
        break;
    }
    return true;
  }

  void keyTap(const std::string& name) {
    if (tapVisible(session_.engine(), name)) trace(("key tapped " + name).c_str());
  }

  void quit() {
    if (!opt_.remember) return;
    int w = 0, h = 0;
    win_.windowedSize(w, h);
    opt_.remember(w, h, win_.fullscreen(), muted_);
  }

  void present() {
    win_.draw(session_.engine().scene());
    if (!presented_) {
      presented_ = true;
      trace("first-frame");
    }
  }

  // One frame, the same in play and in a script: the window's events, then
  // the player's input (in play), then the engine's frame, then drawing. A
  // closed window, or a key that quits, stops the session instead.
  void step(const std::vector<InputEvent>& events, const FrameStep& s, bool player) {
    for (const InputEvent& ev : events)
      if (!windowEvent(ev)) return close();
    eng::Engine& e = session_.engine();
    if (player) {
      if (s.before > 0) e.frame(s.before);
      for (const InputEvent& ev : events)
        if (!input(ev)) return close();
    }
    e.frame(s.dt);
    present();
  }

  int script(ScriptRunner& runner, std::istream& in) {
    runner.screenshot = [this](const std::string& file, int sw, int sh, std::string& error) {
      int w = sw, h = sh;
      if (w <= 0 || h <= 0) win_.outputSize(w, h);
      return eng::desktop::writeScreenshot(session_.engine().scene(), opt_.assetRoot, file, w, h, error);
    };
    // Scripted frames run on the script's clock; the player's pointer is not
    // taken meanwhile, so that a run always does the same. Closing the window
    // stops the session: the line running runs out at once and no further
    // line is read.
    session_.runFrame = [this](double dt) { step(win_.poll(), FrameStep{true, 0, dt}, false); };
    present();
    int rc = 0;
    int n = 0;
    for (std::string text; !closed_ && std::getline(in, text);) {
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (!runner.line(text, ++n)) {
        rc = closed_ ? 0 : 2;
        break;
      }
    }
    session_.runFrame = nullptr;
    trace("script-done");
    return rc;
  }

  int interactive() {
    if (closed_) return 0;
    present();
    struct OnQuit {
      Loop& loop;
      ~OnQuit() { loop.quit(); }
    } onQuit{*this};
    double last = Window::now();
    const double frameTime = 1.0 / std::max(1, win_.refreshRate());
    while (!closed_) {
      eng::Engine& e = session_.engine();
      // Asleep, when nothing moves, until an event or the next delayed call
      // or routine step.
      const double due = untilDue(e);
      const std::vector<InputEvent> events =
          e.animating() ? win_.poll() : win_.wait(due < 0 ? -1 : std::max(0.0, due - (Window::now() - last)));
      const double start = Window::now();
      const bool input = std::any_of(events.begin(), events.end(), [](auto& ev) { return isInput(ev.kind); });
      // A sleeping sound device opens while the press is held; the tap's
      // sound comes at the release.
      if (input) audio_.wake();
      const FrameStep s = planFrame(e, start - last, input, frameTime);
      if (!s.run && events.empty()) continue;  // a stray event (mouse motion)
      step(events, s, true);
      last = start;
      // Keep to the display's rate where presenting does not wait for it.
      if (!closed_ && session_.engine().animating()) Window::sleep(frameTime - (Window::now() - start) - 0.001);
    }
    return 0;
  }

  KeyTargets keys_;

 private:
  Window& win_;
  Session& session_;
  eng::AudioBackend& audio_;
  const DesktopOptions& opt_;
  bool muted_ = false;
  bool presented_ = false;
  bool closed_ = false;

  void close() {
    closed_ = true;
    session_.stop();
  }
};

int noDisplay(const std::string& why) {
  std::cerr << "vornick: no display to open a window on (" << why
            << "); to run without a window use --headless --script FILE\n";
  return 2;
}

}  // namespace

std::unique_ptr<Window> openGameWindow(const DesktopOptions& opt, int& rc) {
  // fontconfig reads its whole configuration first: it does so while SDL
  // connects to the display and opens the window.
  struct Found {
    bool ok = false;
    eng::desktop::FontChoice font;
    std::string error;
  };
  auto lookup = std::async(std::launch::async, [] {
    Found f;
    f.ok = eng::desktop::findJapaneseFont(f.font, f.error);
    return f;
  });
  eng::desktop::WindowOptions wo;
  wo.width = opt.windowWidth;
  wo.height = opt.windowHeight;
  wo.fullscreen = opt.fullscreen;
  wo.title = opt.title;
  wo.iconSvg = opt.iconSvg;
  wo.assetRoot = opt.assetRoot;
  wo.cacheDir = opt.cacheDir;
  Window::Failure failure;
  std::string error;
  auto win = Window::open(wo, failure, error);
  const Found found = lookup.get();
  if (!found.ok) {
    std::cerr << "vornick: " << found.error << '\n';
    rc = 2;
    return nullptr;
  }
  if (win) win->useFont(found.font);
  if (!win) {
    if (failure == Window::Failure::NoDisplay)
      rc = noDisplay(error);
    else {
      std::cerr << "vornick: " << error << '\n';
      rc = 2;
    }
  }
  if (win && std::getenv("VORNICK_TRACE")) {
    int w = 0, h = 0;
    win->windowSize(w, h);
    trace(("window " + std::to_string(w) + "x" + std::to_string(h)).c_str());
  }
  return win;
}

int runWindow(Window& win, Session& session, eng::AudioBackend& audio, const DesktopOptions& opt, ScriptRunner* script,
              std::istream* scriptInput) {
  Loop loop(win, session, audio, opt);
  if (script && scriptInput) {
    const int rc = loop.script(*script, *scriptInput);
    if (rc != 0 || opt.exitAfterScript) return rc;
  }
  return loop.interactive();
}

}  // namespace vk
