// Sound recipes (validation, rendering) and the mixer of overlapping plays.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>
#include <string>

#include "audio/Mixer.h"
#include "audio/Synth.h"
#include "desktop/SdlAudio.h"
#include "engine/Loader.h"

namespace eng::desktop {
namespace {

const std::string kFile = "Audio/test.json";

std::string errorOf(const std::string& json) {
  try {
    parseRecipes(json, kFile);
  } catch (const ClipError& e) {
    return e.what();
  }
  return "";
}

TEST(SoundRecipes, BadRecipesNameTheFileClipAndKey) {
  struct Case {
    const char* json;
    const char* expect;
  };
  const Case cases[] = {
      {R"({"clips": {"click": {"segments": [{"wave": "sine", "duration": 0.1, "freq": 440}]}}})", nullptr},
      {"{", "Audio/test.json: not valid JSON"},
      {R"({"sounds": {}})", "Audio/test.json: must hold a \"clips\" object"},
      {R"({"clips": {"click": {"segments": []}}})", "clip \"click\": \"segments\" must be a non-empty list"},
      {R"({"clips": {"click": {"segments": [], "loop": true}}})", "clip \"click\": unknown key \"loop\""},
      {R"({"clips": {"click": {"segments": [{"wave": "sin", "duration": 0.1, "freq": 440}]}}})",
       "clip \"click\", segment 1: \"wave\" must be one of"},
      {R"({"clips": {"a": {"segments": [{"wave": "sine", "duration": 0.1, "freq": 440},
          {"wave": "sine", "duration": 0.1}]}}})",
       "clip \"a\", segment 2: \"freq\" is missing"},
      {R"({"clips": {"a": {"segments": [{"wave": "sine", "freq": 440}]}}})", "segment 1: \"duration\" is missing"},
      {R"({"clips": {"a": {"segments": [{"wave": "sine", "duration": 0.1, "freq": 440, "volume": 2}]}}})",
       "segment 1: \"volume\" must be a number from 0 to 1, not 2"},
      {R"({"clips": {"a": {"segments": [{"wave": "sine", "duration": 0.1, "freq": "440"}]}}})",
       "\"freq\" must be a number from 1 to 20000, not \"440\""},
      {R"({"clips": {"a": {"segments": [{"wave": "sine", "duration": 0.1, "freq": 440, "release": 0.2}]}}})",
       "segment 1: \"release\" must not be longer than \"duration\""},
      // Overlapping ramps are fine: they meet below full volume.
      {R"({"clips": {"a": {"segments": [{"wave": "sine", "duration": 0.1, "freq": 440, "attack": 0.08, "release": 0.05}]}}})",
       nullptr},
      {R"({"clips": {"a": {"segments": [{"wave": "square", "duration": 0.1, "freq": 440, "frq": 2}]}}})",
       "segment 1: unknown key \"frq\""},
      // Noise has no pitch: a frequency of 0 is fine there.
      {R"({"clips": {"hiss": {"segments": [{"wave": "noise", "duration": 0.1, "freq": 0}]}}})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const std::string err = errorOf(c.json);
    if (!c.expect) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(c.expect), std::string::npos) << err;
      EXPECT_EQ(err.rfind(kFile, 0), 0u) << "message must start with the file: " << err;
    }
  }
}

// Sign changes of a rendered tone: two per period.
int crossings(const std::vector<float>& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n;
}

TEST(SoundRecipes, RenderingFollowsTheRecipe) {
  const auto r = parseRecipes(R"({"clips": {
      "beep": {"segments": [{"wave": "sine", "duration": 0.5, "freq": 1000, "volume": 0.5}]},
      "two": {"segments": [{"wave": "square", "duration": 0.1, "freq": 200},
                           {"wave": "sine", "start": 0.3, "duration": 0.2, "freq": 400}]},
      "glide": {"segments": [{"wave": "saw", "duration": 1, "freq": 100, "freqEnd": 300}]}}})",
                              kFile);
  const std::vector<float> beep = render(r.at("beep")).floats();
  ASSERT_EQ(beep.size(), 24000u);
  EXPECT_EQ(beep.front(), 0.0f);                   // attack starts from silence
  EXPECT_NEAR(std::abs(beep.back()), 0.0f, 1e-3);  // release ends in silence
  const float peak = *std::max_element(beep.begin(), beep.end());
  EXPECT_NEAR(peak, 0.5f, 0.01f);
  EXPECT_NEAR(crossings(beep, 0, beep.size()), 1000, 4);  // 500 periods

  // The clip lasts to its last segment's end; the gap between is silent.
  const std::vector<float> two = render(r.at("two")).floats();
  EXPECT_EQ(two.size(), 24000u);
  for (size_t i = 0.12 * kSampleRate; i < 0.29 * kSampleRate; ++i) ASSERT_EQ(two[i], 0.0f) << i;

  // A glide from 100 to 300 Hz: the last tenth runs near three times the
  // frequency of the first tenth.
  const std::vector<float> glide = render(r.at("glide")).floats();
  const int early = crossings(glide, 0, 4800), late = crossings(glide, 43200, 48000);
  EXPECT_NEAR(static_cast<double>(late) / early, 290.0 / 110.0, 0.25);
}

