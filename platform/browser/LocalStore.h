#pragma once
// The save in the browser: one localStorage entry holding every flushed value
// as JSON. A flush rewrites the entry in one setItem call, which the browser
// keeps atomically and makes durable on its own (a reload, a closed tab or a
// killed browser keeps what setItem returned from). An entry that cannot be
// read is copied aside under "<key>.corrupt-<time>" (never deleted) and the
// game starts fresh.

#include <functional>
#include <string>

#include "store/Store.h"

namespace eng::browser {

class LocalStore : public StoreBackend {
 public:
  // `warn` receives a message when a broken entry was kept aside or storage
  // is unavailable.
  LocalStore(std::string key, std::function<void(const std::string&)> warn);

  KeyValues loadAll() override { return values_; }
  // Throws when the browser refuses the write (storage full or switched
  // off): the store keeps the values pending and tries again.
  void commit(const KeyValues& changes) override;
  void clear() override;
  std::string describe() const override { return "the browser's storage (" + key_ + ")"; }

  // Where a broken entry was kept, if one was.
  const std::string& keptAside() const { return keptAside_; }

  // The stored text for `values`, and back; false for text that is not a
  // save of ours.
  static std::string encode(const KeyValues& values);
  static bool decode(const std::string& text, KeyValues& out);

 private:
  void write(const KeyValues& values);

  std::string key_;
  std::function<void(const std::string&)> warn_;
  KeyValues values_;
  std::string keptAside_;
  bool blocked_ = false;
};

}  // namespace eng::browser
