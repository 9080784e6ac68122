#include "Session.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>

#include "Common/Registry.h"
#include "engine/Loader.h"

namespace vk {

Session::Session(SessionOptions opt, eng::AudioBackend& audio, eng::LogSink& log, eng::WebOpener& web)
    : opt_(std::move(opt)), audio_(audio), log_(log), web_(web) {
  game::registerGame(registry_);
  build();
}

Session::~Session() {
  engine_.reset();
  store_.reset();
}

void Session::build() {
  engine_.reset();
  store_.reset();
  // A relaunch reopens the save, as a new process would; a memory store keeps
  // its flushed state, standing in for the platform's storage.
  if (!opt_.openStore) {
    if (!backend_) backend_ = std::make_unique<eng::MemoryBackend>();
  } else {
    backend_.reset();
    backend_ = opt_.openStore();
  }
  store_ = std::make_unique<eng::Store>(*backend_);
  store_->onError = [](const std::string& m) { std::cerr << "vornick: " << m << '\n'; };
  engine_ = std::make_unique<eng::Engine>(eng::Services{*store_, audio_, log_, web_});
  eng::loadScene(*engine_, registry_, {opt_.manifest, {}});
  // Settings can be changed without rebuilding: VORNICK_REVIEW_HOST overrides
  // "review.host", and so on.
  for (auto& [key, value] : engine_->settings) {
    std::string env = "VORNICK_";
    for (char c : key) env += c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (const char* v = std::getenv(env.c_str())) value = v;
  }
  engine_->start();
}

void Session::frame(double dt) {
  if (stopped_) return;
  if (runFrame)
    runFrame(dt);
  else
    engine_->frame(dt);
}

void Session::wait(double seconds) {
  // Whole frames until at least `seconds` have passed (small float slack so
  // that 0.05 s at 60 fps is exactly three frames).
  const double dt = 1.0 / opt_.fps;
  const double target = engine_->time() + seconds - 1e-7;
  while (!stopped_ && engine_->time() < target) frame(dt);
}

void Session::relaunch() { build(); }

}  // namespace vk
