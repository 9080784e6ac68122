#include "Settings.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "native/SqliteBackend.h"

namespace fs = std::filesystem;

namespace vk {

namespace {

// Stripping "\r" lets a file with Windows line ends be read too.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool parseBool(const std::string& v, bool& out) {
  if (v != "0" && v != "1") return false;
  out = v == "1";
  return true;
}

// A piece of a line for a message, in quotes: at most about 40 bytes, whole
// UTF-8 characters only, control bytes and broken sequences shown as '?'.
std::string quoted(const std::string& s) {
  constexpr size_t kMax = 40;
  std::string out = "\"";
  size_t i = 0;
  while (i < s.size() && out.size() <= kMax) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t len = c < 0x80                 ? 1
                       : c >= 0xC2 && c <= 0xDF ? 2
                       : c >= 0xE0 && c <= 0xEF ? 3
                       : c >= 0xF0 && c <= 0xF4 ? 4
                                                : 0;
    bool whole = len > 0 && i + len <= s.size();
    for (size_t k = 1; whole && k < len; ++k) whole = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (!whole || c < 0x20 || c == 0x7F) {
      out += '?';
      ++i;
    } else {
      out.append(s, i, len);
      i += len;
    }
  }
  if (i < s.size()) out += "…";
  return out + "\"";
}

enum class Owned { None, Window, Fullscreen, Mute };

// Which of the game's own settings a key names, if any.
Owned ownerOf(const std::string& key) {
  return key == "window"       ? Owned::Window
         : key == "fullscreen" ? Owned::Fullscreen
         : key == "mute"       ? Owned::Mute
                               : Owned::None;
}

// Which of the game's own settings a line sets, if any.
Owned ownedKey(const std::string& line) {
  const std::string t = trim(line);
  const auto eq = t.find('=');
  if (t.empty() || t[0] == '#' || eq == std::string::npos) return Owned::None;
  return ownerOf(trim(t.substr(0, eq)));
}

// The problem with one line, or "" when it is good (or blank, or a comment).
std::string parseLine(const std::string& raw, Settings& s) {
  const std::string line = trim(raw);
  if (line.empty() || line[0] == '#') return "";
  const auto eq = line.find('=');
  if (eq == std::string::npos) return "expected \"key = value\", not " + quoted(line);
  const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
  switch (ownerOf(key)) {
    case Owned::Window: {
      int w = 0, h = 0;
      char x = 0, extra = 0;
      if (std::sscanf(value.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 90 || h < 160 ||
          w > 16384 || h > 16384)
        return "window must be WIDTHxHEIGHT (at least 90x160), not " + quoted(value);
      s.windowWidth = w;
      s.windowHeight = h;
      return "";
    }
    case Owned::Fullscreen:
      return parseBool(value, s.fullscreen) ? "" : "fullscreen must be 0 or 1, not " + quoted(value);
    case Owned::Mute:
      return parseBool(value, s.mute) ? "" : "mute must be 0 or 1, not " + quoted(value);
    case Owned::None:
      break;
  }
  return "unknown setting " + quoted(key) + " (kept in the file, not used)";
}

// Reads at most `limit` bytes of `fd`; false on a read error.
bool readUpTo(int fd, size_t limit, std::string& out) {
  out.resize(limit);
  size_t got = 0;
  while (got < limit) {
    const ssize_t n = ::read(fd, out.data() + got, limit - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  return true;
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string settingsPath() {
  fs::path dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    dir = xdg;
  else if (std::string error, home = eng::homeFolder(error); !home.empty())
    dir = fs::path(home) / ".config";
  else
    return "";
  return (dir / "vornick" / "settings").string();
}

SettingsFile readSettings(const std::string& path, std::string& warning) {
  warning.clear();
  SettingsFile file;
  // Non-blocking, so that a pipe or a device at the path cannot hang the
  // start; what it is decides whether it is read at all.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return file;
    file.writable = false;
    warning = "cannot read " + path + " (" + std::strerror(errno) + "); the defaults are used and it is left as it is";
    return file;
  }
  std::string text;
  struct stat st {};
  std::string problem;
  if (::fstat(fd, &st) != 0)
    problem = std::string("cannot read it (") + std::strerror(errno) + ")";
  else if (!S_ISREG(st.st_mode))
    problem = "it is not a regular file";
  else if (static_cast<uint64_t>(st.st_size) > kMaxSettingsBytes)
    problem = "it is larger than 64 KiB";
  else if (!readUpTo(fd, kMaxSettingsBytes + 1, text))
    problem = std::string("cannot read it (") + std::strerror(errno) + ")";
  else if (text.size() > kMaxSettingsBytes)  // it grew after fstat
    problem = "it is larger than 64 KiB";
  ::close(fd);
  if (!problem.empty()) {
    file.writable = false;
    warning = path + ": " + problem + "; the defaults are used and it is left as it is";
    return file;
  }

  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    file.lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  size_t bad = 0;
  for (size_t n = 0; n < file.lines.size(); ++n) {
    const std::string why = parseLine(file.lines[n], file.values);
    if (why.empty()) continue;
    if (bad++ == 0) warning = path + ", line " + std::to_string(n + 1) + ": " + why;
  }
  if (bad > 1) warning += " (and " + std::to_string(bad - 1) + " more lines with problems)";
  if (bad > 0) warning += "; the other lines are used";
  return file;
}

bool writeSettings(const std::string& path, const SettingsFile& file, const Settings& s, std::string& error) {
  if (!file.writable) {
    error = path + " was not read, so it is not written over";
    return false;
  }
  // The game's own lines take the place of the old ones (the first of each;
  // repeats go); every other line stays as it was, in its place.
  const std::string owned[] = {s.windowWidth > 0 && s.windowHeight > 0
                                   ? "window = " + std::to_string(s.windowWidth) + 'x' + std::to_string(s.windowHeight)
                                   : "",
                               std::string("fullscreen = ") + (s.fullscreen ? '1' : '0'),
                               std::string("mute = ") + (s.mute ? '1' : '0')};
  bool written[3] = {false, false, false};
  std::string text;
  if (file.lines.empty()) text = "# vornick settings, written when the game closes\n";
  for (const std::string& line : file.lines) {
    const Owned k = ownedKey(line);
    if (k == Owned::None) {
      text += line + '\n';
      continue;
    }
    const int i = static_cast<int>(k) - 1;
    if (std::exchange(written[i], true) || owned[i].empty()) continue;
    text += owned[i] + '\n';
  }
  for (int i = 0; i < 3; ++i)
    if (!written[i] && !owned[i].empty()) text += owned[i] + '\n';

  std::error_code ec;
  // Written through a link, so that a linked settings file stays linked.
  fs::path target = path;
  if (fs::is_symlink(target, ec)) {
    if (fs::path real = fs::weakly_canonical(target, ec); !ec) target = real;
  }
  if (auto parent = target.parent_path(); !parent.empty()) fs::create_directories(parent, ec);
  const std::string tmp = target.string() + ".new-" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    error = "cannot write " + tmp + ": " + std::strerror(errno);
    return false;
  }
  // On the disk before the rename, so that a crash never leaves an empty file.
  const bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
  const int saved = errno;
  if (::close(fd) != 0 || !ok) {
    error = "cannot write " + tmp + ": " + std::strerror(ok ? errno : saved);
    fs::remove(tmp, ec);
    return false;
  }
  fs::rename(tmp, target, ec);
  if (ec) {
    error = "cannot write " + target.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  // The rename itself is on the disk once the folder is.
  if (const int dir =
          ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace vk
