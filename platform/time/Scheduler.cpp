#include "time/Scheduler.h"

#include <algorithm>

namespace eng {

namespace {
// Sums of frame times are not exact: 3 × (1/60) must count as 0.05 s.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

bool Scheduler::isDue(double due, uint64_t minFrame) const { return frame_ >= minFrame && now_ + kTimeEpsilon >= due; }

void Scheduler::delay(double seconds, std::function<void()> fn) {
  calls_.push_back({now_ + seconds, frame_, seq_++, std::move(fn)});
}

void Scheduler::start(Routine r) {
  if (r.done()) return;
  const Routine::Handle h = r.handle();
  routines_.push_back(Running{std::move(r), now_, frame_, h});
  auto it = std::prev(routines_.end());
  it->routine.handle().promise().scheduler = this;
  it->routine.handle().resume();
  if (it->routine.done()) routines_.erase(it);
}

void Scheduler::suspend(Routine::Handle h, double seconds) {
  Routine::Handle root = h;
  while (root.promise().awaiter) root = root.promise().awaiter;
  for (auto& r : routines_)
    if (r.routine.handle() == root) {
      r.waiting = h;
      r.due = now_ + seconds;
      r.minFrame = frame_ + 1;
      return;
    }
}

void Wait::await_suspend(Routine::Handle h) const { h.promise().scheduler->suspend(h, seconds); }

void Scheduler::runDelayedCalls() {
  // Calls made while these run wait for a later frame.
  for (;;) {
    auto best = calls_.end();
    for (auto it = calls_.begin(); it != calls_.end(); ++it) {
      if (it->madeInFrame >= frame_ || !isDue(it->due, 0)) continue;
      if (best == calls_.end() || it->due < best->due || (it->due == best->due && it->seq < best->seq)) best = it;
    }
    if (best == calls_.end()) return;
    auto fn = std::move(best->fn);
    calls_.erase(best);
    fn();
  }
}

void Scheduler::runRoutines() {
  // Routines started during this pass have already run their first step.
  const size_t count = routines_.size();
  auto it = routines_.begin();
  for (size_t i = 0; i < count && it != routines_.end(); ++i) {
    if (isDue(it->due, it->minFrame)) {
      // An awaited routine that ends hands on to the one awaiting it, in
      // this same frame.
      Routine::Handle h = it->waiting;
      h.resume();
      while (h.done() && h.promise().awaiter) {
        h = h.promise().awaiter;
        h.resume();
      }
      if (it->routine.done()) {
        it = routines_.erase(it);
        continue;
      }
    }
    ++it;
  }
}

double Scheduler::nextDue() const {
  double best = -1;
  for (auto& c : calls_)
    if (best < 0 || c.due < best) best = c.due;
  for (auto& r : routines_)
    if (best < 0 || r.due < best) best = r.due;
  return best;
}

}  // namespace eng
