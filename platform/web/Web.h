#pragma once
// Opening a web address with the platform's handler. Only https addresses are
// ever passed on.

#include <string>
#include <utility>
#include <vector>

namespace eng {

// True for an https address with a host and nothing a handler could misread
// (no spaces or control characters).
bool isSafeHttpsUrl(const std::string& url);

class WebOpener {
 public:
  virtual ~WebOpener() = default;
  // Returns false when the address was refused or could not be handed over.
  bool open(const std::string& url) { return isSafeHttpsUrl(url) && launch(url); }

 protected:
  virtual bool launch(const std::string& url) = 0;
};

class RecordingWebOpener : public WebOpener {
 public:
  std::vector<std::string> take() { return std::exchange(opened_, {}); }

 protected:
  bool launch(const std::string& url) override {
    opened_.push_back(url);
    return true;
  }

 private:
  std::vector<std::string> opened_;
};

}  // namespace eng
