#pragma once
// The persistent key-value store: integers under string keys. Writes are held
// in memory until flush(), which hands them to the backend to make durable in
// one atomic step. deleteAll() is handed to the backend at once.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace eng {

using KeyValues = std::map<std::string, int32_t>;

// A save the backend will not use: missing access, in use elsewhere, not a
// file. Nothing was changed; the message names the file and what to do.
struct StoreRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Why saves do not reach the disk: a failed save, a full disk, a place the
// game may not write.
enum class SaveTrouble { None, Failing, NoSpace, ReadOnly };

// A save that failed, and why.
struct SaveError : std::runtime_error {
  SaveError(SaveTrouble why, const std::string& message) : std::runtime_error(message), why(why) {}
  SaveTrouble why;
};

// A file the backend renamed aside when it opened: a save whose bytes could
// not be read, or a journal that was not the save's own.
struct KeptAside {
  enum Kind { None, Save, Journal } kind = None;
  std::string path;
};

// Where flushed data lives. commit() must be atomic: after a crash at any
// instant the backend holds either the previous state or the new one.
class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  virtual KeyValues loadAll() = 0;
  virtual void commit(const KeyValues& changes) = 0;
  virtual void clear() = 0;
  virtual std::string describe() const = 0;  // for messages: a path or "memory"

  // True for a backend whose writes finish after commit() or clear() has
  // returned (the browser's IndexedDB): it then calls `settled` once for each
  // of them, in the order they were made. Every such write must hold the
  // whole state, so that one that succeeds makes all earlier ones durable.
  virtual bool deferred() const { return false; }
  std::function<void(bool ok, const std::string& error)> settled;

  // Why saves will fail from the start (None: they should work).
  virtual SaveTrouble trouble() const { return SaveTrouble::None; }
  virtual KeptAside keptFile() const { return {}; }
};

// Keeps everything in memory; the flushed state can outlive a relaunch when
// the same backend is handed to the next run.
class MemoryBackend : public StoreBackend {
 public:
  KeyValues loadAll() override { return data_; }
  void commit(const KeyValues& changes) override {
    for (auto& [k, v] : changes) data_[k] = v;
  }
  void clear() override { data_.clear(); }
  std::string describe() const override { return "memory"; }

 private:
  KeyValues data_;
};

class Store {
 public:
  explicit Store(StoreBackend& backend);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // An absent key reads as `fallback`.
  int32_t read(const std::string& key, int32_t fallback = 0) const;
  void write(const std::string& key, int32_t value) { pending_[key] = value; }
  void flush();
  void deleteAll();

  // What is durable, and what is not yet (with a deferred backend, a write
  // under way is in neither until it has finished).
  const KeyValues& flushed() const { return flushed_; }
  const KeyValues& pending() const { return pending_; }
  // Deferred writes still under way, or failed and waiting for the next
  // flush to try again.
  bool settling() const { return !sent_.empty(); }
  StoreBackend& backend() const { return backend_; }

  // True from a failed flush or delete until one succeeds: what the player
  // sees is not yet durable. The engine shows this on screen. A deferred
  // write's failure counts when it is reported.
  bool saveFailing() const { return trouble_ != SaveTrouble::None; }
  SaveTrouble saveTrouble() const { return trouble_; }

  // The file set aside when the store opened, until a flush saves something.
  const KeptAside& keptFile() const { return kept_; }

  // Told when the backend fails to make data durable; the writes (or the
  // deletion) stay pending and the next flush tries again.
  std::function<void(const std::string&)> onError;

 private:
  void failed(SaveTrouble why, const std::string& message);
  void flushDeferred();
  void settle(bool ok, const std::string& error);

  // A deferred write handed to the backend: a deletion or changed values.
  struct Sent {
    bool clear = false;
    KeyValues values;
    bool failed = false;
  };

  StoreBackend& backend_;
  KeyValues flushed_;
  KeyValues pending_;
  std::deque<Sent> sent_;      // oldest first
  bool clearPending_ = false;  // a deleteAll() the backend has not done yet
  SaveTrouble trouble_ = SaveTrouble::None;
  KeptAside kept_;
  bool refused_ = false;  // the last flush could not even start its write
};

}  // namespace eng
