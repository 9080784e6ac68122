#include "DesktopGame.h"

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <utility>

#include "Desktop.h"
#include "GameData.h"
#include "Script.h"
#include "Settings.h"
#include "VornickIcon.h"
#include "desktop/RasterCache.h"
#include "desktop/SdlAudio.h"
#include "engine/HeadlessServices.h"
#include "native/SqliteBackend.h"
#include "native/XdgOpener.h"
#include "store/Store.h"

namespace vk {

namespace {

// The desktop entry is org.vornick.Vornick.desktop.
constexpr char kDesktopId[] = "org.vornick.Vornick";

// The save may not be used (most often: another copy of the game has it
// open). Said on stderr as every refusal is; a player who started the game
// from a menu sees it in a box, with the other copy raised where the window
// system allows.
int refused(eng::desktop::Window& win, eng::desktop::SdlAudio& sdl, const std::string& why, bool scripted) {
  std::cerr << "vornick: " << why << '\n';
  if (!scripted) {
    // SDL shows the box from a forked child of this process, which can hang
    // on a lock another thread held at the fork: the clips' rendering and the
    // window's reading ahead end first.
    sdl.clips();
    win.hide();
    win.raiseAnotherCopy();
    // The same words as on stderr: SDL's box draws with the X server's own
    // fonts, in which Japanese text comes out as garbage.
    eng::desktop::Window::showMessage("Vornick", why);
  }
  return 2;
}

// Settings for the window's opening only, each given only where the user has
// none, set before any other thread starts (changing the environment while
// another thread reads it is not safe) and put back once they are done, so
// that a browser started for a web address has the user's own:
// - XCOMPOSEFILE: on X11, SDL opens an input method, and Xlib's own one
//   parses the locale's whole table of compose sequences (thousands of lines,
//   a good part of the start). The game takes no typed text: an empty table.
// - DBUS_SESSION_BUS_ADDRESS: with no session bus, libdbus would fork and
//   start dbus-launch for SDL while the start's worker threads run, and a
//   child forked from a busy multi-threaded process can hang before its exec
//   (seen under the sanitizers). The game needs no bus: an address that
//   fails at once.
// - SDL_VIDEO_X11_WMCLASS, SDL_VIDEO_WAYLAND_WMCLASS: the window's class is
//   the desktop entry's name, so that docks tie the window to its launcher.
class StartEnvironment {
 public:
  StartEnvironment() {
    for (Var& v : vars_)
      if ((v.set = !std::getenv(v.name))) setenv(v.name, v.value, 1);
  }
  ~StartEnvironment() { restore(); }
  void restore() {
    for (Var& v : vars_)
      if (std::exchange(v.set, false)) unsetenv(v.name);
  }

