#pragma once
// The browser's sound backend: the clips synthesised from the same recipes as
// on the desktop, played through WebAudio with the desktop mixer's rules
// (plays of a source overlap, stop and seek act on all of them, at most
// kMaxVoices at once, full scale at the output). The audio context is made
// at the player's first touch; it sleeps while the
// page is hidden, and after some quiet seconds until the next touch or play.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "audio/Audio.h"
#include "audio/Synth.h"

namespace eng::browser {

class WebAudio : public AudioBackend {
 public:
  // The clip files (`clipFiles` names them) and their recipes are read at
  // the first prepareOne() or play, after the first frame, and the clips
  // rendered from them one by one. Clip files that cannot be read (a
  // ClipError) are told to `onError`, once, and leave the game silent.
  WebAudio(std::function<std::vector<std::string>()> clipFiles, std::function<void(const std::string&)> onError);

  // Renders every clip not rendered yet and hands it to the page.
  void prepare();
  // Renders one more clip; false when every clip is rendered. The page calls
  // it between frames, so that no single task renders them all.
  bool prepareOne();

  void play(const SoundSource& src, double fromSeconds) override;
  void stop(const SoundSource& src) override;
  void seek(const SoundSource& src, double seconds) override;
  void setMuted(bool muted) override;

 private:
  // Reads the recipes, the first time only.
  void readRecipes();

  std::function<std::vector<std::string>()> clipFiles_;
  std::function<void(const std::string&)> onError_;
  bool read_ = false;
  std::map<std::string, Recipe> recipes_;
  std::map<std::string, int> ids_;                      // clip name -> the page's buffer number
  std::map<std::string, Recipe>::const_iterator next_;  // the next clip to render
};

}  // namespace eng::browser
