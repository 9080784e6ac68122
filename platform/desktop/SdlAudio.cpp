#include "desktop/SdlAudio.h"

#include <SDL.h>
#include <cerrno>  // program_invocation_short_name

#include <iostream>

namespace eng::desktop {

SdlAudio::SdlAudio(const std::vector<std::string>& clipFiles)
    : rendering_([this, recipes = loadRecipes(clipFiles)] { clips_ = renderAll(recipes); }) {}

SdlAudio::~SdlAudio() {
  ready();
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool SdlAudio::open() {
  if (device_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::cerr << program_invocation_short_name << ": no audio (" << SDL_GetError() << "); the game runs silently\n";
    return false;
  }
  SDL_AudioSpec want{}, got{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  // About 10 ms at 48 kHz: short enough that a tap and its click feel as one.
  want.samples = 512;
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  // No changes allowed: SDL converts to whatever the device wants.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (!device_) {
    std::cerr << program_invocation_short_name << ": no audio device (" << SDL_GetError()
              << "); the game runs silently\n";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  mixer_.setMuted(muted_);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::ready() {
  if (rendering_.joinable()) rendering_.join();
}

const std::map<std::string, Clip>& SdlAudio::clips() {
  ready();
  return clips_;
}

void SdlAudio::callback(void* self, uint8_t* stream, int bytes) {
  static_cast<SdlAudio*>(self)->mixer_.mix(reinterpret_cast<float*>(stream),
                                           static_cast<size_t>(bytes) / sizeof(float));
}

template <class F>
void SdlAudio::locked(F&& f) {
  // Without a device nothing plays: plays are dropped rather than queued.
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  f();
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::play(const SoundSource& src, double fromSeconds) {
  ready();
  auto it = clips_.find(src.clip());
  if (it == clips_.end()) return;
  const Clip* clip = &it->second;
  locked([&] { mixer_.play(&src, clip, fromSeconds); });
}

void SdlAudio::stop(const SoundSource& src) {
  locked([&] { mixer_.stop(&src); });
}

void SdlAudio::seek(const SoundSource& src, double seconds) {
  locked([&] { mixer_.seek(&src, seconds); });
}

void SdlAudio::setMuted(bool muted) {
  muted_ = muted;
  locked([&] { mixer_.setMuted(muted); });
}

}  // namespace eng::desktop
