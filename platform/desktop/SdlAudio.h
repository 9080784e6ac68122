#pragma once
// The desktop sound backend: every clip rendered from its recipe on a worker
// thread started at construction (the first frame does not wait for it),
// mixed in SDL's audio callback. Without an audio device the game runs
// silently and says so once on stderr.
//
// The device is opened at the first press, key or play, not at the start: the
// first frame needs no sound, and a start that ends at once then waits for
// no audio thread. SDL's audio thread wakes about a hundred times a second
// for as long as a device is open, paused or not. So after some seconds with nothing playing
// and no input the device is closed, and it is opened again, off the game's
// thread, at the next press or key (a tap's sound comes at its release) or
// the next play. A play that comes while it opens starts as soon as it is
// open.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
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
  // How long the device stays open with nothing playing and no input.
  static constexpr double kQuietSeconds = 5;

  // Reads every recipe of the clip files (throws ClipError) and starts
  // rendering them; the first play or clips() waits for the rendering. The
  // device is opened by open(), so that a test can render without one.
  explicit SdlAudio(const std::vector<std::string>& clipFiles);
  explicit SdlAudio(std::map<std::string, Clip> clips) : clips_(std::move(clips)) {}
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the default device now; false (and one line on stderr) if there
  // is none. `quietSeconds` is how long it stays open when all is quiet.
  bool open(double quietSeconds = kQuietSeconds);
  // The same, but the device (and SDL's audio subsystem) opens off the
  // game's thread at the first wake() or play(), which waits for it there.
  void openWhenNeeded(double quietSeconds = kQuietSeconds);
  // Whether the device is open at this moment.
  bool awake();
  // The first opening found no device: plays are dropped.
  bool silent();

  void play(const SoundSource& src, double fromSeconds) override;
  void stop(const SoundSource& src) override;
  void seek(const SoundSource& src, double seconds) override;
  void setMuted(bool muted) override;
  void wake() override;
  bool muted() const { return muted_; }

  const std::map<std::string, Clip>& clips();
  // Plays not yet finished (those waiting for the device too).
  size_t playing();

 private:
  enum class Ask { Nothing, Open, Close, Stop };
  static void callback(void* self, uint8_t* stream, int bytes);
  uint32_t openDevice();
  void ready();
  void door();
  void askOpen();  // with mutex_ held
  void start(std::unique_lock<std::mutex>& lock);

  std::map<std::string, Clip> clips_;
  std::thread rendering_;
  bool muted_ = false;
  bool enabled_ = false;  // the door is open for asks
  bool started_ = false;  // SDL's audio subsystem is initialised (door thread, then the destructor)

  std::mutex mutex_;  // the mixer and what follows
  Mixer mixer_;
  uint32_t device_ = 0;
  size_t quiet_ = 0;       // samples mixed since the last play or input
  size_t quietLimit_ = 0;  // samples of that before the device closes
  Ask ask_ = Ask::Nothing;
  bool failing_ = false;   // the last opening failed (and was reported)
  bool firstTry_ = false;  // the first opening was tried
  bool silent_ = false;    // and found no device
  std::condition_variable bell_;
  std::condition_variable tried_;  // firstTry_ became true
  std::thread door_;               // opens and closes the device
};

}  // namespace eng::desktop
