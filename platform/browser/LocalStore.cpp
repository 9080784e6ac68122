#include "browser/LocalStore.h"

#include <emscripten.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

// The entries read before the game started (null when absent or unreadable),
// the reason the storage could not be read (null when it could), and writes:
// `entries` is a JSON object of entry names and texts, put in one transaction
// whose end the page reports through vk_save_finished(tag, ok, error). A write
// refused at once returns 0 and leaves its reason in vk_js_save_refusal.
// clang-format off
EM_JS(char*, vk_js_save_get, (const char* key), { return Module.vk.newCString(Module.vk.saveGet(UTF8ToString(key))); });
EM_JS(char*, vk_js_save_error, (), { return Module.vk.newCString(Module.vk.saveError()); });
EM_JS(char*, vk_js_save_refusal, (), { return Module.vk.newCString(Module.vk.saveRefusal()); });
EM_JS(int, vk_js_save_write, (const char* entries, int tag),
      { return Module.vk.saveWrite(JSON.parse(UTF8ToString(entries)), tag) ? 1 : 0; });
EM_JS(int, vk_js_save_has, (const char* key), { return Module.vk.saveGet(UTF8ToString(key)) !== null ? 1 : 0; });
EM_JS(double, vk_js_wall_clock_ms, (), { return Date.now(); });
// clang-format on

namespace eng::browser {

namespace {

constexpr int kFormat = 1;

using Text = std::unique_ptr<char, decltype(&std::free)>;

Text own(char* p) { return {p, &std::free}; }

// The one backend of the page, to which the page's reports go.
LocalStore* live = nullptr;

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
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  // Every part is checked for its type before it is read: an entry of any
  // shape is either a save or not one, never an error.
  if (j.is_discarded() || !j.is_object()) return false;
  const auto format = j.find("format");
  if (format == j.end() || !format->is_number_integer() || format->get<int64_t>() != kFormat) return false;
  const auto stored = j.find("values");
  if (stored == j.end() || !stored->is_object()) return false;
  KeyValues values;
  for (auto& [k, v] : stored->items()) {
    if (!v.is_number_integer() || k.empty()) return false;
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      return false;
    const auto n = v.get<int64_t>();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return false;
    values[k] = static_cast<int32_t>(n);
  }
  out = std::move(values);
  return true;
}

LocalStore::LocalStore(std::string key, std::function<void(const std::string&)> warn)
    : key_(std::move(key)), warn_(std::move(warn)) {
  live = this;
  if (Text error = own(vk_js_save_error())) {
    // Whatever is stored stays as it is; this run saves nothing.
    blocked_ = true;
    if (warn_)
      warn_(std::string(
                "保存データを読み込めないため、進行状況を保存できません。保存データはそのまま残してあります。\n") +
            "(the browser's storage could not be read: " + error.get() + "; playing without saving)");
    return;
  }
  Text raw = own(vk_js_save_get(key_.c_str()));
  if (!raw || decode(raw.get(), values_)) return;
  // Kept aside under a name of its own: never over another broken copy.
  std::string aside = key_ + ".corrupt-" + stamp();
  for (int n = 2; vk_js_save_has(aside.c_str()); ++n) aside = key_ + ".corrupt-" + stamp() + "-" + std::to_string(n);
  asideText_ = raw.get();
  if (!vk_js_save_write(nlohmann::json{{aside, asideText_}}.dump().c_str(), 0)) {
    // Nowhere to keep it: it stays where it is, untouched, and nothing is
    // saved over it in this run.
    blocked_ = true;
    if (warn_)
      warn_(std::string("保存データが壊れていて、別の場所に残せないため、進行状況を保存できません。\n") +
            "(the saved progress in " + key_ + " cannot be read and cannot be copied aside; playing without saving)");
    return;
  }
  keptAside_ = aside;
  if (warn_)
    warn_(std::string("保存データが壊れていたため、別の名前で残して、はじめから遊びます。\n") +
          "(the saved progress in " + key_ + " cannot be read; it was kept as " + aside +
          " and the game starts fresh)");
}

LocalStore::~LocalStore() {
  if (live == this) live = nullptr;
}

void LocalStore::write(const KeyValues& values) {
  if (blocked_) throw std::runtime_error("the stored save could not be read, so nothing is saved over it");
  nlohmann::json entries = {{key_, encode(values)}};
  // Until a save has replaced it, the broken entry's copy goes with every
  // write: the entry is never overwritten before its copy is kept.
  if (!asideText_.empty()) entries[keptAside_] = asideText_;
  if (!vk_js_save_write(entries.dump().c_str(), ++writes_)) throw std::runtime_error(own(vk_js_save_refusal()).get());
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

void LocalStore::finished(int tag, bool ok, const std::string& error) {
  if (!live) return;
  // Once one write carrying the broken entry's copy has finished, the copy is
  // kept for good.
  if (ok) {
    live->asideText_.clear();
  }
  if (tag != 0 && live->settled) live->settled(ok, error);
}

}  // namespace eng::browser

extern "C" EMSCRIPTEN_KEEPALIVE void vk_save_finished(int tag, int ok, const char* error) {
  eng::browser::LocalStore::finished(tag, ok != 0, error ? error : "");
}
