#pragma once
// Timed routines as C++20 coroutines:
//
//   Routine Fader::fadeIn() {
//     for (int i = 0; i < 10; ++i) { step(); co_await wait(0.05); }
//   }
//
// A routine does nothing until the Scheduler starts it; its first step then
// runs at once, up to its first wait. A wait lasts at least one frame.

#include <exception>
#include <utility>

#include "core/Coro.h"

namespace eng {

class Scheduler;

class Routine {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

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
