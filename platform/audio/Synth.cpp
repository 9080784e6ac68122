#include "audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace eng {

using nlohmann::json;

namespace {

// Longest clip or segment accepted, in seconds: clips are short effects.
constexpr double kMaxSeconds = 30;

double number(const json& seg, const char* key, double lo, double hi, double fallback, bool required,
              const std::string& where) {
  if (!seg.contains(key)) {
    if (required) throw ClipError(where + ": \"" + key + "\" is missing");
    return fallback;
  }
  const json& v = seg[key];
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) {
    std::ostringstream m;
    m << where << ": \"" << key << "\" must be a number from " << lo << " to " << hi << ", not " << v.dump();
    throw ClipError(m.str());
  }
  return v.get<double>();
}

Wave waveNamed(const json& v, const std::string& where) {
  static const std::map<std::string, Wave> names = {{"sine", Wave::Sine},
                                                    {"square", Wave::Square},
                                                    {"triangle", Wave::Triangle},
                                                    {"saw", Wave::Saw},
                                                    {"noise", Wave::Noise}};
  if (v.is_string())
    if (auto it = names.find(v.get<std::string>()); it != names.end()) return it->second;
  throw ClipError(where + ": \"wave\" must be one of sine, square, triangle, saw, noise, not " + v.dump());
}

// Harmonics fade out between these frequencies, so no partial passes half the
// sample rate (no aliasing) and the top of the spectrum stays soft.
constexpr double kFadeFrom = 12000, kFadeTo = 19000;

double harmonicGain(double hz) {
  if (hz <= kFadeFrom) return 1;
  if (hz >= kFadeTo) return 0;
  return 0.5 + 0.5 * std::cos(M_PI * (hz - kFadeFrom) / (kFadeTo - kFadeFrom));
}

// Band-limited square, triangle and saw come from wave tables: one period
// summed from its harmonics, one table per half octave from kLowest Hz up,
// each holding only the partials that stay below kFadeTo at the top of its
// band. A tone reads the two tables around its frequency and blends them, so
// a glide changes its spectrum smoothly.
constexpr int kTableSize = 2048, kBands = 22;
// Partials past this many are too weak to matter and slow to sum.
constexpr int kMaxHarmonics = 160;
constexpr double kLowest = 20;

double bandBottom(int b) { return kLowest * std::exp2(b / 2.0); }

using Table = std::vector<float>;

// Fourier series, phase 0 at a rising zero crossing (the saw at its jump):
// square odd 1/k, triangle odd 1/k^2 with alternating sign, saw all 1/k.
Table makeTable(Wave w, double topHz) {
  const int n = std::clamp(static_cast<int>(kFadeTo / topHz), 1, kMaxHarmonics);
  std::vector<double> amp(n + 1, 0.0);
  for (int k = 1; k <= n; ++k) {
    const double g = harmonicGain(k * topHz);
    if (w == Wave::Square && k % 2) amp[k] = g / k * (4 / M_PI);
    if (w == Wave::Triangle && k % 2) amp[k] = g / (double(k) * k) * ((k / 2) % 2 ? -8 : 8) / (M_PI * M_PI);
    if (w == Wave::Saw) amp[k] = g / k * (2 / M_PI);
  }
  Table t(kTableSize + 1);
  for (int i = 0; i < kTableSize; ++i) {
    const double x = 2 * M_PI * i / kTableSize, c2 = 2 * std::cos(x);
    // sin(kx) by the recurrence s(k+1) = 2 cos(x) s(k) - s(k-1).
    double prev = 0, cur = std::sin(x), sum = 0;
    for (int k = 1; k <= n; ++k) {
      sum += amp[k] * cur;
      const double next = c2 * cur - prev;
      prev = cur;
      cur = next;
    }
    t[i] = static_cast<float>(sum);
  }
  t[kTableSize] = t[0];
  return t;
}

// Built on first use, kept for later clips (all rendering is on one thread).
const Table& table(Wave w, int band) {
  static Table tables[3][kBands];
  Table& t = tables[w == Wave::Square ? 0 : w == Wave::Triangle ? 1 : 2][band];
  if (t.empty()) t = makeTable(w, bandBottom(band + 1));
  return t;
}

float lookup(const Table& t, double p) {
  const double at = p * kTableSize;
  const int i = static_cast<int>(at);
  const double f = at - i;
  return static_cast<float>(t[i] + (t[i + 1] - t[i]) * f);
}

// One sample of a waveform at phase p in [0, 1) and frequency hz.
float oscillator(Wave w, double p, double hz) {
  if (w == Wave::Sine) return static_cast<float>(std::sin(2 * M_PI * p));
  const double pos = std::clamp(2 * std::log2(hz / kLowest), 0.0, kBands - 1.001);
  const int b = static_cast<int>(pos);
  const double mix = pos - b;
  const float lo = lookup(table(w, b), p), hi = lookup(table(w, b + 1), p);
  return static_cast<float>(lo + (hi - lo) * mix);
}

}  // namespace

