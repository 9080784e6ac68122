#pragma once
// Sound sources and the backend that makes them heard (or records them).

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class SoundSource;

// Where sound goes. The headless backend records; the desktop one plays.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Plays `clip` once from `fromSeconds`; plays of one source may overlap.
  virtual void play(const SoundSource& src, double fromSeconds) = 0;
  // Stops every play of this source.
  virtual void stop(const SoundSource& src) = 0;
  // Sets the source's playback position (the next play starts there).
  virtual void seek(const SoundSource& src, double seconds) = 0;
  virtual void setMuted(bool) {}
  // The player touched the game: a sound may follow at once. A backend that
  // sleeps while all is quiet gets ready here.
  virtual void wake() {}
};

// One of an object's ordered sound sources, each with a clip.
class SoundSource {
 public:
  SoundSource(std::string owner, int index, std::string clip, AudioBackend* out)
      : owner_(std::move(owner)), index_(index), clip_(std::move(clip)), out_(out) {}

  // The name of the object the source belongs to.
  const std::string& owner() const { return owner_; }
  int index() const { return index_; }  // from 0 in the object's order
  const std::string& clip() const { return clip_; }
  double position() const { return position_; }

  void play() const { out_->play(*this, position_); }
  void stop() const { out_->stop(*this); }
  void setTime(double seconds) {
    position_ = seconds;
    out_->seek(*this, seconds);
  }

 private:
  std::string owner_;
  int index_;
  std::string clip_;
  AudioBackend* out_;
  double position_ = 0;
};

// Records every event with the engine time at which it happened.
class RecordingAudio : public AudioBackend {
 public:
  struct Event {
    double t;
    std::string object;
    int index;  // from 1, as printed
    std::string clip;
    std::string event;  // play, stop, seek
    double pos;
  };
  // `clock` gives the engine time stamped on each event.
  explicit RecordingAudio(std::function<double()> clock = {}) : clock_(std::move(clock)) {}
  void play(const SoundSource& s, double from) override { add(s, "play", from); }
  void stop(const SoundSource& s) override { add(s, "stop", s.position()); }
  void seek(const SoundSource& s, double to) override { add(s, "seek", to); }

  std::vector<Event> take() { return std::exchange(events_, {}); }
  const std::vector<Event>& events() const { return events_; }
  void setClock(std::function<double()> clock) { clock_ = std::move(clock); }

 private:
  void add(const SoundSource& s, const char* what, double pos) {
    events_.push_back({clock_ ? clock_() : 0.0, s.owner(), s.index() + 1, s.clip(), what, pos});
  }
  std::function<double()> clock_;
  std::vector<Event> events_;
};

// Sends every event to two backends (a real device and a recorder).
class TeeAudio : public AudioBackend {
 public:
  TeeAudio(AudioBackend& a, AudioBackend& b) : a_(a), b_(b) {}
  void play(const SoundSource& s, double from) override {
    a_.play(s, from);
    b_.play(s, from);
  }
  void stop(const SoundSource& s) override {
    a_.stop(s);
    b_.stop(s);
  }
  void seek(const SoundSource& s, double to) override {
    a_.seek(s, to);
    b_.seek(s, to);
  }
  void setMuted(bool m) override {
    a_.setMuted(m);
    b_.setMuted(m);
  }
  void wake() override {
    a_.wake();
    b_.wake();
  }

 private:
  AudioBackend& a_;
  AudioBackend& b_;
};

}  // namespace eng
