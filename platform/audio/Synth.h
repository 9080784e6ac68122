#pragma once
// Sound clips made from small recipes (tones, noise, envelopes), rendered once
// to mono 16-bit PCM. docs/sound-recipes.md describes the recipe format.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng {

constexpr int kSampleRate = 48000;  // Hz, for every clip and the device

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Segment {
  Wave wave = Wave::Sine;
  double start = 0;       // s from the clip's start
  double duration = 0;    // s
  double freq = 440;      // Hz at the segment's start
  double freqEnd = -1;    // Hz at its end (linear glide); negative: no glide
  double volume = 1;      // 0..1
  double attack = 0.005;  // s, linear rise from silence
  double release = 0.02;  // s, linear fall to silence at the end
};

struct Recipe {
  std::vector<Segment> segments;
};

// 16 bits a sample: half the memory of floats, and every clip stays far below
// full scale, so the quantisation noise is inaudible (about -100 dB).
struct Clip {
  static constexpr float kUnit = 1.0f / 32768;  // one step, as a fraction of full scale
  std::vector<int16_t> samples;                 // mono, kSampleRate
  double seconds() const { return static_cast<double>(samples.size()) / kSampleRate; }
  // The samples as floats from -1 to 1.
  std::vector<float> floats() const;
};

// A recipe file that cannot be used; the message names the file, the clip and
// the key.
class ClipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Checks one recipe; `where` starts each message (file and clip).
Recipe parseRecipe(const nlohmann::json& j, const std::string& where);
// Reads and checks every recipe of a clip file {"clips": {NAME: RECIPE}}.
std::map<std::string, Recipe> loadRecipes(const std::string& file);
// Every recipe of several clip files; a name defined twice is an error.
std::map<std::string, Recipe> loadRecipes(const std::vector<std::string>& files);
// Same, from text already read (`file` names it in messages).
std::map<std::string, Recipe> parseRecipes(const std::string& text, const std::string& file);

Clip render(const Recipe& r);
std::map<std::string, Clip> renderAll(const std::map<std::string, Recipe>& recipes);

}  // namespace eng
