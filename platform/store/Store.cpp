#include "store/Store.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

namespace eng {

namespace {

// Why a backend's failure keeps saves from the disk.
SaveTrouble troubleOf(const std::exception& e) {
  const auto* known = dynamic_cast<const SaveError*>(&e);
  return known ? known->why : SaveTrouble::Failing;
}

}  // namespace

Store::Store(StoreBackend& backend)
    : backend_(backend), flushed_(backend.loadAll()), trouble_(backend.trouble()), kept_(backend.keptFile()) {
  if (backend_.deferred()) backend_.settled = [this](bool ok, const std::string& error) { settle(ok, error); };
}

Store::~Store() {
  if (backend_.deferred()) backend_.settled = nullptr;
}

int32_t Store::read(const std::string& key, int32_t fallback) const {
  if (auto it = pending_.find(key); it != pending_.end()) return it->second;
  // Writes under way, newest first; a deletion hides everything before it.
  for (auto s = sent_.rbegin(); s != sent_.rend(); ++s) {
    if (s->clear) return fallback;
    if (auto it = s->values.find(key); it != s->values.end()) return it->second;
  }
  if (auto it = flushed_.find(key); it != flushed_.end()) return it->second;
  return fallback;
}

void Store::failed(SaveTrouble why, const std::string& message) {
  trouble_ = why;
  if (onError) onError(message);
}

void Store::flush() {
  if (backend_.deferred()) return flushDeferred();
  // With nothing to do, nothing is learnt: a store that cannot save from the
  // start stays so until a save has worked.
  if (!clearPending_ && pending_.empty()) return;
  if (clearPending_) {
    try {
      backend_.clear();
    } catch (const std::exception& e) {
      failed(troubleOf(e), "could not delete the saved progress in " + backend_.describe() + ": " + e.what());
      return;
    }
    clearPending_ = false;
  }
  if (!pending_.empty()) {
    try {
      backend_.commit(pending_);
    } catch (const std::exception& e) {
      failed(troubleOf(e), "could not save to " + backend_.describe() + ": " + e.what());
      return;
    }
    kept_ = {};
    for (auto& [k, v] : pending_) flushed_[k] = v;
    pending_.clear();
  }
  trouble_ = SaveTrouble::None;
}

// The writes start here and count as durable only when the backend says they
// are. A write that failed is tried again by the next flush, with or without
// new values: each write carries the whole state.
void Store::flushDeferred() {
  const bool retry = std::any_of(sent_.begin(), sent_.end(), [](const Sent& s) { return s.failed; });
  bool sent = false;
  try {
    if (clearPending_) {
      backend_.clear();
      sent_.push_back({true, {}, false});
      clearPending_ = false;
      sent = true;
    }
    if (!pending_.empty() || (retry && !sent)) {
      backend_.commit(pending_);
      sent_.push_back({false, std::exchange(pending_, {}), false});
    }
  } catch (const std::exception& e) {
    refused_ = true;
    failed(troubleOf(e), "could not save to " + backend_.describe() + ": " + e.what());
    return;
  }
  refused_ = false;
}

void Store::settle(bool ok, const std::string& error) {
  const auto first = std::find_if(sent_.begin(), sent_.end(), [](const Sent& s) { return !s.failed; });
  if (first == sent_.end()) return;
  if (!ok) {
    first->failed = true;
    failed(SaveTrouble::Failing, "could not save to " + backend_.describe() + ": " + error);
    return;
  }
  // This write held the whole state: it and every earlier one are durable.
  const auto end = std::next(first);
  for (auto s = sent_.begin(); s != end; ++s) {
    if (s->clear) flushed_.clear();
    for (auto& [k, v] : s->values) flushed_[k] = v;
  }
  sent_.erase(sent_.begin(), end);
  kept_ = {};
  const bool anyFailed = std::any_of(sent_.begin(), sent_.end(), [](const Sent& s) { return s.failed; });
  if (!refused_ && !anyFailed) trouble_ = SaveTrouble::None;
}

void Store::deleteAll() {
  pending_.clear();
  // With a deferred backend the old save stays the durable one until the
  // deletion has finished; reads already see it gone.
  if (!backend_.deferred()) flushed_.clear();
  // Until the backend has deleted it, the old save is still there: keep
  // trying at every flush, before any new write.
  clearPending_ = true;
  flush();
}

}  // namespace eng
