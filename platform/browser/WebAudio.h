#pragma once
// The browser's sound backend: the clips synthesised from the same recipes as
// on the desktop, played through WebAudio with the desktop mixer's rules
// (plays of a source overlap, stop and seek act on all of them, at most
// kMaxVoices at once, full scale at the output). The audio context starts
// suspended and is unlocked by the player's first touch; it sleeps while the
// page is hidden, and after some quiet seconds until the next touch or play.

#include <map>
#include <string>
#include <vector>

#include "audio/Audio.h"
#include "audio/Synth.h"

namespace eng::browser {

class WebAudio : public AudioBackend {
 public:
  // Reads every recipe of the clip files (throws ClipError); the clips are
  // rendered by prepare(), or at the first play.
  explicit WebAudio(const std::vector<std::string>& clipFiles);

  // Renders every clip and hands it to the page; once.
  void prepare();

  void play(const SoundSource& src, double fromSeconds) override;
  void stop(const SoundSource& src) override;
  void seek(const SoundSource& src, double seconds) override;
  void setMuted(bool muted) override;

 private:
  std::map<std::string, Recipe> recipes_;
  std::map<std::string, int> ids_;  // clip name -> the page's buffer number
  bool prepared_ = false;
};

}  // namespace eng::browser
