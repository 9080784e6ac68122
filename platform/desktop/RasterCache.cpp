#include "desktop/RasterCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace eng::desktop {

namespace {

// Bumped whenever the file layout or the way pictures are rasterized
// changes; files of another version are never read and age out.
constexpr uint32_t kVersion = 2;  // raised when a picture would rasterise differently (2: the game's own font)
constexpr char kMagic[8] = {'V', 'K', 'R', 'A', 'S', 'T', 'E', 'R'};
constexpr const char* kSuffix = ".v1.raster";
// A temporary file this old belongs to a run that stopped mid-write.
constexpr auto kStaleTemp = std::chrono::minutes(10);

struct Header {
  char magic[8];
  uint32_t version, width, height, reserved;
  uint64_t checksum;  // of the key, the size and the pixels
};
// The header is written and read as raw bytes, so its size is part of the file layout.
static_assert(sizeof(Header) == 32);

// The checksum of the key, the size and the pixels, fed as they come.
class Checksum {
 public:
  // With key and size in the sum, intact pixels filed under another picture's name still fail the
  // check.
  Checksum(const std::string& key, uint32_t w, uint32_t h) : s_(XXH3_createState()) {
    XXH3_64bits_reset(s_);
    XXH3_64bits_update(s_, key.data(), key.size());
    const uint32_t size[2] = {w, h};
    XXH3_64bits_update(s_, size, sizeof size);
  }
  ~Checksum() { XXH3_freeState(s_); }
  Checksum(const Checksum&) = delete;
  Checksum& operator=(const Checksum&) = delete;
  // Feeding the data in pieces gives the same sum as feeding it at once, so store() and read() may
  // divide the pixels differently.
  void add(const void* p, size_t n) { XXH3_64bits_update(s_, p, n); }
  uint64_t sum() const { return XXH3_64bits_digest(s_); }

 private:
  XXH3_state_t* s_;
};

// Opens `path` to read only when it is a regular file. The open never waits:
// a FIFO (or a device) under a cache name would otherwise hold the start in
// open() until something writes to it. Sets `foreign` when something other
// than a regular file is there.
int openRegular(const std::string& path, bool& foreign) {
  foreign = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    foreign = true;
    ::close(fd);
    return -1;
  }
  return fd;
}

// A small text file (the opening list), empty when it is not a regular file.
std::string readText(const std::string& path) {
  bool foreign = false;
  const int fd = openRegular(path, foreign);
  std::string text;
  if (fd < 0) return text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < (1u << 20);) text.append(buf, n);
  ::close(fd);
  return text;
}

}  // namespace

RasterCache::RasterCache(std::string dir, uint64_t budget) : dir_(std::move(dir)), budget_(budget) {}

std::string RasterCache::defaultDir(const std::string& app, const std::string& home) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/" + app;
  if (!home.empty()) return home + "/.cache/" + app;
  return "";
}

std::string RasterCache::keyOf(const void* data, size_t size) {
  const XXH128_hash_t h = XXH3_128bits(data, size);
  // Two 64-bit halves make 32 lowercase hex digits plus the terminator; prefetchOpening() accepts
  // keys of exactly this form.
  char hex[33];
  std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(h.high64),
                static_cast<unsigned long long>(h.low64));
  return hex;
}

std::string RasterCache::fileOf(const std::string& key, int w, int h) const {
  return dir_ + "/" + key + "-" + std::to_string(w) + "x" + std::to_string(h) + kSuffix;
}

