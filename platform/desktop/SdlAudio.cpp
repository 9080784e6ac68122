#include "desktop/SdlAudio.h"

#include <SDL.h>
#include <cerrno>  // program_invocation_short_name

#include <iostream>

namespace eng::desktop {

SdlAudio::SdlAudio(const std::vector<std::string>& clipFiles)
    : rendering_([this, recipes = loadRecipes(clipFiles)] { clips_ = renderAll(recipes); }) {}

SdlAudio::~SdlAudio() {
  ready();
  if (!enabled_) return;
  {
    std::lock_guard lock(mutex_);
    ask_ = Ask::Stop;
  }
  bell_.notify_one();
  door_.join();
  if (device_) SDL_CloseAudioDevice(device_);
  if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

uint32_t SdlAudio::openDevice() {
  SDL_AudioSpec want{}, got{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  // About 10 ms at 48 kHz: short enough that a tap and its click feel as one.
  want.samples = 512;
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  // No changes allowed: SDL converts to whatever the device wants.
  const uint32_t id = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (id) SDL_PauseAudioDevice(id, 0);
  return id;
}

bool SdlAudio::open(double quietSeconds) {
  if (enabled_) return !silent();
  openWhenNeeded(quietSeconds);
  std::unique_lock lock(mutex_);
  askOpen();
  tried_.wait(lock, [this] { return firstTry_; });
  return !silent_;
}

void SdlAudio::openWhenNeeded(double quietSeconds) {
  if (enabled_) return;
  {
    std::lock_guard lock(mutex_);
    mixer_.setMuted(muted_);
    quietLimit_ = static_cast<size_t>(quietSeconds * kSampleRate);
    quiet_ = 0;
  }
  enabled_ = true;
  door_ = std::thread([this] { door(); });
}

bool SdlAudio::silent() {
  std::lock_guard lock(mutex_);
  return silent_;
}

// The first opening: SDL's audio subsystem and the device, with mutex_ held
// by `lock` (released meanwhile). Without either the game runs silently for
// the rest of the run, as it says once.
void SdlAudio::start(std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  std::string why;
  uint32_t id = 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = std::string("no audio (") + SDL_GetError() + ")";
  } else if (!(id = openDevice())) {
    why = std::string("no audio device (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (!why.empty()) std::cerr << program_invocation_short_name << ": " << why << "; the game runs silently\n";
  lock.lock();
  started_ = id != 0;
  silent_ = id == 0;
  // Plays made while it opened are never heard.
  if (silent_) mixer_.stopAll();
  device_ = id;
  quiet_ = 0;
  firstTry_ = true;
  tried_.notify_all();
}

// Opens and closes the device when asked, so that the game's thread never
// waits for either. Closing waits for SDL's thread to end, which is why the
// callback only asks.
void SdlAudio::door() {
  std::unique_lock lock(mutex_);
  for (;;) {
    bell_.wait(lock, [this] { return ask_ != Ask::Nothing; });
    const Ask ask = ask_;
    ask_ = Ask::Nothing;
    if (ask == Ask::Stop) {
      // SDL keeps per-thread data (its error text) for a thread it did not
      // start until told: this one ends here.
      SDL_TLSCleanup();
      return;
    }
    if (ask == Ask::Close && device_) {
      const uint32_t id = device_;
      device_ = 0;
      lock.unlock();
      SDL_CloseAudioDevice(id);
      lock.lock();
    } else if (ask == Ask::Open && !device_ && !firstTry_) {
      start(lock);
    } else if (ask == Ask::Open && !device_ && !silent_) {
      lock.unlock();
      const uint32_t id = openDevice();
      lock.lock();
      // A device that went away stays closed until the next try, and is
      // reported once until it opens again, not at every press.
      if (!id && !failing_)
        std::cerr << program_invocation_short_name << ": the audio device did not open again (" << SDL_GetError()
                  << "); the game runs silently until it does\n";
      failing_ = !id;
      device_ = id;
      quiet_ = 0;
    }
  }
}

void SdlAudio::askOpen() {
  quiet_ = 0;
  if (device_ || silent_ || ask_ == Ask::Stop) {
    // A close asked for but not yet made is called off.
    if (ask_ == Ask::Close) ask_ = Ask::Nothing;
    return;
  }
  ask_ = Ask::Open;
  bell_.notify_one();
}

void SdlAudio::ready() {
  if (rendering_.joinable()) rendering_.join();
}

const std::map<std::string, Clip>& SdlAudio::clips() {
  ready();
  return clips_;
}

void SdlAudio::callback(void* userdata, uint8_t* stream, int bytes) {
  auto* self = static_cast<SdlAudio*>(userdata);
  const size_t frames = static_cast<size_t>(bytes) / sizeof(float);
  std::lock_guard lock(self->mutex_);
  self->mixer_.mix(reinterpret_cast<float*>(stream), frames);
  if (self->mixer_.playing() > 0) {
    self->quiet_ = 0;
    return;
  }
  self->quiet_ += frames;
  if (self->quiet_ >= self->quietLimit_ && self->ask_ == Ask::Nothing) {
    self->ask_ = Ask::Close;
    self->bell_.notify_one();
  }
}

bool SdlAudio::awake() {
  std::lock_guard lock(mutex_);
  return device_ != 0;
}

size_t SdlAudio::playing() {
  std::lock_guard lock(mutex_);
  return mixer_.playing();
}

void SdlAudio::play(const SoundSource& src, double fromSeconds) {
  // Without a device nothing plays: plays are dropped rather than queued.
  if (!enabled_) return;
  ready();
  auto it = clips_.find(src.clip());
  if (it == clips_.end()) return;
  std::lock_guard lock(mutex_);
  if (silent_) return;
  mixer_.play(&src, &it->second, fromSeconds);
  askOpen();
}

void SdlAudio::stop(const SoundSource& src) {
  std::lock_guard lock(mutex_);
  mixer_.stop(&src);
}

void SdlAudio::seek(const SoundSource& src, double seconds) {
  std::lock_guard lock(mutex_);
  mixer_.seek(&src, seconds);
}

void SdlAudio::setMuted(bool muted) {
  muted_ = muted;
  std::lock_guard lock(mutex_);
  mixer_.setMuted(muted);
}

void SdlAudio::wake() {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  askOpen();
}

}  // namespace eng::desktop
