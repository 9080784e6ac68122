#include "desktop/Window.h"

#include <SDL.h>
#include <cerrno>  // program_invocation_short_name

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace eng::desktop {

namespace {

// SDL has no driver to offer when neither X11 nor Wayland can be reached.
bool noDisplayError(const std::string& e) {
  return e.find("No available video device") != std::string::npos || e.find("not available") != std::string::npos ||
         e.find("Couldn't open") != std::string::npos || e.find("No video") != std::string::npos;
}

// The room a window manager's title bar and frame take beside the usable area
// SDL reports, when the window's own borders are not known yet.
constexpr int kFrameAllowance = 40;

// A muted speaker, white on a dark disc.
const char* const kMuteSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"
    R"(<circle cx="32" cy="32" r="30" fill="#000" fill-opacity="0.55"/>)"
    R"(<path d="M14 25 h8 l11 -9 v32 l-11 -9 h-8 z" fill="#fff"/>)"
    R"(<path d="M39 25 l12 14 M51 25 l-12 14" stroke="#fff" stroke-width="4" stroke-linecap="round"/></svg>)";

// On X11 without a window manager nothing honours a full-screen request, and
// SDL then draws as if the window had the screen's size: a cropped picture.
// (At the end of this file: X11's headers define names like Window.)
bool withoutWindowManager(SDL_Window* window);
// Asks the window manager to raise the first other client window whose
// class is that of `window`.
bool raiseSameClass(SDL_Window* window);

SDL_Surface* surfaceOf(Bitmap& b) {
  return SDL_CreateRGBSurfaceWithFormatFrom(b.argb.data(), b.width, b.height, 32, b.width * 4,
                                            SDL_PIXELFORMAT_ARGB8888);
}

}  // namespace

void fitInside(int& w, int& h, int maxW, int maxH) {
  if (maxW <= 0 || maxH <= 0 || (w <= maxW && h <= maxH)) return;
  const double scale = std::min(double(maxW) / w, double(maxH) / h);
  w = std::max(90, static_cast<int>(std::floor(w * scale)));
  h = std::max(160, static_cast<int>(std::floor(h * scale)));
}

std::unique_ptr<Window> Window::open(const WindowOptions& opt, const FontChoice& font, Failure& failure,
                                     std::string& error) {
  auto w = open(opt, failure, error);
  if (w) w->useFont(font);
  return w;
}

void Window::useFont(const FontChoice& font) {
  fonts_ = std::make_unique<FontCache>(font);
  scene_ = std::make_unique<SceneRenderer>(assetRoot_, *fonts_, rasters_.get());
  setMuteMark(muteMark_);
}

std::unique_ptr<Window> Window::open(const WindowOptions& opt, Failure& failure, std::string& error) {
  failure = Failure::None;
  // Touch is handled as touch: no mouse events made up from fingers.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The window's pixels are filled here and handed to X11 or Wayland as they
  // are: no OpenGL stack is loaded to present them.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A screen saver may still blank a still screen.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The rasters the last start's first draw needed at this size are read
  // while SDL connects to the display, which is mostly waiting on the
  // server. A window made smaller to fit the screen keeps using the list
  // named by the size asked for, so the next such start finds it too.
  std::unique_ptr<RasterCache> rasters;
  if (!opt.cacheDir.empty()) {
    rasters = std::make_unique<RasterCache>(opt.cacheDir);
    rasters->prefetchOpening(opt.width, opt.height);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    failure = noDisplayError(error) || (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) ? Failure::NoDisplay
                                                                                                    : Failure::Other;
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window);
  // SDL falls back to drawing into memory when no display answers; that is
  // only wanted when asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    error = "no X11 or Wayland display found";
    failure = Failure::NoDisplay;
    return nullptr;
  }
  // The window opens on the first display, centred, inside its usable area
  // (without panels and docks) and the window manager's frame.
  int width = opt.width, height = opt.height;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) fitInside(width, height, usable.w, usable.h - kFrameAllowance);
  w->window_ = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                                width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->window_) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    failure = Failure::Other;
    return nullptr;
  }
  w->windowedW_ = width;
  w->windowedH_ = height;
  SDL_SetWindowMinimumSize(w->window_, 90, 160);
  w->rasters_ = std::move(rasters);
  if (opt.iconSvg) {
    Bitmap icon = rasterizeSvgText(opt.iconSvg, 64, 64, w->rasters_.get());
    if (icon.width > 0) {
      unpremultiply(icon.argb.data(), icon.argb.size());
      SDL_Surface* s = surfaceOf(icon);
      if (s) SDL_SetWindowIcon(w->window_, s);
      SDL_FreeSurface(s);
    }
  }
  w->assetRoot_ = opt.assetRoot;
  if (opt.fullscreen) w->setFullscreen(true);
  return w;
}

