/*
 * Turns sound recipes into samples, one clip at a time, and hands them to the page's script, which
 * does the playing. After that a clip is known to the page by a small number, and a source by its
 * address. A play first renders every clip still waiting, so an early one bears that whole cost.
 */
#include "browser/WebAudio.h"

#include <emscripten.h>

#include <utility>

#include "audio/Mixer.h"

// clang-format off
EM_JS(void, vk_js_audio_clip, (int id, const float* samples, int count, int rate),
      { Module.vk.audioClip(id, HEAPF32.subarray(samples >> 2, (samples >> 2) + count), rate); });
EM_JS(void, vk_js_audio_play, (int owner, int id, double from, int maxVoices),
      { Module.vk.audioPlay(owner, id, from, maxVoices); });
EM_JS(void, vk_js_audio_stop, (int owner), { Module.vk.audioStop(owner); });
EM_JS(void, vk_js_audio_seek, (int owner, double seconds), { Module.vk.audioSeek(owner, seconds); });
EM_JS(void, vk_js_audio_mute, (int muted), { Module.vk.audioMute(!!muted); });
// clang-format on

namespace eng::browser {

namespace {

// A source's plays are grouped by its address, as the desktop mixer does.
int ownerOf(const SoundSource& s) { return static_cast<int>(reinterpret_cast<uintptr_t>(&s)); }

}  // namespace

WebAudio::WebAudio(std::function<std::vector<std::string>()> clipFiles, std::function<void(const std::string&)> onError)
    : clipFiles_(std::move(clipFiles)), onError_(std::move(onError)), next_(recipes_.end()) {}

void WebAudio::readRecipes() {
  if (read_) return;
  // Set before the attempt, so a failed read is neither repeated nor reported again.
  read_ = true;
  try {
    recipes_ = loadRecipes(clipFiles_());
  } catch (const ClipError& e) {
    recipes_.clear();
    if (onError_) onError_(e.what());
  }
  // The assignment above replaced the map's contents, so the iterator is set anew. After a failure
  // begin() equals end() and prepareOne() finds nothing to do.
  next_ = recipes_.begin();
}

bool WebAudio::prepareOne() {
  readRecipes();
  if (next_ == recipes_.end()) return false;
  const auto& [name, recipe] = *next_++;
  // The page copies them into its own buffer at once.
  const std::vector<float> samples = render(recipe).floats();
  // Numbers follow rendering order: 0, 1, 2.
  const int id = static_cast<int>(ids_.size());
  ids_[name] = id;
  vk_js_audio_clip(id, samples.data(), static_cast<int>(samples.size()), kSampleRate);
  // With three clips the calls return true, true, false: the last one still renders.
  return next_ != recipes_.end();
}

void WebAudio::prepare() {
  while (prepareOne()) {
  }
}

void WebAudio::play(const SoundSource& src, double fromSeconds) {
  prepare();
  auto it = ids_.find(src.clip());
  // An unknown clip name, or any name after a failed read, plays nothing.
  if (it == ids_.end()) return;
  vk_js_audio_play(ownerOf(src), it->second, fromSeconds, static_cast<int>(Mixer::kMaxVoices));
}

// Matches plays by address, so a source must not move while it sounds.
void WebAudio::stop(const SoundSource& src) { vk_js_audio_stop(ownerOf(src)); }

void WebAudio::seek(const SoundSource& src, double seconds) { vk_js_audio_seek(ownerOf(src), seconds); }

void WebAudio::setMuted(bool muted) { vk_js_audio_mute(muted ? 1 : 0); }

}  // namespace eng::browser
