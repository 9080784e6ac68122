#pragma once
// The desktop window: portrait, letterboxed, high-DPI aware. It turns SDL's
// mouse, touch and key events into input at screen design units, so that the
// loop above it needs no SDL of its own.

#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "desktop/Fonts.h"
#include "desktop/Raster.h"
#include "desktop/RasterCache.h"
#include "desktop/Renderer.h"
#include "scene/Scene.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace eng::desktop {

struct WindowOptions {
  int width = 540, height = 960;  // window size (screen coordinates), made to fit the screen
  bool fullscreen = false;
  std::string title;
  std::string assetRoot;          // where image paths start
  const char* iconSvg = nullptr;  // the window icon, SVG text
  std::string cacheDir;           // where rasters are kept between runs; empty: nowhere
};

// `w`×`h` scaled down, aspect kept, to fit `maxW`×`maxH` (never up, never
// below 90×160 design-aspect minimum).
void fitInside(int& w, int& h, int maxW, int maxH);

struct InputEvent {
  // Escape: close what is open, or quit on the title; Back (Backspace) the
  // same without quitting.
  enum class Kind { Press, Release, Left, Right, Back, Escape, Fullscreen, Mute, Redraw, Quit };
  Kind kind;
  Vec2 at;  // Press/Release: screen design units (origin top-left, y down)
};

class Window {
 public:
  enum class Failure { None, NoDisplay, Other };
  // Null on failure: `failure` says whether there is no display at all.
  static std::unique_ptr<Window> open(const WindowOptions& opt, const FontChoice& font, Failure& failure,
                                      std::string& error);
  // The same in two steps, so that the font can be looked for while the
  // window opens: nothing is drawn before useFont().
  static std::unique_ptr<Window> open(const WindowOptions& opt, Failure& failure, std::string& error);
  void useFont(const FontChoice& font);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Waits up to `seconds` (negative: until something happens) for events, then
  // returns every pending one.
  std::vector<InputEvent> wait(double seconds);
  std::vector<InputEvent> poll();

  // Draws into the window's own pixels (no GPU renderer: the art is
  // rasterized here anyway) and presents the rectangles that changed.
  void draw(const Scene& scene);
  // The frame draw() would present, read back instead (for tests).
  bool capture(const Scene& scene, Bitmap& out);
  void toggleFullscreen();
  void setFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  // The size the window has, or had before going full screen.
  void windowedSize(int& w, int& h) const;
  void windowSize(int& w, int& h) const;
  // A small mark on screen while the sound is off.
  void setMuteMark(bool on);
  // Seconds on a monotonic clock.
  static double now();
  static void sleep(double seconds);
  // The display's refresh rate in Hz (60 when unknown).
  int refreshRate() const;
  // Output size in pixels (larger than the window on high-DPI screens).
  void outputSize(int& w, int& h) const;
  // Hides the window for good; the thread reading its first rasters ahead
  // has ended on return.
  void hide();
  // Raises another window of this program's class on the same display (a
  // copy of the game already running), where the window system lets one
  // program do so: on X11, by asking the window manager. False when there is
  // none, or no way to ask.
  bool raiseAnotherCopy();
  // A message in a box of its own, for a player who started the game from a
  // menu and has no terminal to read; returns once it is dismissed.
  static void showMessage(const std::string& title, const std::string& text);
  SceneRenderer& renderer() { return *scene_; }

 private:
  Window() = default;
  void translate(const ::SDL_Event& e, std::vector<InputEvent>& out);
  Vec2 windowToDesign(float x, float y) const;
  // Draws the frame; false without a window surface. `all`: every pixel is
  // to be presented.
  bool compose(const Scene& scene, std::vector<IRect>& changed, bool& all);

  SDL_Window* window_ = nullptr;
  std::unique_ptr<FontCache> fonts_;
  std::unique_ptr<RasterCache> rasters_;
  std::string assetRoot_;
  std::unique_ptr<SceneRenderer> scene_;
  bool fullscreen_ = false;
  int windowedW_ = 0, windowedH_ = 0, windowedX_ = 0, windowedY_ = 0;
  bool muteMark_ = false;
  // The surface drawn last, and whether the screen lost what was presented.
  ::SDL_Surface* surface_ = nullptr;
  bool exposed_ = true;
  // Drawn here first when the window's pixels are not 32-bit RGB.
  Bitmap frame_;
  // The finger that drives the pointer; other fingers are ignored meanwhile.
  long long finger_ = -1;
};

}  // namespace eng::desktop