bool RasterCache::read(const std::string& path, const std::string& key, int w, int h, Bitmap& out) {
  bool foreign = false;
  const int fd = openRegular(path, foreign);
  if (fd < 0) {
    // Not ours: a store renames a regular file into its place.
    if (foreign) ::unlink(path.c_str());
    return false;
  }
  const size_t pixels = static_cast<size_t>(w) * h, bytes = sizeof(Header) + pixels * 4;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) == bytes;
  // The pixels stay in the kernel's page cache, mapped read-only: nothing is
  // allocated, zeroed or copied, and a picture read again costs its mapping.
  // Files are only ever replaced by rename, never written in place, so the
  // mapping keeps the bytes it was checked with.
  void* map = ok ? ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : MAP_FAILED;
  if (ok && map == MAP_FAILED) {
    // Out of address space, not a bad file: it stays.
    ::close(fd);
    return false;
  }
  ok = ok && map != MAP_FAILED;
  std::shared_ptr<const uint32_t> view;
  if (ok) {
    const auto* head = static_cast<const Header*>(map);
    view.reset(reinterpret_cast<const uint32_t*>(head + 1), [map, bytes](const uint32_t*) { ::munmap(map, bytes); });
    ok = std::memcmp(head->magic, kMagic, sizeof kMagic) == 0 && head->version == kVersion &&
         head->width == static_cast<uint32_t>(w) && head->height == static_cast<uint32_t>(h);
  }
  // Summed once a run: the same file (inode, size, change time) again is the
  // bytes already checked.
  const FileId id = FileId::of(st);
  bool opaque = false;
  if (ok) {
    std::lock_guard lock(checkedMutex_);
    auto it = checked_.find(path);
    if (it != checked_.end() && it->second.id == id) {
      opaque = it->second.opaque;
    } else {
      Checksum sum(key, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
      sum.add(view.get(), pixels * 4);
      ok = sum.sum() == static_cast<const Header*>(map)->checksum;
      opaque = ok && allOpaque(view.get(), pixels);
      if (ok) {
        // Its time is when it was last used, for trim(); that changes its
        // change time, so the file is known by its times after it.
        ::futimens(fd, nullptr);
        struct stat now {};
        if (::fstat(fd, &now) == 0) checked_[path] = {FileId::of(now), opaque};
      }
    }
  }
  ::close(fd);
  if (!ok) {
    // Truncated, damaged or not ours: made again at the next store.
    ::unlink(path.c_str());
    return false;
  }
  out = Bitmap{};
  out.width = w;
  out.height = h;
  out.mapped = std::move(view);
  out.opaque = opaque;
  return true;
}

bool RasterCache::load(const std::string& key, int w, int h, Bitmap& out) {
  if (dir_.empty() || w <= 0 || h <= 0) return false;
  // Recorded before the outcome is known, so a picture that misses now and is stored afterwards
  // can be read ahead at the next start.
  if (!openingList_.empty()) opening_.push_back({key, w, h, {}, false});
  for (size_t i = 0; i < early_.size(); ++i) {
    Early& e = early_[i];
    // A taken entry has given its pixels away, so a repeated request goes on to another match or
    // to the disk. Key and size do not change while the worker runs and can be compared without
    // the lock.
    if (e.taken || e.key != key || e.w != w || e.h != h) continue;
    e.taken = true;
    std::unique_lock lock(mutex_);
    // The worker finishes entries in order, so entry 2 is ready once done_ reaches 3.
    read_.wait(lock, [&] { return done_ > i; });
    if (!e.ok) break;  // read and refused (and removed) already, or gone
    out = std::move(e.b);
    return true;
  }
  return read(fileOf(key, w, h), key, w, h, out);
}

void RasterCache::prefetchOpening(int w, int h) {
  if (dir_.empty() || prefetch_.joinable()) return;
  openingList_ = dir_ + "/opening-" + std::to_string(w) + "x" + std::to_string(h) + ".list";
  std::istringstream in(readText(openingList_));
  std::string key;
  int pw = 0, ph = 0;
  while (early_.size() < kMaxOpening && in >> key >> pw >> ph)
    // Only names keyOf() makes: a damaged list cannot point outside the folder.
    if (key.size() == 32 && key.find_first_not_of("0123456789abcdef") == std::string::npos && pw > 0 && ph > 0 &&
        pw <= 1 << 15 && ph <= 1 << 15)
      early_.push_back({key, pw, ph, {}, false});
  if (early_.empty()) return;
  prefetch_ = std::thread([this] {
    for (Early& e : early_) {
      Bitmap b;
      const bool ok = read(fileOf(e.key, e.w, e.h), e.key, e.w, e.h, b);
      std::lock_guard lock(mutex_);
      e.b = std::move(b);
      e.ok = ok;
      ++done_;
      read_.notify_all();
    }
  });
}

