#include "store/Store.h"

#include <exception>

namespace eng {

int32_t Store::read(const std::string& key, int32_t fallback) const {
  if (auto it = pending_.find(key); it != pending_.end()) return it->second;
  if (auto it = flushed_.find(key); it != flushed_.end()) return it->second;
  return fallback;
}

void Store::flush() {
  if (pending_.empty()) return;
  try {
    backend_.commit(pending_);
  } catch (const std::exception& e) {
    if (onError) onError("could not save to " + backend_.describe() + ": " + e.what());
    return;
  }
  for (auto& [k, v] : pending_) flushed_[k] = v;
  pending_.clear();
}

void Store::deleteAll() {
  pending_.clear();
  flushed_.clear();
  try {
    backend_.clear();
  } catch (const std::exception& e) {
    if (onError) onError("could not delete the saved progress in " + backend_.describe() + ": " + e.what());
  }
}

}  // namespace eng
