// The script driver's parser on hostile scripts, against the real scene. One
// session serves many inputs (building the scene is the slow part) and is
// rebuilt every so often, as `relaunch` does.

#include <sstream>
#include <string>

#include "Script.h"
#include "Session.h"

namespace {

// Long waits are valid but would only make the fuzzer slow.
bool tooLong(const std::string& line) {
  std::istringstream in(line);
  std::string cmd;
  double n = 0;
  in >> cmd;
  if (cmd != "wait" && cmd != "frames") return false;
  if (!(in >> n)) return false;
  return cmd == "wait" ? n > 5 : n > 300;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  static eng::RecordingAudio audio;
  static eng::RecordingLog log;
  static eng::RecordingWebOpener web;
  static vk::Session* session = nullptr;
  static int uses = 0;
  if (!session || ++uses % 200 == 0) {
    delete session;
    vk::SessionOptions o;
    o.manifest = std::string(VORNICK_ASSET_DIR) + "/Scene/scene.json";
    session = new vk::Session(o, audio, log, web);
    audio.setClock([] { return session->engine().time(); });
  }
  std::ostringstream out;
  vk::ScriptRunner runner(*session, {audio, log, web}, out);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  int n = 0;
  for (std::string line; std::getline(in, line) && n < 64;) {
    if (tooLong(line)) continue;
    if (!runner.line(line, ++n)) break;
  }
  audio.take();
  log.take();
  web.take();
  return 0;
}
