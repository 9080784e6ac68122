#pragma once
// The debug log: plain lines, no levels.

#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void line(const std::string& text) = 0;
};

class RecordingLog : public LogSink {
 public:
  void line(const std::string& text) override { lines_.push_back(text); }
  std::vector<std::string> take() { return std::exchange(lines_, {}); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

class StderrLog : public LogSink {
 public:
  void line(const std::string& text) override { std::cerr << text << '\n'; }
};

class NullLog : public LogSink {
 public:
  void line(const std::string&) override {}
};

// Passes each line to two sinks (recording and --log at once).
class TeeLog : public LogSink {
 public:
  TeeLog(LogSink& a, LogSink& b) : a_(a), b_(b) {}
  void line(const std::string& text) override {
    a_.line(text);
    b_.line(text);
  }

 private:
  LogSink& a_;
  LogSink& b_;
};

}  // namespace eng
