/*
 * Stamps each recorded event with the clock's time, or 0 without one.
 */
#include "audio/Audio.h"

#include "scene/Object.h"

namespace eng {

void RecordingAudio::add(const SoundSource& s, const char* what, double pos) {
  events_.push_back({clock_ ? clock_() : 0.0, s.owner().name(), s.index() + 1, s.clip(), what, pos});
}

}  // namespace eng
