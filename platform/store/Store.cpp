#include "store/Store.h"

#include <exception>

namespace eng {

int32_t Store::read(const std::string& key, int32_t fallback) const {
  if (auto it = pending_.find(key); it != pending_.end()) return it->second;
  if (auto it = flushed_.find(key); it != flushed_.end()) return it->second;
  return fallback;
}

void Store::failed(const std::string& message) {
  failing_ = true;
  if (onError) onError(message);
}

void Store::flush() {
  if (clearPending_) {
    try {
      backend_.clear();
    } catch (const std::exception& e) {
      failed("could not delete the saved progress in " + backend_.describe() + ": " + e.what());
      return;
    }
    clearPending_ = false;
  }
  if (!pending_.empty()) {
    try {
      backend_.commit(pending_);
    } catch (const std::exception& e) {
      failed("could not save to " + backend_.describe() + ": " + e.what());
      return;
    }
    for (auto& [k, v] : pending_) flushed_[k] = v;
    pending_.clear();
  }
  failing_ = false;
}

void Store::deleteAll() {
  pending_.clear();
  flushed_.clear();
  // Until the backend has deleted it, the old save is still there: keep
  // trying at every flush, before any new write.
  clearPending_ = true;
  flush();
}

}  // namespace eng