Recipe parseRecipe(const json& j, const std::string& where) {
  if (!j.is_object()) throw ClipError(where + ": a recipe must be an object with \"segments\"");
  for (auto& [k, v] : j.items())
    if (k != "segments") throw ClipError(where + ": unknown key \"" + k + "\"");
  if (!j.contains("segments") || !j["segments"].is_array() || j["segments"].empty())
    throw ClipError(where + ": \"segments\" must be a non-empty list");
  static const std::set<std::string> keys = {"wave",    "start",  "duration", "freq",
                                             "freqEnd", "volume", "attack",   "release"};
  Recipe r;
  int n = 0;
  for (const json& s : j["segments"]) {
    const std::string at = where + ", segment " + std::to_string(++n);
    if (!s.is_object()) throw ClipError(at + ": must be an object");
    for (auto& [k, v] : s.items())
      if (!keys.count(k)) throw ClipError(at + ": unknown key \"" + k + "\"");
    Segment g;
    if (!s.contains("wave")) throw ClipError(at + ": \"wave\" is missing");
    g.wave = waveNamed(s["wave"], at);
    g.start = number(s, "start", 0, kMaxSeconds, 0, false, at);
    g.duration = number(s, "duration", 0.001, kMaxSeconds, 0, true, at);
    const bool tone = g.wave != Wave::Noise;
    // Noise has no pitch: its frequencies are ignored and may be 0.
    g.freq = number(s, "freq", tone ? 1 : 0, 20000, 0, tone, at);
    g.freqEnd = number(s, "freqEnd", tone ? 1 : 0, 20000, -1, false, at);
    g.volume = number(s, "volume", 0, 1, 1, false, at);
    g.attack = number(s, "attack", 0, kMaxSeconds, 0.005, false, at);
    g.release = number(s, "release", 0, kMaxSeconds, 0.02, false, at);
    // Ramps that overlap meet in a peak below full volume (the lower wins).
    if (g.attack > g.duration) throw ClipError(at + ": \"attack\" must not be longer than \"duration\"");
    if (g.release > g.duration) throw ClipError(at + ": \"release\" must not be longer than \"duration\"");
    if (g.start + g.duration > kMaxSeconds)
      throw ClipError(at + ": ends after " + std::to_string(int(kMaxSeconds)) + " s");
    r.segments.push_back(g);
  }
  return r;
}

std::map<std::string, Recipe> parseRecipes(const std::string& text, const std::string& file) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& e) {
    throw ClipError(file + ": not valid JSON: " + e.what());
  }
  if (!j.is_object() || !j.contains("clips") || !j["clips"].is_object())
    throw ClipError(file + ": must hold a \"clips\" object of NAME: RECIPE");
  std::map<std::string, Recipe> out;
  for (auto& [name, recipe] : j["clips"].items()) out[name] = parseRecipe(recipe, file + ": clip \"" + name + "\"");
  return out;
}

std::map<std::string, Recipe> loadRecipes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ClipError(file + ": cannot read the sound clip file");
  std::ostringstream text;
  text << in.rdbuf();
  return parseRecipes(text.str(), file);
}

std::map<std::string, Recipe> loadRecipes(const std::vector<std::string>& files) {
  std::map<std::string, Recipe> all;
  for (const std::string& f : files)
    for (auto& [name, r] : loadRecipes(f))
      if (!all.emplace(name, r).second)
        throw ClipError(f + ": clip \"" + name + "\" is already defined in an earlier clip file");
  return all;
}

Clip render(const Recipe& r) {
  double end = 0;
  for (const Segment& s : r.segments) end = std::max(end, s.start + s.duration);
  // Segments are summed in floats, then stored as 16-bit samples.
  std::vector<float> mix(static_cast<size_t>(std::ceil(end * kSampleRate)), 0.0f);
  for (const Segment& s : r.segments) {
    const size_t first = static_cast<size_t>(std::llround(s.start * kSampleRate));
    const size_t count = static_cast<size_t>(std::llround(s.duration * kSampleRate));
    const double f1 = s.freqEnd > 0 ? s.freqEnd : s.freq;
    // Fixed seed: a clip sounds the same on every start.
    uint32_t noise = 0x9E3779B9u ^ static_cast<uint32_t>(first);
    double phase = 0;
    for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
      const double t = static_cast<double>(i) / kSampleRate;
      const double u = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
      float v;
      if (s.wave == Wave::Noise) {
        noise = noise * 1664525u + 1013904223u;
        v = static_cast<float>(noise >> 8) / static_cast<float>(1u << 23) - 1.0f;
      } else {
        const double f = s.freq + (f1 - s.freq) * u;
        v = oscillator(s.wave, phase, f);
        // Phase advances by the instantaneous frequency, so glides stay smooth.
        phase += f / kSampleRate;
        phase -= std::floor(phase);
      }
      double env = 1;
      if (s.attack > 0 && t < s.attack) env = t / s.attack;
      const double left = s.duration - t;
      if (s.release > 0 && left < s.release) env = std::min(env, std::max(0.0, left / s.release));
      mix[first + i] += static_cast<float>(v * env * s.volume);
    }
  }
  Clip c;
  c.samples.resize(mix.size());
  for (size_t i = 0; i < mix.size(); ++i)
    c.samples[i] = static_cast<int16_t>(std::clamp(std::lround(mix[i] * 32768.0f), -32768l, 32767l));
  return c;
}

std::vector<float> Clip::floats() const {
  std::vector<float> out(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) out[i] = samples[i] * kUnit;
  return out;
}

std::map<std::string, Clip> renderAll(const std::map<std::string, Recipe>& recipes) {
  std::map<std::string, Clip> out;
  for (auto& [name, r] : recipes) out[name] = render(r);
  return out;
}

}  // namespace eng
