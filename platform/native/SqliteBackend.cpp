#include "native/SqliteBackend.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace eng {

namespace {

std::string timestamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// A name beside `path` that no file has yet.
std::string freeAsideName(const std::string& path) {
  const std::string base = path + ".corrupt-" + timestamp();
  std::string name = base;
  for (int i = 1; fs::exists(name) || fs::exists(name + "-wal") || fs::exists(name + "-shm"); ++i)
    name = base + "-" + std::to_string(i);
  return name;
}

}  // namespace

std::string defaultStorePath(const std::string& appFolder) {
  fs::path dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    dir = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    dir = fs::path(home) / ".local" / "share";
  else
    dir = ".";
  return (dir / appFolder / "save.db").string();
}

namespace {

std::string kindOf(mode_t m) {
  if (S_ISDIR(m)) return "a folder";
  if (S_ISFIFO(m)) return "a pipe";
  if (S_ISSOCK(m)) return "a socket";
  if (S_ISCHR(m) || S_ISBLK(m)) return "a device";
  return "not a regular file";
}

// Only a regular file, or none at all, can be a save (or its journal).
// Anything else is refused before SQLite opens it: a pipe would block, a
// folder would be renamed aside.
void refuseUnlessFile(const std::string& path, const std::string& save) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return;
    throw StoreRefused("save file " + save + " cannot be looked at (" + std::strerror(errno) +
                       "); it was left as it is");
  }
  if (!S_ISREG(st.st_mode))
    throw StoreRefused("save file " + path + " is " + kindOf(st.st_mode) +
                       ", not a save; it was left as it is (give --store the path of a file)");
}

}  // namespace

int SqliteBackend::lockFile() {
  // Non-blocking: a pipe put in its place after the check still cannot hang us.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM)
      throw StoreRefused("save file " + path_ +
                         " may not be read or created by the game (permission denied); it was left as it is. "
                         "Give the game access to it, or --store another path");
    throw StoreRefused("cannot open save file " + path_ + ": " + std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw StoreRefused("save file " + path_ + " is " + kindOf(st.st_mode) + ", not a save; it was left as it is");
  }
  // One copy of the game per save: a second one would write over the first.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK)
      throw StoreRefused("save file " + path_ + " is in use by another copy of the game; close that one first");
    throw StoreRefused("cannot lock save file " + path_ + ": " + std::strerror(err));
  }
  return fd;
}

void SqliteBackend::unlockFile() {
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

SqliteBackend::SqliteBackend(std::string path, std::function<void(const std::string&)> warn)
    : path_(std::move(path)), warn_(std::move(warn)) {
  std::error_code ec;
  if (auto parent = fs::path(path_).parent_path(); !parent.empty()) fs::create_directories(parent, ec);

  for (const char* suffix : {"", "-wal", "-shm"}) refuseUnlessFile(path_ + suffix, path_);
  struct stat st {};
  const bool existed = ::stat(path_.c_str(), &st) == 0;
  lockFd_ = lockFile();

  // Read an existing file without writing to it first, so that a broken one is
  // set aside exactly as it was found.
  std::string error;
  try {
    if (existed && !check(error)) {
      const std::string aside = freeAsideName(path_);
      // The journal goes first: a new store must never pick up the old one's.
      for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(path_ + suffix, ignored)) fs::rename(path_ + suffix, aside + suffix, ignored);
      }
      fs::rename(path_, aside, ec);
      if (ec)
        throw StoreRefused("save file " + path_ + " is unreadable (" + error +
                           ") and could not be moved aside: " + ec.message());
      setAside_ = aside;
      unlockFile();
      lockFd_ = lockFile();
      if (warn_)
        warn_("save file " + path_ + " could not be read (" + error + "); it was kept as " + aside +
              " and the game starts with no saved progress");
    }
    if (!tryOpen(initial_, error)) {
      closeDb();
      throw StoreRefused("cannot open save file " + path_ + ": " + error);
    }
  } catch (...) {
    closeDb();
    unlockFile();
    throw;
  }
}

SqliteBackend::~SqliteBackend() {
  closeDb();
  unlockFile();
}

void SqliteBackend::closeDb() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void SqliteBackend::exec(const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    std::string m = msg ? msg : sqlite3_errmsg(db_);
    sqlite3_free(msg);
    throw std::runtime_error(m);
  }
}

namespace {

// Thrown when another program holds the file: it is not broken, only busy.
struct Busy : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Thrown when reading needs a write first: a journal left by a crash must be
// recovered before the file can be read. The file is not broken.
struct NeedsRecovery : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void fail(sqlite3* db) {
  const int rc = sqlite3_errcode(db);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) throw Busy(sqlite3_errmsg(db));
  if (rc == SQLITE_READONLY) throw NeedsRecovery(sqlite3_errmsg(db));
  throw std::runtime_error(sqlite3_errmsg(db));
}