Window::~Window() {
  scene_.reset();
  fonts_.reset();
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

double Window::now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void Window::sleep(double seconds) {
  if (seconds > 0) SDL_Delay(static_cast<uint32_t>(seconds * 1000));
}

int Window::refreshRate() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

void Window::outputSize(int& w, int& h) const { SDL_GetWindowSizeInPixels(window_, &w, &h); }

void Window::toggleFullscreen() { setFullscreen(!fullscreen_); }

void Window::setFullscreen(bool on) {
  if (on == fullscreen_) return;
  if (on) {
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
  }
  fullscreen_ = on;
  if (!withoutWindowManager(window_)) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  // No one to ask: a borderless window covering the display does the same.
  SDL_Rect screen{0, 0, windowedW_, windowedH_};
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (on && SDL_GetDisplayBounds(display, &screen) != 0) return;
  SDL_SetWindowBordered(window_, on ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowSize(window_, on ? screen.w : windowedW_, on ? screen.h : windowedH_);
  SDL_SetWindowPosition(window_, on ? screen.x : windowedX_, on ? screen.y : windowedY_);
}

void Window::windowedSize(int& w, int& h) const {
  if (fullscreen_) {
    w = windowedW_;
    h = windowedH_;
  } else {
    windowSize(w, h);
  }
}

void Window::windowSize(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }

void Window::setMuteMark(bool on) {
  muteMark_ = on;
  if (!scene_) return;
  // Top centre of the design area, between the home and hint buttons.
  scene_->setMark(on ? Mark{kMuteSvg, {450, 75}, 64} : Mark{});
}

bool Window::compose(const Scene& scene, std::vector<IRect>& changed, bool& all) {
  if (!scene_) return false;
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return false;
  all = exposed_ || s != surface_;
  surface_ = s;
  exposed_ = false;
  const SDL_PixelFormat* f = s->format;
  const bool direct = f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
  Canvas c{static_cast<uint32_t*>(s->pixels), s->w, s->h, s->pitch / 4};
  if (!direct) {
    if (frame_.width != s->w || frame_.height != s->h) {
      frame_.width = s->w;
      frame_.height = s->h;
      frame_.argb.assign(static_cast<size_t>(s->w) * s->h, 0);
      all = true;
    }
    c = {frame_.argb.data(), s->w, s->h, s->w};
  }
  changed = scene_->draw(scene, c, all);
  if (!direct)
    for (const IRect& r : changed)
      SDL_ConvertPixels(r.x1 - r.x0, r.y1 - r.y0, SDL_PIXELFORMAT_ARGB8888, c.row(r.y0) + r.x0, c.stride * 4, f->format,
                        static_cast<uint8_t*>(s->pixels) + r.y0 * s->pitch + r.x0 * f->BytesPerPixel, s->pitch);
  for (auto& w : scene_->takeWarnings()) std::cerr << program_invocation_short_name << ": " << w << '\n';
  return true;
}

void Window::draw(const Scene& scene) {
  std::vector<IRect> changed;
  bool all = false;
  if (!compose(scene, changed, all)) return;
  if (all) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  if (changed.empty()) return;
  std::vector<SDL_Rect> rects;
  for (const IRect& r : changed) rects.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

bool Window::capture(const Scene& scene, Bitmap& out) {
  std::vector<IRect> changed;
  bool all = false;
  if (!compose(scene, changed, all)) return false;
  const SDL_Surface* s = surface_;
  out.width = s->w;
  out.height = s->h;
  out.argb.assign(static_cast<size_t>(out.width) * out.height, 0);
  return SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888,
                           out.argb.data(), out.width * 4) == 0;
}

Vec2 Window::windowToDesign(float x, float y) const {
  // Window coordinates are points; the letterbox is in output pixels.
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  outputSize(ow, oh);
  if (!scene_) return {};
  return scene_->letterbox().windowPointToDesign({x, y}, ww, wh, ow, oh);
}

void Window::translate(const SDL_Event& e, std::vector<InputEvent>& out) {
  using K = InputEvent::Kind;
  switch (e.type) {
    case SDL_QUIT:
      out.push_back({K::Quit, {}});
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_RESTORED) {
        exposed_ = true;
        out.push_back({K::Redraw, {}});
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      out.push_back({e.type == SDL_MOUSEBUTTONDOWN ? K::Press : K::Release,
                     windowToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP: {
      const bool down = e.type == SDL_FINGERDOWN;
      if (down && finger_ >= 0) break;
      if (!down && e.tfinger.fingerId != finger_) break;
      finger_ = down ? e.tfinger.fingerId : -1;
      // Finger positions are normalised to the window.
      int ww = 1, wh = 1;
      SDL_GetWindowSize(window_, &ww, &wh);
      out.push_back({down ? K::Press : K::Release, windowToDesign(e.tfinger.x * ww, e.tfinger.y * wh)});
      break;
    }
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      switch (e.key.keysym.sym) {
        case SDLK_LEFT:
          out.push_back({K::Left, {}});
          break;
        case SDLK_RIGHT:
          out.push_back({K::Right, {}});
          break;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
          out.push_back({K::Escape, {}});
          break;
        case SDLK_BACKSPACE:
          out.push_back({K::Back, {}});
          break;
        case SDLK_q:
          if (e.key.keysym.mod & KMOD_CTRL) out.push_back({K::Quit, {}});
          break;
        case SDLK_F11:
          out.push_back({K::Fullscreen, {}});
          break;
        case SDLK_m:
          out.push_back({K::Mute, {}});
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void Window::hide() {
  // A hidden window draws nothing more: the rasters read ahead for its first
  // frame are let go, and the thread reading them has ended on return.
  if (rasters_) rasters_->openingDone();
  SDL_HideWindow(window_);
  SDL_PumpEvents();
}

bool Window::raiseAnotherCopy() { return raiseSameClass(window_); }

void Window::showMessage(const std::string& title, const std::string& text) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) != 0)
    std::cerr << program_invocation_short_name << ": cannot show the message in a window: " << SDL_GetError() << '\n';
}

std::vector<InputEvent> Window::poll() {
  std::vector<InputEvent> out;
  SDL_Event e;
  while (SDL_PollEvent(&e)) translate(e, out);
  return out;
}

std::vector<InputEvent> Window::wait(double seconds) {
  std::vector<InputEvent> out;
  SDL_Event e;
  const int ms = seconds < 0 ? -1 : static_cast<int>(std::ceil(seconds * 1000));
  const bool got = ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, ms);
  if (got) translate(e, out);
  while (SDL_PollEvent(&e)) translate(e, out);
  return out;
}

}  // namespace eng::desktop

#include <SDL_syswm.h>
#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xutil.h>
#endif

namespace eng::desktop {
namespace {

#ifdef SDL_VIDEO_DRIVER_X11
// The X11 display and window under an SDL window; false on other systems.
bool x11Of(SDL_Window* window, Display*& display, ::Window& own) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  own = info.info.x11.window;
  return true;
}

// The windows that a property of the root window lists (none when unset).
std::vector<::Window> rootWindowList(Display* d, Atom property, long most) {
  std::vector<::Window> out;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, DefaultRootWindow(d), property, 0, most, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 32) {
    const auto* list = reinterpret_cast<const unsigned long*>(data);
    out.assign(list, list + count);
  }
  if (data) XFree(data);
  return out;
}
#endif

bool withoutWindowManager(SDL_Window* window) {
#ifdef SDL_VIDEO_DRIVER_X11
  Display* d = nullptr;
  ::Window own = 0;
  if (!x11Of(window, d, own)) return false;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  return check == None || rootWindowList(d, check, 1).size() != 1;
#else
  (void)window;
  return false;
#endif
}

bool raiseSameClass(SDL_Window* window) {
#ifdef SDL_VIDEO_DRIVER_X11
  Display* d = nullptr;
  ::Window mine = 0;
  if (!x11Of(window, d, mine)) return false;
  auto classOf = [d](::Window w) {
    XClassHint hint{};
    std::string out;
    if (XGetClassHint(d, w, &hint)) {
      if (hint.res_class) out = hint.res_class;
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
    return out;
  };
  const std::string ours = classOf(mine);
  const Atom clients = XInternAtom(d, "_NET_CLIENT_LIST", True);
  const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", True);
  if (ours.empty() || clients == None || active == None) return false;
  ::Window other = 0;
  for (::Window w : rootWindowList(d, clients, 4096))
    if (w != mine && classOf(w) == ours) {
      other = w;
      break;
    }
  if (!other) return false;
  // Source 1: a request from an application, which the window manager may
  // turn into a mark that the window wants attention instead.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = other;
  e.xclient.message_type = active;
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
  return true;
#else
  (void)window;
  return false;
#endif
}

}  // namespace
}  // namespace eng::desktop
