#include "desktop/Window.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace eng::desktop {

namespace {

// SDL has no driver to offer when neither X11 nor Wayland can be reached.
bool noDisplayError(const std::string& e) {
  return e.find("No available video device") != std::string::npos || e.find("not available") != std::string::npos ||
         e.find("Couldn't open") != std::string::npos || e.find("No video") != std::string::npos;
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& opt, const FontChoice& font, Failure& failure,
                                     std::string& error) {
  failure = Failure::None;
  // Touch is handled as touch: no mouse events made up from fingers.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // A screen saver may still blank a still screen.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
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
  w->window_ = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt.width,
                                opt.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->window_) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    failure = Failure::Other;
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, 90, 160);
  w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer_) {
    error = std::string("cannot create a renderer: ") + SDL_GetError();
    failure = Failure::Other;
    return nullptr;
  }
  w->fonts_ = std::make_unique<FontCache>(font);
  w->scene_ = std::make_unique<SceneRenderer>(w->renderer_, opt.assetRoot, *w->fonts_);
  return w;
}

Window::~Window() {
  scene_.reset();
  fonts_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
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

void Window::outputSize(int& w, int& h) const { SDL_GetRendererOutputSize(renderer_, &w, &h); }

void Window::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::draw(const Scene& scene) {
  scene_->draw(scene);
  SDL_RenderPresent(renderer_);
  for (auto& w : scene_->takeWarnings()) std::cerr << "vornick: " << w << '\n';
}

Vec2 Window::windowToDesign(float x, float y) const {
  // Window coordinates are points; the letterbox is in output pixels.
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  return scene_->letterbox().toDesign({x * ow / std::max(1, ww), y * oh / std::max(1, wh)});
}

void Window::translate(const SDL_Event& e, std::vector<InputEvent>& out) {
  using K = InputEvent::Kind;
  switch (e.type) {
    case SDL_QUIT:
      out.push_back({K::Quit, {}});
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_RESTORED)
        out.push_back({K::Redraw, {}});
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      out.push_back({K::Redraw, {}});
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
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
          out.push_back({K::Back, {}});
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
