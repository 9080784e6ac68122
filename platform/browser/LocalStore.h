#pragma once
// The save in the browser: one entry holding every flushed value as JSON, in
// IndexedDB (localStorage where a browser has none). The page reads the
// entries before the game starts (Module.vk.openSave); a flush hands the whole
// state to one transaction of strict durability and counts as durable only
// when the page reports it complete, so a killed browser keeps every save the
// game was told had finished. An entry that is not a save of ours is copied
// aside under "<key>.corrupt-<time>" (never deleted) and the game starts
// fresh; a storage that cannot be read is left alone and nothing is saved.

#include <functional>
#include <string>

#include "store/Store.h"

namespace eng::browser {

class LocalStore : public StoreBackend {
 public:
  // `warn` receives a message for the player (Japanese, then the details)
  // when a broken entry was kept aside or the storage cannot be read.
  LocalStore(std::string key, std::function<void(const std::string&)> warn);
  ~LocalStore() override;

  KeyValues loadAll() override { return values_; }
  // Start the write; throws when the page refuses it at once (storage off,
  // or another tab has taken the game over).
  void commit(const KeyValues& changes) override;
  void clear() override;
  bool deferred() const override { return true; }
  std::string describe() const override { return "the browser's storage (" + key_ + ")"; }

  // Where a broken entry was kept, if one was.
  const std::string& keptAside() const { return keptAside_; }

  // The stored text for `values`, and back; false for text that is not a
  // save of ours.
  static std::string encode(const KeyValues& values);
  static bool decode(const std::string& text, KeyValues& out);

  // The page's report that write `tag` has finished (tag 0: the copy of a
  // broken entry made at start).
  static void finished(int tag, bool ok, const std::string& error);

 private:
  void write(const KeyValues& values);

  std::string key_;
  std::function<void(const std::string&)> warn_;
  KeyValues values_;
  std::string keptAside_;
  std::string asideText_;  // the broken entry, written again until a save has kept it
  bool blocked_ = false;
  int writes_ = 0;
};

}  // namespace eng::browser
