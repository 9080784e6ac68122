#pragma once
// Mixes overlapping plays of rendered clips into one mono stream. Not locked:
// the SDL backend calls it under its own mutex, from the callback too.

#include <cstddef>
#include <vector>

#include "audio/Synth.h"

namespace eng {

class Mixer {
 public:
  // Plays beyond this many at once drop the oldest: short effects only.
  static constexpr size_t kMaxVoices = 32;

  // `owner` groups the plays of one sound source for stop and seek.
  void play(const void* owner, const Clip* clip, double fromSeconds);
  void stop(const void* owner);
  void seek(const void* owner, double seconds);
  void stopAll() { voices_.clear(); }
  void setMuted(bool m) { muted_ = m; }
  bool muted() const { return muted_; }

  // Writes `frames` samples (mono, kSampleRate); finished plays are dropped.
  // Muted, the plays still advance so that unmuting resumes in step.
  void mix(float* out, size_t frames);
  size_t playing() const { return voices_.size(); }

 private:
  struct Voice {
    const void* owner;
    const Clip* clip;
    size_t pos;  // samples
  };
  static size_t toSamples(double seconds);
  std::vector<Voice> voices_;
  bool muted_ = false;
};

}  // namespace eng
