/*
 * Plays a driver script on a session wired to in-memory services and returns the runner's exit
 * code.
 */
#include "Headless.h"

#include <fstream>
#include <iostream>

#include "Script.h"
#include "engine/HeadlessServices.h"
#ifdef VORNICK_WITH_DESKTOP
#include "desktop/Screenshot.h"
#endif

namespace vk {

int runHeadless(const Options& opt, SessionOptions so, const std::string& assetDir) {
  std::ifstream file;
  std::istream* in = openScript(opt.script, file);
  if (!in) return 2;
  // Declared before the session, which uses its parts, so it is destroyed after it.
  eng::HeadlessServices services(opt.log);
  Session session(std::move(so), services.audio, services.logSink(), services.web);
  // Set only now because the clock reads the session's engine.
  services.audio.setClock([&session] { return session.engine().time(); });
  ScriptRunner runner(session, {services.audio, services.log, services.web}, std::cout);
#ifdef VORNICK_WITH_DESKTOP
  runner.screenshot = [&session, assetDir](const std::string& out, int w, int h, std::string& error) {
    // Each side falls back on its own: 300 by 0 becomes 300x960.
    return eng::desktop::writeScreenshot(session.engine().scene(), assetDir, out, w > 0 ? w : 540, h > 0 ? h : 960,
                                         error);
  };
#else
  (void)assetDir;
#endif
  return runner.run(*in);
}

}  // namespace vk
