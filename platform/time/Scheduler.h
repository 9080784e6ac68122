#pragma once
// The clock and everything that waits on it: delayed calls and timed routines.

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include "time/Routine.h"

namespace eng {

class Scheduler {
 public:
  double now() const { return now_; }
  uint64_t frame() const { return frame_; }

  // Advances the clock by one frame of dt seconds.
  void advance(double dt) {
    now_ += dt;
    ++frame_;
  }

  // Runs `fn` in the first frame whose time is at least `seconds` from now.
  // Calls made during a frame never run in that same frame.
  void delay(double seconds, std::function<void()> fn);
  // Takes a routine and runs its first step now.
  void start(Routine r);

  // Runs the delayed calls that are due, earliest first (ties in the order
  // they were made), then resumes the due routines in the order they started.
  void runDelayedCalls();
  void runRoutines();

  // Earliest time something is waiting for, or a negative value if nothing.
  double nextDue() const;
  bool idle() const { return calls_.empty() && routines_.empty(); }
  size_t pendingCalls() const { return calls_.size(); }
  size_t runningRoutines() const { return routines_.size(); }

  // Used by Wait: `h` is the routine that waits, or one it awaits.
  void suspend(Routine::Handle h, double seconds);

 private:
  struct Call {
    double due;
    uint64_t madeInFrame;
    uint64_t seq;
    std::function<void()> fn;
  };
  struct Running {
    Routine routine;
    double due = 0;
    uint64_t minFrame = 0;
    Routine::Handle waiting;  // the innermost awaited routine, resumed when due
  };
  bool isDue(double due, uint64_t minFrame) const;

  double now_ = 0;
  uint64_t frame_ = 0;
  uint64_t seq_ = 0;
  std::vector<Call> calls_;
  std::list<Running> routines_;  // stable addresses while resuming
};

}  // namespace eng
