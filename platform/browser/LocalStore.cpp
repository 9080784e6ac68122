/*
 * Keeps a set of integer values in one browser storage entry as JSON text. The constructor reads
 * and decodes that entry once into values_, and loadAll then answers from memory. Both commit and
 * clear write the full text first and change values_ only once the write went through. Text that
 * decode rejects is copied to another key before anything may replace it; if that copy fails,
 * blocked_ makes later writes throw.
 */
#include "browser/LocalStore.h"

#include <emscripten.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

// Each returns null or a malloc'ed copy, or false when the browser refuses.
// clang-format off
EM_JS(char*, vk_js_storage_get, (const char* key), {
  const v = Module.vk.storageGet(UTF8ToString(key));
  if (v === null) return 0;
  const n = lengthBytesUTF8(v) + 1;
  const p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});
EM_JS(int, vk_js_storage_set, (const char* key, const char* value),
      { return Module.vk.storageSet(UTF8ToString(key), UTF8ToString(value)) ? 1 : 0; });
EM_JS(int, vk_js_storage_has, (const char* key), { return Module.vk.storageGet(UTF8ToString(key)) !== null ? 1 : 0; });
EM_JS(double, vk_js_wall_clock_ms, (), { return Date.now(); });
// clang-format on

namespace eng::browser {

namespace {

constexpr int kFormat = 1;

// The JS side allocates with _malloc, hence free as the deleter; a missing key gives a null
// pointer, which callers test before use.
std::unique_ptr<char, decltype(&std::free)> get(const std::string& key) {
  return {vk_js_storage_get(key.c_str()), &std::free};
}

// "2026-12-24T01-22-09" in UTC, safe inside a key.
std::string stamp() {
  const double ms = vk_js_wall_clock_ms();
  const time_t t = static_cast<time_t>(ms / 1000);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H-%M-%S", std::gmtime(&t));
  return buf;
}

}  // namespace

std::string LocalStore::encode(const KeyValues& values) {
  nlohmann::json j = {{"format", kFormat}, {"values", nlohmann::json::object()}};
  for (auto& [k, v] : values) j["values"][k] = v;
  return j.dump();
}

bool LocalStore::decode(const std::string& text, KeyValues& out) {
  // With exceptions switched off, malformed text comes back as a discarded value, tested on the
  // next line.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || j.value("format", 0) != kFormat || !j.contains("values") ||
      !j["values"].is_object())
    return false;
  // Collected apart from `out`, which stays untouched when a later entry is rejected.
  KeyValues values;
  for (auto& [k, v] : j["values"].items()) {
    if (!v.is_number_integer() || k.empty()) return false;
    // Read as 64 bits so that 2147483648 fails the range check instead of wrapping to a negative
    // value.
    const auto n = v.get<int64_t>();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return false;
    values[k] = static_cast<int32_t>(n);
  }
  out = std::move(values);
  return true;
}

LocalStore::LocalStore(std::string key, std::function<void(const std::string&)> warn)
    : key_(std::move(key)), warn_(std::move(warn)) {
  auto raw = get(key_);
  if (!raw || decode(raw.get(), values_)) return;
  // Kept aside under a name of its own: never over another broken copy.
  std::string aside = key_ + ".corrupt-" + stamp();
  // The stamp counts whole seconds, so a second copy within the same second gets "-2", the next
  // "-3".
  for (int n = 2; vk_js_storage_has(aside.c_str()); ++n) aside = key_ + ".corrupt-" + stamp() + "-" + std::to_string(n);
  if (!vk_js_storage_set(aside.c_str(), raw.get())) {
    // Nowhere to keep it: it stays where it is, untouched, and nothing is
    // saved over it in this run.
    blocked_ = true;
    if (warn_)
      warn_("the saved progress in " + key_ + " cannot be read and cannot be copied aside; playing without saving");
    return;
  }
  // values_ is still empty here, and the unreadable text also stays under key_ until the first
  // commit or clear replaces it.
  keptAside_ = aside;
  if (warn_)
    warn_("the saved progress in " + key_ + " cannot be read; it was kept as " + aside + " and the game starts fresh");
}

void LocalStore::write(const KeyValues& values) {
  if (blocked_) throw std::runtime_error("a broken save is still in the way");
  if (!vk_js_storage_set(key_.c_str(), encode(values).c_str()))
    throw std::runtime_error("the browser refused to store the data (storage full or switched off)");
}

void LocalStore::commit(const KeyValues& changes) {
  // Merged into a copy: with a=1, b=2 held and b=3 changed, the text written has a=1, b=3. If
  // write throws, values_ still matches the last stored state.
  KeyValues next = values_;
  for (auto& [k, v] : changes) next[k] = v;
  write(next);
  values_ = std::move(next);
}

void LocalStore::clear() {
  // Stores an entry with no values rather than removing the key.
  write({});
  values_.clear();
}

}  // namespace eng::browser
