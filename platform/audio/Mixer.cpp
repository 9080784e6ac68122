/*
 * Keeps a list of voices, each a clip and a sample position, and sums them into each output block.
 * Between calls every position lies before its clip's end; play, seek and mix each restore this.
 * Clips are held by pointer, so they must outlive their voices.
 */
#include "audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace eng {

size_t Mixer::toSamples(double seconds) {
  // Negative, NaN and infinite times become 0; 0.5 s gives sample 24000.
  return seconds > 0 && std::isfinite(seconds) ? static_cast<size_t>(std::llround(seconds * kSampleRate)) : 0;
}

void Mixer::play(const void* owner, const Clip* clip, double fromSeconds) {
  if (!clip) return;
  const size_t pos = toSamples(fromSeconds);
  if (pos >= clip->samples.size()) return;
  if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin());
  voices_.push_back({owner, clip, pos});
}

void Mixer::stop(const void* owner) {
  std::erase_if(voices_, [owner](const Voice& v) { return v.owner == owner; });
}

void Mixer::seek(const void* owner, double seconds) {
  const size_t pos = toSamples(seconds);
  for (Voice& v : voices_)
    if (v.owner == owner) v.pos = pos;
  // Voices sought past their end must go, or the unsigned subtraction in mix would wrap.
  std::erase_if(voices_, [](const Voice& v) { return v.pos >= v.clip->samples.size(); });
}

void Mixer::mix(float* out, size_t frames) {
  std::fill(out, out + frames, 0.0f);
  for (Voice& v : voices_) {
    const size_t n = std::min(frames, v.clip->samples.size() - v.pos);
    if (!muted_) {
      const int16_t* src = v.clip->samples.data() + v.pos;
      for (size_t i = 0; i < n; ++i) out[i] += src[i] * Clip::kUnit;
    }
    v.pos += n;
  }
  std::erase_if(voices_, [](const Voice& v) { return v.pos >= v.clip->samples.size(); });
  // Overlapping plays may add past full scale: clip rather than wrap.
  for (size_t i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace eng