 private:
  struct Var {
    const char* name;
    const char* value;
    bool set;
  } vars_[4] = {{"XCOMPOSEFILE", "/dev/null", false},
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/no-session-bus", false},
                {"SDL_VIDEO_X11_WMCLASS", kDesktopId, false},
                {"SDL_VIDEO_WAYLAND_WMCLASS", kDesktopId, false}};
};

}  // namespace

int runDesktopGame(const Options& opt, SessionOptions so, const std::string& assetDir) {
  // Pictures of several megabytes come and go as views change: each gets its
  // own mapping, returned to the system when let go. (By default the C
  // library raises this bound after the first large free, and later pictures
  // then stay in its heap after they are released.)
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  DesktopOptions d;
  d.windowWidth = opt.windowWidth;
  d.windowHeight = opt.windowHeight;
  d.mute = opt.mute;
  d.assetRoot = assetDir;
  d.title = "Vornick";
  d.iconSvg = kVornickIconSvg;
  // Rasters of the art are kept between runs, so that a second start draws
  // its first frame without rasterizing anything.
  std::string noHome;
  if (const std::string cache = eng::desktop::RasterCache::defaultDir("vornick", eng::homeFolder(noHome));
      !cache.empty())
    d.cacheDir = cache + "/rasters";
  // VORNICK_KEEP_OPEN=1: after a script, the player goes on.
  if (const char* keep = std::getenv("VORNICK_KEEP_OPEN")) d.exitAfterScript = std::string(keep) != "1";
  // The remembered window, full screen and mute; a script run always starts
  // the same and leaves them alone.
  const std::string settingsFile = opt.script.empty() ? settingsPath() : "";
  if (opt.script.empty() && settingsFile.empty()) {
    std::string why;
    eng::homeFolder(why);
    std::cerr << "vornick: " << why << "; the window's size, full screen and mute are not remembered\n";
  }
  if (!settingsFile.empty()) {
    const std::string path = settingsFile;
    std::string warning;
    const SettingsFile file = readSettings(path, warning);
    const Settings& s = file.values;
    if (!warning.empty()) std::cerr << "vornick: " << warning << '\n';
    if (!opt.windowGiven && s.windowWidth > 0) {
      d.windowWidth = s.windowWidth;
      d.windowHeight = s.windowHeight;
    }
    d.fullscreen = s.fullscreen;
    d.mute = opt.mute || s.mute;
    // Something at the path that could not be read is left as it is.
    if (file.writable)
      d.remember = [path, file](int w, int h, bool fullscreen, bool muted) {
        std::string error;
        if (!writeSettings(path, file, Settings{w, h, fullscreen, muted}, error))
          std::cerr << "vornick: " << error << '\n';
      };
  }

  // Declared first so that the window closes last, after the sound device.
  std::unique_ptr<eng::desktop::Window> win;
  std::unique_ptr<eng::desktop::SdlAudio> sdl;
  try {
    sdl = std::make_unique<eng::desktop::SdlAudio>(clipFiles(so.manifest, assetDir));
  } catch (const eng::ClipError& e) {
    std::cerr << "vornick: " << e.what() << '\n';
    return 2;
  }

  std::ifstream file;
  std::istream* in = nullptr;
  if (!opt.script.empty() && !(in = openScript(opt.script, file))) return 2;

  // A script sees sounds, log lines and web addresses as the headless driver
  // does; the sound is heard as well. Scripts never start a browser.
  eng::HeadlessServices recorded(opt.log);
  eng::TeeAudio tee(*sdl, recorded.audio);
  eng::StderrLog errLog;
  eng::NullLog nullLog;
  eng::XdgOpener xdg;
  eng::AudioBackend& audio = in ? static_cast<eng::AudioBackend&>(tee) : *sdl;
  eng::LogSink& log = in ? recorded.logSink() : (opt.log ? static_cast<eng::LogSink&>(errLog) : nullLog);
  eng::WebOpener& web = in ? static_cast<eng::WebOpener&>(recorded.web) : xdg;

  // The scene is read and the save opened and checked while the window
  // opens; the session is handed over before the first frame.
  StartEnvironment startEnv;
  auto building =
      std::async(std::launch::async, [&] { return std::make_unique<Session>(std::move(so), audio, log, web); });
  int rc = 0;
  win = openGameWindow(d, rc);
  if (!win) {
    try {
      building.get();
    } catch (...) {
      // Without a window the scene's state does not matter.
    }
    return rc;
  }
  std::unique_ptr<Session> built;
  try {
    built = building.get();
  } catch (const eng::StoreRefused& e) {
    return refused(*win, *sdl, e.what(), in != nullptr);
  }
  startEnv.restore();
  // The first frame needs no sound: the device opens at the first press,
  // key or play.
  sdl->openWhenNeeded();
  Session& session = *built;
  recorded.audio.setClock([&session] { return session.engine().time(); });
  std::unique_ptr<ScriptRunner> runner;
  if (in)
    runner = std::make_unique<ScriptRunner>(session, Recorders{recorded.audio, recorded.log, recorded.web}, std::cout);
  return runWindow(*win, session, audio, d, runner.get(), in);
}

}  // namespace vk
