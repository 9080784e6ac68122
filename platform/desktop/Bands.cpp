#include "desktop/Bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace eng::desktop {

namespace {

// Below this many pixels (a quarter of a 1080×960 area) waking the helpers
// costs about what they save.
constexpr long long kMinPixels = 1 << 18;
// Memory stops getting faster past a few cores.
constexpr unsigned kMaxThreads = 4;
// Pieces per thread: a thread that starts late (the machine is busy) takes
// fewer of them instead of holding up the others.
constexpr int kPiecesPerThread = 4;

// Helper threads started at the first large job, asleep on a condition
// variable between jobs (no wake-ups on a still screen), joined at exit. A
// job is cut into pieces that every thread, the caller's too, takes in turn
// until none is left.
class Helpers {
 public:
  static Helpers& get() {
    static Helpers helpers;
    return helpers;
  }
  int threads() const { return threads_; }

  // False when another job holds the helpers: the caller runs it alone.
  bool run(int y0, int y1, const std::function<void(int, int)>& rows) {
    std::unique_lock busy(busy_, std::try_to_lock);
    if (!busy) return false;
    Job job;
    {
      std::lock_guard lock(m_);
      if (helpers_.empty())
        for (int k = 1; k < threads_; ++k) helpers_.emplace_back([this] { serve(); });
      job = job_ = {&rows, y0, y1, std::min(threads_ * kPiecesPerThread, y1 - y0), job_.id + 1};
      done_ = 0;
      next_ = static_cast<uint64_t>(job.id) << 32;
    }
    start_.notify_all();
    work(job);
    std::unique_lock lock(m_);
    finished_.wait(lock, [&] { return done_ == job.pieces; });
    return true;
  }

 private:
  struct Job {
    const std::function<void(int, int)>* rows = nullptr;
    int y0 = 0, y1 = 0, pieces = 0;
    uint32_t id = 0;
  };

  Helpers() : threads_(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads))) {}
  ~Helpers() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    start_.notify_all();
    for (auto& t : helpers_) t.join();
  }

  // Takes pieces of `job` until none is left. A piece is claimed together
  // with its job's id, so a thread that wakes late never takes a piece of a
  // later job with this one's rows.
  void work(const Job& job) {
    uint64_t at = next_.load();
    for (;;) {
      if (static_cast<uint32_t>(at >> 32) != job.id || static_cast<int>(at & 0xFFFFFFFFu) >= job.pieces) return;
      if (!next_.compare_exchange_weak(at, at + 1)) continue;
      const long long k = static_cast<long long>(at & 0xFFFFFFFFu), n = job.y1 - job.y0;
      (*job.rows)(job.y0 + static_cast<int>(n * k / job.pieces), job.y0 + static_cast<int>(n * (k + 1) / job.pieces));
      std::lock_guard lock(m_);
      if (++done_ == job.pieces) finished_.notify_one();
      at = next_.load();
    }
  }

  void serve() {
    uint32_t seen = 0;
    for (;;) {
      Job job;
      {
        std::unique_lock lock(m_);
        start_.wait(lock, [&] { return stop_ || job_.id != seen; });
        if (stop_) return;
        job = job_;
        seen = job.id;
      }
      work(job);
    }
  }

  const int threads_;
  std::mutex busy_;  // one job at a time
  std::mutex m_;     // guards what follows but next_
  std::condition_variable start_, finished_;
  std::vector<std::thread> helpers_;
  Job job_;
  int done_ = 0;  // pieces of job_ drawn
  bool stop_ = false;
  std::atomic<uint64_t> next_{0};  // job id << 32 | the next piece to take
};

}  // namespace

int bandThreads() { return Helpers::get().threads(); }

void inBands(int y0, int y1, int width, const std::function<void(int, int)>& rows) {
  if (y1 <= y0) return;
  const long long area = static_cast<long long>(y1 - y0) * std::max(width, 0);
  if (area >= kMinPixels && y1 - y0 >= 2 && Helpers::get().threads() > 1 && Helpers::get().run(y0, y1, rows)) return;
  rows(y0, y1);
}

}  // namespace eng::desktop
