#pragma once
// Timed routines as C++20 coroutines:
//
//   Routine Fader::fadeIn() {
//     for (int i = 0; i < 10; ++i) { step(); co_await wait(0.05); }
//   }
//
// A routine does nothing until the Scheduler starts it; its first step then
// runs at once, up to its first wait. A wait lasts at least one frame.
// A routine may await another (`co_await fade(...)`): the inner one starts at
// once and the outer goes on in the frame the inner one ends, so a step
// written as its own routine keeps the timing of the same loop written inline.

#include <exception>
#include <utility>

#include "core/Coro.h"

namespace eng {

class Scheduler;

class Routine {
 public:
  struct promise_type;
  using Handle = coro::coroutine_handle<promise_type>;

  struct promise_type {
    Scheduler* scheduler = nullptr;
    // The routine awaiting this one, if any: the Scheduler resumes it when
    // this one ends after a wait.
    Handle awaiter;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  // co_await inner: runs inner's first step now; the caller waits for its end.
  struct Nested {
    Handle inner;
    bool await_ready() const noexcept { return !inner || inner.done(); }
    bool await_suspend(Handle outer) {
      promise_type& p = inner.promise();
      p.scheduler = outer.promise().scheduler;
      p.awaiter = outer;
      inner.resume();
      return !inner.done();  // no wait inside: go straight on
    }
    void await_resume() const noexcept {}
  };
  Nested operator co_await() && noexcept { return Nested{h_}; }

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool done() const { return !h_ || h_.done(); }
  Handle handle() const { return h_; }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// co_await wait(seconds): resume in the first frame at least `seconds` later,
// and never in the frame that started the wait.
struct Wait {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
inline Wait wait(double seconds) { return Wait{seconds}; }

}  // namespace eng