TEST(SoundRecipes, TheAuthoredClipsLoadAndCoverTheScene) {
  // Every clip file the manifest names (the front-end reads the same list).
  std::ifstream manifest(std::string(VORNICK_ASSET_DIR) + "/Scene/scene.json");
  std::vector<std::string> files;
  const nlohmann::json scene = nlohmann::json::parse(manifest);
  for (auto& f : scene["clips"]) files.push_back(std::string(VORNICK_ASSET_DIR) + "/" + f.get<std::string>());
  ASSERT_FALSE(files.empty());
  const auto clips = renderAll(loadRecipes(files));
  for (const std::string& file : files) {
    for (const std::string& name : eng::clipNames(file)) {
      ASSERT_TRUE(clips.count(name)) << name;
      const std::vector<float> s = clips.at(name).floats();
      EXPECT_GT(*std::max_element(s.begin(), s.end()), 0.01f) << name << " is silent";
      EXPECT_LT(clips.at(name).seconds(), 5) << name;
    }
  }
}

// Level of one frequency in a stretch of samples, Hann-windowed, relative to
// a full-scale sine (0 dB).
double levelAt(const std::vector<float>& s, size_t from, size_t n, double hz) {
  const double w = 2 * M_PI * hz / kSampleRate;
  double re = 0, im = 0, win = 0;
  for (size_t i = 0; i < n; ++i) {
    const double h = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
    re += h * s[from + i] * std::cos(w * i);
    im -= h * s[from + i] * std::sin(w * i);
    win += h;
  }
  return 20 * std::log10(2 * std::hypot(re, im) / win + 1e-12);
}

TEST(SoundRecipes, TonesHaveNoPartialsFoldedBackFromAboveHalfTheSampleRate) {
  // A 1400 Hz tone (the click's pitch) has partials at multiples of 1400 Hz.
  // Those above 24 kHz would fold back to 400 Hz beside a real one: 15.8,
  // 17.2, 18.6, 20 and 21.4 kHz. A naive square puts its 19th partial at
  // 21.4 kHz only 25 dB below the fundamental.
  for (const char* wave : {"square", "saw", "triangle"}) {
    SCOPED_TRACE(wave);
    const auto r = parseRecipes(std::string(R"({"clips": {"t": {"segments": [{"wave": ")") + wave +
                                    R"(", "duration": 1, "freq": 1400, "volume": 0.5}]}}})",
                                kFile);
    // Measured on the stored 16-bit samples: their rounding must not add them either.
    const std::vector<float> c = render(r.at("t")).floats();
    const size_t from = kSampleRate / 4, n = kSampleRate / 2;
    const double fundamental = levelAt(c, from, n, 1400);
    EXPECT_GT(fundamental, -12);
    for (double alias : {15800.0, 17200.0, 18600.0, 20000.0, 21400.0})
      EXPECT_LT(levelAt(c, from, n, alias) - fundamental, -90) << alias << " Hz";
  }
}

TEST(SoundRecipes, TheAuthoredClipsAreBalancedAndNeverClip) {
  std::ifstream manifest(std::string(VORNICK_ASSET_DIR) + "/Scene/scene.json");
  std::vector<std::string> files;
  const nlohmann::json scene = nlohmann::json::parse(manifest);
  for (auto& f : scene["clips"]) files.push_back(std::string(VORNICK_ASSET_DIR) + "/" + f.get<std::string>());
  // Loudness: the RMS of the loudest 100 ms (all of a shorter clip), in dB.
  std::map<std::string, double> loudness;
  for (const auto& [name, clip] : renderAll(loadRecipes(files))) {
    const std::vector<float> s = clip.floats();
    const size_t window = std::min<size_t>(kSampleRate / 10, s.size());
    double sum = 0, loudest = 0, peak = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      sum += double(s[i]) * s[i];
      if (i >= window) sum -= double(s[i - window]) * s[i - window];
      loudest = std::max(loudest, sum);
      peak = std::max(peak, double(std::abs(s[i])));
    }
    loudness[name] = 10 * std::log10(loudest / window);
    EXPECT_LT(20 * std::log10(peak), -4.9) << name << " peaks too close to full scale";
  }
  ASSERT_GT(loudness.size(), 20u);
  const auto [quiet, loud] =
      std::minmax_element(loudness.begin(), loudness.end(), [](auto& a, auto& b) { return a.second < b.second; });
  EXPECT_LE(loud->second - quiet->second, 5.4)
      << loud->first << " at " << loud->second << " dB, " << quiet->first << " at " << quiet->second << " dB";
}

