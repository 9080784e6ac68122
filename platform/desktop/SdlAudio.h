#pragma once
// The desktop sound backend: every clip rendered from its recipe on a worker
// thread started at construction (the first frame does not wait for it),
// mixed in SDL's audio callback. Without an audio device the game runs
// silently and says so once on stderr.

#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/Audio.h"
#include "audio/Mixer.h"
#include "audio/Synth.h"

namespace eng::desktop {

class SdlAudio : public AudioBackend {
 public:
  // Reads every recipe of the clip files (throws ClipError) and starts
  // rendering them; the first play or clips() waits for the rendering. The
  // device is opened by open(), so that a test can render without one.
  explicit SdlAudio(const std::vector<std::string>& clipFiles);
  explicit SdlAudio(std::map<std::string, Clip> clips) : clips_(std::move(clips)) {}
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the default device; false (and one line on stderr) if there is none.
  bool open();
  bool hasDevice() const { return device_ != 0; }

  void play(const SoundSource& src, double fromSeconds) override;
  void stop(const SoundSource& src) override;
  void seek(const SoundSource& src, double seconds) override;
  void setMuted(bool muted) override;
  bool muted() const { return muted_; }

  const std::map<std::string, Clip>& clips();

 private:
  static void callback(void* self, uint8_t* stream, int bytes);
  void ready();
  template <class F>
  void locked(F&& f);

  std::map<std::string, Clip> clips_;
  std::thread rendering_;
  Mixer mixer_;
  uint32_t device_ = 0;
  bool muted_ = false;
};

}  // namespace eng::desktop