// Reads every key of an open database; throws when it is not our store.
void readAll(sqlite3* db, KeyValues& out) {
  out.clear();
  sqlite3_stmt* st = nullptr;
  // The full check: it also compares every index with its table, which finds a
  // damaged key that the quick check passes. A save is a few pages.
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr) != SQLITE_OK) fail(db);
  std::string check;
  if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
    check = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  if (check.empty()) fail(db);
  if (check != "ok") throw std::runtime_error("integrity check: " + check);

  // An empty file is an empty store; a database of something else is not ours.
  // Ours holds the table kv and nothing else (its key index at most), keyed by
  // `key`, so that every save can update a row in place.
  if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name FROM sqlite_schema", -1, &st, nullptr) != SQLITE_OK) fail(db);
  int objects = 0;
  bool table = false;
  std::string stray;
  while (sqlite3_step(st) == SQLITE_ROW) {
    auto text = [&](int i) {
      const unsigned char* t = sqlite3_column_text(st, i);
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    const std::string type = text(0), name = text(1), owner = text(2);
    ++objects;
    if (type == "table" && name == "kv")
      table = true;
    else if (!(type == "index" && owner == "kv" && name.rfind("sqlite_autoindex_kv_", 0) == 0) && stray.empty())
      stray = type + " \"" + name + "\"";
  }
  sqlite3_finalize(st);
  if (objects == 0) return;
  if (!table) throw std::runtime_error("not a save of this game: it has no table \"kv\"");
  if (!stray.empty()) throw std::runtime_error("not a save of this game: it holds a " + stray + " besides \"kv\"");

  if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('kv') ORDER BY cid", -1, &st, nullptr) !=
      SQLITE_OK)
    fail(db);
  std::string columns;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* n = sqlite3_column_text(st, 0);
    columns +=
        std::string(n ? reinterpret_cast<const char*>(n) : "") + ":" + std::to_string(sqlite3_column_int(st, 1)) + " ";
  }
  sqlite3_finalize(st);
  if (columns != "key:1 value:0 ")
    throw std::runtime_error(
        "not a save of this game: table \"kv\" must have the columns key (its primary key) and value");

  if (sqlite3_prepare_v2(db, "SELECT key, value, typeof(value) FROM kv", -1, &st, nullptr) != SQLITE_OK) fail(db);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    const sqlite3_int64 v = sqlite3_column_int64(st, 1);
    const unsigned char* key = sqlite3_column_text(st, 0);
    if (!key || type != "integer" || v < INT32_MIN || v > INT32_MAX) {
      sqlite3_finalize(st);
      throw std::runtime_error("a value that is not a 32-bit integer");
    }
    out[reinterpret_cast<const char*>(key)] = static_cast<int32_t>(v);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) fail(db);
}

// How long to wait for another program that is writing the same file.
constexpr int kBusyMilliseconds = 2000;
// How long one save waits for it once the game plays.
constexpr int kSaveBusyMilliseconds = 200;

}  // namespace

bool SqliteBackend::check(std::string& error) {
  // Read-only first: no journal change, no checkpoint on close, nothing
  // written. After a crash the journal may need recovering, which only a
  // writing connection can do; that one still leaves the database file as it
  // is (no checkpoint on close).
  for (const bool recover : {false, true}) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path_.c_str(), &db, recover ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr);
    try {
      if (rc != SQLITE_OK) {
        if (!db) throw std::bad_alloc();
        fail(db);
      }
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      sqlite3_busy_timeout(db, kBusyMilliseconds);
      KeyValues ignored;
      readAll(db, ignored);
      sqlite3_close(db);
      return true;
    } catch (const Busy& e) {
      sqlite3_close(db);
      throw StoreRefused("save file " + path_ + " is in use by another program (" + e.what() +
                         "); close it (another copy of the game?) and start again");
    } catch (const NeedsRecovery& e) {
      sqlite3_close(db);
      if (recover)
        throw StoreRefused("save file " + path_ + " needs its journal recovered after a crash, and the game " +
                           "may not write it (" + e.what() + "); it was left as it is");
    } catch (const std::bad_alloc&) {
      sqlite3_close(db);
      throw;
    } catch (const std::exception& e) {
      sqlite3_close(db);
      error = e.what();
      return false;
    }
  }
  return false;
}

bool SqliteBackend::tryOpen(KeyValues& out, std::string& error) {
  out.clear();
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    error = db_ ? sqlite3_errmsg(db_) : "out of memory";
    return false;
  }
  try {
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID");
    readAll(db_, out);
    // Another program writing the file would make every save fail: say so now
    // and stop. A read-only file is loaded; its saves fail and say so.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    else if (sqlite3_errcode(db_) == SQLITE_BUSY)
      throw std::runtime_error("it is in use by another program (" + std::string(sqlite3_errmsg(db_)) +
                               "); close it (another copy of the game?) and start again");
    // From here a save that must wait gives up soon: the game does not freeze,
    // the writes stay pending and the next flush tries again.
    sqlite3_busy_timeout(db_, kSaveBusyMilliseconds);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

KeyValues SqliteBackend::loadAll() { return initial_; }

void SqliteBackend::commit(const KeyValues& changes) {
  exec("BEGIN IMMEDIATE");
  try {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(
            db_, "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", -1,
            &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
    for (auto& [k, v] : changes) {
      sqlite3_bind_text(st, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 2, v);
      const int rc = sqlite3_step(st);
      sqlite3_reset(st);
      if (rc != SQLITE_DONE) {
        sqlite3_finalize(st);
        throw std::runtime_error(sqlite3_errmsg(db_));
      }
    }
    sqlite3_finalize(st);
    exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void SqliteBackend::clear() { exec("DELETE FROM kv"); }

}  // namespace eng
