#include "desktop/Bands.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace eng::desktop {

namespace {

// Below this many pixels (a quarter of a 1080×960 area) waking the helpers
// costs about what they save.
constexpr long long kMinPixels = 1 << 18;
// Memory stops getting faster past a few cores.
constexpr unsigned kMaxBands = 4;

// Helper threads started at the first large job, asleep on a condition
// variable between jobs (no wake-ups on a still screen), joined at exit.
class Helpers {
 public:
  static Helpers& get() {
    static Helpers helpers;
    return helpers;
  }
  int bands() const { return bands_; }

  // False when another job holds the helpers: the caller runs it alone.
  bool run(int y0, int y1, const std::function<void(int, int)>& rows) {
    std::unique_lock busy(busy_, std::try_to_lock);
    if (!busy) return false;
    {
      std::lock_guard lock(m_);
      if (threads_.empty())
        for (int k = 1; k < bands_; ++k) threads_.emplace_back([this, k] { serve(k); });
      rows_ = &rows;
      y0_ = y0;
      y1_ = y1;
      left_ = bands_ - 1;
      ++job_;
    }
    start_.notify_all();
    band(0);
    std::unique_lock lock(m_);
    done_.wait(lock, [this] { return left_ == 0; });
    rows_ = nullptr;
    return true;
  }

 private:
  Helpers() : bands_(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxBands))) {}
  ~Helpers() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    start_.notify_all();
    for (auto& t : threads_) t.join();
  }

  void band(int k) {
    const long long n = y1_ - y0_;
    const int a = y0_ + static_cast<int>(n * k / bands_), b = y0_ + static_cast<int>(n * (k + 1) / bands_);
    if (a < b) (*rows_)(a, b);
  }

  void serve(int k) {
    unsigned seen = 0;
    for (;;) {
      {
        std::unique_lock lock(m_);
        start_.wait(lock, [&] { return stop_ || job_ != seen; });
        if (stop_) return;
        seen = job_;
      }
      band(k);
      std::lock_guard lock(m_);
      if (--left_ == 0) done_.notify_one();
    }
  }

  const int bands_;
  std::mutex busy_;  // one job at a time
  std::mutex m_;     // guards what follows
  std::condition_variable start_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(int, int)>* rows_ = nullptr;
  int y0_ = 0, y1_ = 0, left_ = 0;
  unsigned job_ = 0;
  bool stop_ = false;
};

}  // namespace

int bandCount() { return Helpers::get().bands(); }

void inBands(int y0, int y1, int width, const std::function<void(int, int)>& rows) {
  if (y1 <= y0) return;
  const long long area = static_cast<long long>(y1 - y0) * std::max(width, 0);
  if (area >= kMinPixels && y1 - y0 >= 2 && Helpers::get().bands() > 1 && Helpers::get().run(y0, y1, rows)) return;
  rows(y0, y1);
}

}  // namespace eng::desktop
