#pragma once
// The desktop window: portrait, letterboxed, high-DPI aware. It turns SDL's
// mouse, touch and key events into input at screen design units, so that the
// loop above it needs no SDL of its own.

#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "desktop/Fonts.h"
#include "desktop/Renderer.h"
#include "scene/Scene.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace eng::desktop {

struct WindowOptions {
  int width = 540, height = 960;  // window size (screen coordinates)
  std::string title = "Vornick";
  std::string assetRoot;  // where image paths start
};

struct InputEvent {
  enum class Kind { Press, Release, Left, Right, Back, Fullscreen, Mute, Redraw, Quit };
  Kind kind;
  Vec2 at;  // Press/Release: screen design units (origin top-left, y down)
};

class Window {
 public:
  enum class Failure { None, NoDisplay, Other };
  // Null on failure: `failure` says whether there is no display at all.
  static std::unique_ptr<Window> open(const WindowOptions& opt, const FontChoice& font, Failure& failure,
                                      std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Waits up to `seconds` (negative: until something happens) for events, then
  // returns every pending one.
  std::vector<InputEvent> wait(double seconds);
  std::vector<InputEvent> poll();

  void draw(const Scene& scene);  // draws and presents
  void toggleFullscreen();
  // Seconds on a monotonic clock.
  static double now();
  static void sleep(double seconds);
  // The display's refresh rate in Hz (60 when unknown).
  int refreshRate() const;
  // Output size in pixels (larger than the window on high-DPI screens).
  void outputSize(int& w, int& h) const;
  SceneRenderer& renderer() { return *scene_; }

 private:
  Window() = default;
  void translate(const ::SDL_Event& e, std::vector<InputEvent>& out);
  Vec2 windowToDesign(float x, float y) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<FontCache> fonts_;
  std::unique_ptr<SceneRenderer> scene_;
  bool fullscreen_ = false;
  // The finger that drives the pointer; other fingers are ignored meanwhile.
  long long finger_ = -1;
};

}  // namespace eng::desktop
