#include "store/Store.h"

#include <exception>

namespace eng {

int32_t Store::read(const std::string& key, int32_t fallback) const {
  if (auto it = pending_.find(key); it != pending_.end()) return it->second;
  if (auto it = flushed_.find(key); it != flushed_.end()) return it->second;
  return fallback;
}

void Store::failed(SaveTrouble why, const std::string& message) {
  trouble_ = why;
  if (onError) onError(message);
}

void Store::flush() {
  // With nothing to do, nothing is learnt: a store that cannot save from the
  // start stays so until a save has worked.
  if (!clearPending_ && pending_.empty()) return;
  if (clearPending_) {
    try {
      backend_.clear();
    } catch (const SaveError& e) {
      failed(e.why, "could not delete the saved progress in " + backend_.describe() + ": " + e.what());
      return;
    } catch (const std::exception& e) {
      failed(SaveTrouble::Failing, "could not delete the saved progress in " + backend_.describe() + ": " + e.what());
      return;
    }
    clearPending_ = false;
  }
  if (!pending_.empty()) {
    try {
      backend_.commit(pending_);
    } catch (const SaveError& e) {
      failed(e.why, "could not save to " + backend_.describe() + ": " + e.what());
      return;
    } catch (const std::exception& e) {
      failed(SaveTrouble::Failing, "could not save to " + backend_.describe() + ": " + e.what());
      return;
    }
    kept_ = {};
    for (auto& [k, v] : pending_) flushed_[k] = v;
    pending_.clear();
  }
  trouble_ = SaveTrouble::None;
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