TEST(Mixer, PlaysOverlapStopAndSeekPerSourceMuteKeepsTime) {
  Clip ones;
  ones.samples.assign(100, 8192);  // a quarter of full scale
  const int a = 0, b = 0;          // two sound sources
  Mixer m;
  float out[60];

  m.play(&a, &ones, 0);
  m.play(&a, &ones, 0);  // the same source again: both are heard
  m.play(&b, &ones, 0);
  m.mix(out, 10);
  EXPECT_FLOAT_EQ(out[0], 0.75f);

  m.stop(&a);  // every play of a, none of b
  m.mix(out, 10);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_EQ(m.playing(), 1u);

  // Seeking moves b's play: 30 samples before its end.
  m.seek(&b, 70.0 / kSampleRate);
  m.mix(out, 60);
  EXPECT_FLOAT_EQ(out[29], 0.25f);
  EXPECT_FLOAT_EQ(out[30], 0.0f);
  EXPECT_EQ(m.playing(), 0u);

  // Muted, plays go on silently and end on time.
  m.play(&a, &ones, 0);
  m.setMuted(true);
  m.mix(out, 60);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  m.setMuted(false);
  m.mix(out, 60);
  EXPECT_FLOAT_EQ(out[39], 0.25f);
  EXPECT_FLOAT_EQ(out[40], 0.0f);

  // Many loud plays clip at full scale; a start past the end plays nothing.
  for (int i = 0; i < 8; ++i) m.play(&a, &ones, 0);
  m.play(&b, &ones, 1.0);
  m.mix(out, 1);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_EQ(m.playing(), 8u);
}

// The device closes after a quiet spell, so that SDL's thread stops waking,
// and opens again at the next input or play; a play made while it sleeps is
// mixed to its end once it opens, and the device stays open while it plays.
TEST(SdlAudioSleep, ClosesWhenQuietAndOpensForInputOrPlay) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Clip short_, long_;
  short_.samples.assign(kSampleRate / 20, 1000);  // 50 ms
  long_.samples.assign(kSampleRate / 2, 1000);    // 500 ms, ten quiet spells
  SdlAudio audio(std::map<std::string, Clip>{{"short", short_}, {"long", long_}});
  ASSERT_TRUE(audio.open(0.05));
  // Waits for a state the other threads reach; false if it never comes.
  auto until = [](auto reached) {
    for (int i = 0; i < 1000 && !reached(); ++i) SDL_Delay(5);
    return reached();
  };
  auto asleep = [&] { return !audio.awake(); };
  auto awake = [&] { return audio.awake(); };

  EXPECT_TRUE(until(asleep));
  audio.wake();
  EXPECT_TRUE(until(awake));
  EXPECT_TRUE(until(asleep));

  const SoundSource click("Lamp", 0, "short", &audio), hum("Lamp", 1, "long", &audio);
  click.play();
  EXPECT_EQ(audio.playing(), 1u);
  EXPECT_TRUE(until([&] { return audio.playing() == 0; })) << "a play made while asleep is never mixed";

  ASSERT_TRUE(until(asleep));
  hum.play();
  ASSERT_TRUE(until(awake));
  bool closedWhilePlaying = false;
  while (audio.playing() > 0) {
    const bool open = audio.awake();
    if (!open && audio.playing() > 0) closedWhilePlaying = true;
    SDL_Delay(2);
  }
  EXPECT_FALSE(closedWhilePlaying);
  EXPECT_TRUE(until(asleep));
}

// Opened when needed, the device stays shut (and SDL's audio subsystem
// untouched) until the first wake or play; a play made before it opens is
// mixed once it does.
TEST(SdlAudioSleep, OpensOnlyWhenFirstNeeded) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Clip short_;
  short_.samples.assign(kSampleRate / 20, 1000);  // 50 ms
  SdlAudio audio(std::map<std::string, Clip>{{"short", short_}});
  audio.openWhenNeeded(0.05);
  auto until = [](auto reached) {
    for (int i = 0; i < 1000 && !reached(); ++i) SDL_Delay(5);
    return reached();
  };
  SDL_Delay(20);
  EXPECT_FALSE(audio.awake());
  EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
  const SoundSource click("Lamp", 0, "short", &audio);
  click.play();
  EXPECT_TRUE(until([&] { return audio.awake(); }));
  EXPECT_TRUE(until([&] { return audio.playing() == 0; })) << "a play made before the opening is never mixed";
  EXPECT_TRUE(until([&] { return !audio.awake(); }));
  audio.wake();
  EXPECT_TRUE(until([&] { return audio.awake(); }));
  EXPECT_FALSE(audio.silent());
}

// With no audio driver to open, the first opening says so and the game runs
// silently: plays are dropped, not kept waiting for ever.
TEST(SdlAudioSleep, NoDriverRunsSilently) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Clip short_;
  short_.samples.assign(kSampleRate / 20, 1000);
  {
    SdlAudio audio(std::map<std::string, Clip>{{"short", short_}});
    audio.openWhenNeeded(0.05);
    const SoundSource click("Lamp", 0, "short", &audio);
    click.play();
    for (int i = 0; i < 1000 && !audio.silent(); ++i) SDL_Delay(5);
    EXPECT_TRUE(audio.silent());
    EXPECT_EQ(audio.playing(), 0u);
    click.play();
    EXPECT_EQ(audio.playing(), 0u);
    EXPECT_FALSE(audio.awake());
  }
  SdlAudio eager(std::map<std::string, Clip>{{"short", short_}});
  EXPECT_FALSE(eager.open(0.05));
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace eng::desktop