void RasterCache::openingDone() {
  if (prefetch_.joinable()) prefetch_.join();
  // Pictures read ahead that this start did not ask for are let go.
  early_.clear();
  if (openingList_.empty()) return;
  std::string text;
  for (const Early& e : opening_) text += e.key + " " + std::to_string(e.w) + " " + std::to_string(e.h) + "\n";
  const std::string was = readText(openingList_);
  if (text != was && !opening_.empty() && makeDir()) {
    const std::string temp = openingList_ + ".tmp-" + std::to_string(::getpid());
    std::ofstream(temp) << text;
    std::error_code ec;
    fs::rename(temp, openingList_, ec);
    if (ec) fs::remove(temp, ec);
  }
  openingList_.clear();
  opening_.clear();
}

RasterCache::~RasterCache() {
  // Destroying a std::thread that is still joinable would terminate the program.
  if (prefetch_.joinable()) prefetch_.join();
}

bool RasterCache::makeDir() {
  if (!made_) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec || !fs::is_directory(dir_, ec)) return false;
    // Set on success alone, so a failed attempt is repeated at the next store.
    made_ = true;
  }
  return true;
}

bool RasterCache::store(const std::string& key, const Bitmap& b) {
  if (dir_.empty() || b.width <= 0 || b.height <= 0) return false;
  if (!makeDir()) return false;
  static std::atomic<unsigned> serial{0};
  const std::string path = fileOf(key, b.width, b.height);
  const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  Header head{};
  std::memcpy(head.magic, kMagic, sizeof kMagic);
  head.version = kVersion;
  head.width = static_cast<uint32_t>(b.width);
  head.height = static_cast<uint32_t>(b.height);
  const size_t bytes = static_cast<size_t>(b.width) * b.height * 4;
  if (!b.hasPixels() || (!b.mapped && b.argb.size() * 4 != bytes)) {
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  Checksum sum(key, head.width, head.height);
  sum.add(b.pixels(), bytes);
  head.checksum = sum.sum();
  bool ok = ::write(fd, &head, sizeof head) == static_cast<ssize_t>(sizeof head);
  for (size_t done = 0; ok && done < bytes;) {
    const ssize_t n = ::write(fd, reinterpret_cast<const char*>(b.pixels()) + done, bytes - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ::close(fd) == 0 && ok;
  // A reader sees the old file, no file or the whole new one.
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  total_ += sizeof head + bytes;
  if (!scanned_ || total_ > budget_) trim();
  return true;
}

void RasterCache::trim() {
  struct Entry {
    fs::file_time_type used;
    uint64_t size;
    fs::path path;
  };
  std::vector<Entry> entries;
  uint64_t total = 0;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  // An error in listing the folder ends the scan, while an error on a single file skips that file.
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (!it->is_regular_file(e)) continue;
    const fs::file_time_type t = it->last_write_time(e);
    if (e) continue;
    if (it->path().filename().string().find(".tmp-") != std::string::npos) {
      if (now - t > kStaleTemp) fs::remove(it->path(), e);
      continue;
    }
    const uint64_t size = it->file_size(e);
    if (e) continue;
    entries.push_back({t, size, it->path()});
    total += size;
  }
  scanned_ = true;
  total_ = total;
  if (total <= budget_) return;
  // Oldest use first: with a budget of 160 MB, 170 MB held and the two oldest files at 6 MB each,
  // both go and 158 MB remain.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
  for (const Entry& e : entries) {
    if (total <= budget_) break;
    std::error_code r;
    // The size is subtracted only if the file was really removed, so one that cannot be deleted
    // still counts and the next oldest is tried.
    if (fs::remove(e.path, r)) total -= e.size;
  }
  total_ = total;
}

Bitmap rasterizeSvgText(const char* svg, int w, int h, RasterCache* cache) {
  Bitmap b;
  const std::string key = RasterCache::keyOf(svg, std::strlen(svg));
  if (cache && cache->load(key, w, h, b)) {
    // Pixels of its own, which the caller may change (the window's icon).
    b.argb.assign(b.pixels(), b.pixels() + static_cast<size_t>(w) * h);
    b.mapped.reset();
    return b;
  }
  if (auto image = SvgImage::parse(svg)) b = image->rasterize(w, h, Alpha::Premultiplied);
  if (cache) cache->store(key, b);
  return b;
}

}  // namespace eng::desktop
