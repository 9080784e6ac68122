#include "native/SqliteBackend.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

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

// The longest file name the folder takes (NAME_MAX on Linux).
constexpr size_t kMaxName = 255;

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A name beside `file` that no file has yet, ending in TAG-<time>[-N], with
// room left for "-wal" and "-shm": a long name is cut short (at a whole
// character) so that the kept name still fits the folder.
std::string freeAsideName(const std::string& file, const std::string& tag) {
  const fs::path p(file);
  std::string name = p.filename().string();
  const std::string suffix = tag + timestamp();
  const size_t room = kMaxName - suffix.size() - 4 - 4;  // "-NNN", "-wal"
  if (name.size() > room) {
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  const std::string base = (p.parent_path() / (name + suffix)).string();
  std::string aside = base;
  for (int i = 1; exists(aside) || exists(aside + "-wal") || exists(aside + "-shm"); ++i)
    aside = base + "-" + std::to_string(i);
  return aside;
}

}  // namespace

std::string homeFolder(std::string& error) {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // No HOME (a service, a cron job, `env -i`): the password database's entry.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd pw {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  error = "there is no home folder: HOME is not set and the password database has no home for user " +
          std::to_string(::getuid());
  return "";
}

std::string defaultStorePath(const std::string& appFolder, std::string& error) {
  fs::path dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    dir = xdg;
  } else {
    const std::string home = homeFolder(error);
    if (home.empty()) {
      error += "; give the save's place with --store PATH";
      return "";
    }
    dir = fs::path(home) / ".local" / "share";
  }
  return (dir / appFolder / "save.db").string();
}

namespace {

// SQLite resolves every path it is given and refuses one over 512 bytes, where
// Linux allows 4,095. Saves are opened by a short name through the folder's
// descriptor ("/proc/self/fd/N/save.db"), which this VFS hands on as it
// stands; every other path goes to the system's VFS.
constexpr const char kAliasPrefix[] = "/proc/self/fd/";
sqlite3_vfs* systemVfs = nullptr;
sqlite3_vfs aliasVfs;

int aliasFullPathname(sqlite3_vfs*, const char* path, int size, char* out) {
  if (std::strncmp(path, kAliasPrefix, sizeof kAliasPrefix - 1) == 0) {
    const size_t n = std::strlen(path);
    if (n + 1 > static_cast<size_t>(size)) return SQLITE_CANTOPEN;
    std::memcpy(out, path, n + 1);
    return SQLITE_OK;
  }
  return systemVfs->xFullPathname(systemVfs, path, size, out);
}

}  // namespace

const char* saveVfsName() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_initialize();
    systemVfs = sqlite3_vfs_find(nullptr);
    aliasVfs = *systemVfs;
    aliasVfs.pNext = nullptr;
    aliasVfs.zName = "vornick";
    aliasVfs.xFullPathname = aliasFullPathname;
    sqlite3_vfs_register(&aliasVfs, 0);
  });
  return "vornick";
}

namespace {

std::string kindOf(mode_t m) {
  if (S_ISDIR(m)) return "a folder";
  if (S_ISFIFO(m)) return "a pipe";
  if (S_ISSOCK(m)) return "a socket";
  if (S_ISCHR(m) || S_ISBLK(m)) return "a device";
  if (S_ISLNK(m)) return "a symbolic link";
  return "not a regular file";
}

// Only a regular file, or none at all, can be a save or its journal. Anything
// else is refused before SQLite opens it: a pipe would block, a folder would
// be renamed aside. A journal is never followed through a link: it would be
// written wherever the link points.
void refuseUnlessFile(const std::string& path, const std::string& save, bool journal) {
  struct stat st {};
  if ((journal ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st)) != 0) {
    if (errno == ENOENT) return;
    throw StoreRefused("save file " + save + " cannot be looked at (" + std::strerror(errno) +
                       "); it was left as it is");
  }
  if (!S_ISREG(st.st_mode))
    throw StoreRefused((journal ? "the journal " : "save file ") + path + " is " + kindOf(st.st_mode) + ", not " +
                       (journal ? "a journal" : "a save") + "; it was left as it is" +
                       (journal ? " (move it away)" : " (give --store the path of a file)"));
}

// An error of SQLite's, with its extended code and the system's errno.
struct SqlFailure : std::runtime_error {
  SqlFailure(const std::string& m, int code, int sysErrno) : std::runtime_error(m), code(code), sysErrno(sysErrno) {}
  int code;
  int sysErrno;
};

// The file's own bytes are not our store.
struct BadBytes : std::runtime_error {
  using std::runtime_error::runtime_error;
};

SqlFailure failureOf(sqlite3* db) {
  return SqlFailure(sqlite3_errmsg(db), sqlite3_extended_errcode(db), sqlite3_system_errno(db));
}

[[noreturn]] void fail(sqlite3* db) {
  const SqlFailure f = failureOf(db);
  switch (f.code & 0xFF) {
    // Causes outside the file: the place, the disk, another program.
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOLFS:
    case SQLITE_PROTOCOL:
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT:
      throw f;
    // NOTADB, CORRUPT, FORMAT, an unreadable schema: the bytes. A save is a
    // few pages: running out of memory on one comes of sizes its bytes
    // claim (a damaged header), not of the machine.
    default:
      throw BadBytes(f.what());
  }
}

bool busy(const SqlFailure& f) { return (f.code & 0xFF) == SQLITE_BUSY || (f.code & 0xFF) == SQLITE_LOCKED; }

SaveTrouble troubleOf(const SqlFailure& f) {
  if (f.sysErrno == ENOSPC || f.sysErrno == EDQUOT || (f.code & 0xFF) == SQLITE_FULL) return SaveTrouble::NoSpace;
  if (f.sysErrno == EROFS || f.sysErrno == EACCES || f.sysErrno == EPERM || (f.code & 0xFF) == SQLITE_READONLY ||
      (f.code & 0xFF) == SQLITE_PERM || (f.code & 0xFF) == SQLITE_CANTOPEN)
    return SaveTrouble::ReadOnly;
  return SaveTrouble::Failing;
}

std::string columnText(sqlite3_stmt* st, int i) {
  const unsigned char* t = sqlite3_column_text(st, i);
  return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}

struct Statement {
  Statement(sqlite3* db, const char* sql) : db(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) fail(db);
  }
  ~Statement() { sqlite3_finalize(st); }
  bool row() {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail(db);
    return false;
  }
  sqlite3* db;
  sqlite3_stmt* st = nullptr;
};

// Reads every key of an open database and its user_version; throws BadBytes
// when it is not our store, SqlFailure when it cannot be read.
void readAll(sqlite3* db, KeyValues& out, int& userVersion) {
  out.clear();
  {
    // The full check: it also compares every index with its table, which
    // finds a damaged key that the quick check passes. A save is a few pages.
    Statement check(db, "PRAGMA integrity_check(1)");
    if (!check.row()) fail(db);
    if (const std::string r = columnText(check.st, 0); r != "ok") throw BadBytes("integrity check: " + r);
  }
  {
    Statement v(db, "PRAGMA user_version");
    userVersion = v.row() ? sqlite3_column_int(v.st, 0) : 0;
  }

  // An empty file is an empty store; a database of something else is not
  // ours. Ours holds the table kv keyed by `key` with a `value`; a later
  // version may add columns, tables and indexes, which are left alone. A
  // trigger would change what the game saves.
  int objects = 0;
  bool table = false;
  std::string stray;
  {
    Statement schema(db, "SELECT type, name FROM sqlite_schema");
    while (schema.row()) {
      const std::string type = columnText(schema.st, 0), name = columnText(schema.st, 1);
      ++objects;
      if (type == "table" && name == "kv")
        table = true;
      else if (type == "trigger" && stray.empty())
        stray = type + " \"" + name + "\"";
    }
  }
  if (objects == 0) return;
  if (!table) throw BadBytes("not a save of this game: it has no table \"kv\"");
  if (!stray.empty()) throw BadBytes("not a save of this game: it holds a " + stray + " besides \"kv\"");

  bool key = false, value = false, otherKey = false;
  {
    Statement info(db, "SELECT name, pk FROM pragma_table_info('kv')");
    while (info.row()) {
      const std::string name = columnText(info.st, 0);
      const int pk = sqlite3_column_int(info.st, 1);
      key = key || (name == "key" && pk == 1);
      value = value || name == "value";
      otherKey = otherKey || (pk > 0 && name != "key");
    }
  }
  if (!key || !value || otherKey)
    throw BadBytes("not a save of this game: table \"kv\" must have the columns key (its primary key) and value");

  Statement rows(db, "SELECT key, value, typeof(value) FROM kv");
  while (rows.row()) {
    const std::string type = columnText(rows.st, 2);
    const sqlite3_int64 v = sqlite3_column_int64(rows.st, 1);
    const unsigned char* k = sqlite3_column_text(rows.st, 0);
    if (!k || type != "integer" || v < INT32_MIN || v > INT32_MAX)
      throw BadBytes("a value that is not a 32-bit integer");
    out[reinterpret_cast<const char*>(k)] = static_cast<int32_t>(v);
  }
}

// How long to wait for another program that is writing the same file.
constexpr int kBusyMilliseconds = 2000;
// How long one save waits for it once the game plays.
constexpr int kSaveBusyMilliseconds = 200;

std::string uriPath(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

off_t sizeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// A journal's header is 32 bytes; anything past it is frames.
constexpr off_t kWalHeader = 32;

}  // namespace

int SqliteBackend::lockFile() {
  // Non-blocking: a pipe put in its place after the check still cannot hang us.
  const int fd = ::open(file_.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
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
  bool existed = true;
  try {
    std::error_code ec;
    file_ = path_;
    if (fs::is_symlink(file_, ec))
      if (auto target = fs::weakly_canonical(file_, ec); !ec) file_ = target.string();
    const fs::path folder = fs::path(file_).parent_path();
    const std::string name = fs::path(file_).filename().string();
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (name.size() > kMaxName - 4)
      throw StoreRefused("save file " + path_ + ": its name is " + std::to_string(name.size()) +
                         " bytes long; at most " + std::to_string(kMaxName - 4) +
                         " leave room for its journal's name (give --store a shorter name)");

    refuseUnlessFile(file_, path_, false);
    for (const char* suffix : {"-wal", "-shm"}) refuseUnlessFile(file_ + suffix, path_, true);
    struct stat st {};
    existed = ::stat(file_.c_str(), &st) == 0;
    lockFd_ = lockFile();

    dirFd_ = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0)
      throw StoreRefused("the folder of save file " + path_ + " cannot be opened: " + std::strerror(errno));
    alias_ = kAliasPrefix + std::to_string(dirFd_) + "/" + name;
    if (::stat(alias_.c_str(), &st) != 0) {
      // No /proc: the full path, if SQLite takes one that long.
      alias_ = fs::absolute(file_).string();
      if (alias_.size() > 500)
        throw StoreRefused("save file " + path_ + ": its path is " + std::to_string(alias_.size()) +
                           " bytes long, and without /proc the game can open at most 500");
    }

    std::string error;
    if (load(!existed, false, error) == Loaded::Bad) {
      const std::string aside = freeAsideName(file_, ".corrupt-");
      // The journal goes first: a new store must never pick up the old one's.
      for (const char* suffix : {"-wal", "-shm"})
        if (exists(file_ + suffix)) fs::rename(file_ + suffix, aside + suffix, ec);
      fs::rename(file_, aside, ec);
      if (ec)
        throw StoreRefused("save file " + path_ + " is unreadable (" + error +
                           ") and could not be moved aside: " + ec.message() + "; it was left as it is");
      setAside_ = aside;
      kept_ = {KeptAside::Save, aside};
      unlockFile();
      lockFd_ = lockFile();
      existed = false;
      if (warn_)
        warn_("save file " + path_ + " could not be read (" + error + "); it was kept as " + aside +
              " and the game starts with no saved progress");
      if (load(true, false, error) == Loaded::Bad) throw StoreRefused("cannot open save file " + path_ + ": " + error);
    }
  } catch (...) {
    closeDb();
    // A file this start created and could not use is not left behind.
    struct stat st {};
    if (!existed && lockFd_ >= 0 && ::fstat(lockFd_, &st) == 0 && st.st_size == 0) ::unlink(file_.c_str());
    unlockFile();
    if (dirFd_ >= 0) ::close(dirFd_);
    try {
      throw;
    } catch (const fs::filesystem_error& e) {
      throw StoreRefused("save file " + path_ + ": " + e.code().message() + " (" + e.path1().string() +
                         "); it was left as it is");
    }
  }
}

SqliteBackend::~SqliteBackend() {
  closeCleanly();
  unlockFile();
  if (dirFd_ >= 0) ::close(dirFd_);
}

void SqliteBackend::openWay(Way way, bool create) {
  closeDb();
  int rc;
  if (way == Way::ReadOnly) {
    // Immutable: no journal, no shared memory, no lock (ours is held): the
    // file as it stands, in a folder where nothing can be created.
    const std::string uri = "file:" + uriPath(alias_) + "?immutable=1";
    rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, saveVfsName());
  } else {
    rc =
        sqlite3_open_v2(alias_.c_str(), &db_, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), saveVfsName());
  }
  if (!db_) throw std::bad_alloc();
  sqlite3_extended_result_codes(db_, 1);
  if (rc != SQLITE_OK) fail(db_);
  // Until the file is known to be ours, closing it writes nothing.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db_, kBusyMilliseconds);
  // The journal's index in memory instead of the -shm file, which a full
  // disk cannot grow; the file stays locked while the game runs.
  if (way == Way::WriteNoShm) exec("PRAGMA locking_mode=EXCLUSIVE");
}

SqliteBackend::Loaded SqliteBackend::load(bool created, bool ignoreJournal, std::string& error) {
  // A journal with frames beside a save that was closed cleanly is not the
  // save's own (a clean close leaves it empty), unless it changes nothing.
  bool suspect = false;
  KeyValues alone;
  if (!created && !ignoreJournal && sizeOf(file_ + "-wal") > kWalHeader) {
    try {
      openWay(Way::ReadOnly, false);
      int version = 0;
      readAll(db_, alone, version);
      suspect = (version & 0xFFFF) != 0 && !(version & kSessionOpen);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      // The file alone does not read: there is nothing to compare with.
    }
    closeDb();
  }

  const Way ways[] = {Way::Write, Way::WriteNoShm, Way::ReadOnly};
  std::string outside;
  SaveTrouble why = SaveTrouble::None;
  bool foreign = false, read = false;
  for (Way way : ways) {
    if (ignoreJournal && way != Way::ReadOnly) continue;
    try {
      openWay(way, created);
      int version = 0;
      readAll(db_, initial_, version);
      // Left marked by a session that did not close: this one's clean
      // close clears the mark.
      markedOpen_ = (version & kSessionOpen) != 0;
      way_ = way;
      read = true;
      foreign = suspect && initial_ != alone;
      break;
    } catch (const BadBytes& e) {
      closeDb();
      if (suspect) {
        foreign = true;
        break;
      }
      error = e.what();
      return Loaded::Bad;
    } catch (const SqlFailure& f) {
      closeDb();
      if (busy(f))
        throw StoreRefused("save file " + path_ + " is in use by another program (" + f.what() +
                           "); close it (another copy of the game?) and start again");
      if (outside.empty()) {
        outside = f.what();
        why = troubleOf(f);
      }
    }
  }
  if (foreign) {
    closeDb();
    setAsideJournal();
    initial_.clear();
    return load(false, exists(file_ + "-wal"), error);
  }
  if (!read) {
    if (created) throw StoreRefused("cannot create save file " + path_ + ": " + outside);
    throw StoreRefused("save file " + path_ + " cannot be read (" + outside + "); it was left as it is");
  }
  if (way_ == Way::ReadOnly) {
    trouble_ = why == SaveTrouble::NoSpace ? SaveTrouble::NoSpace : SaveTrouble::ReadOnly;
  } else {
    trouble_ = why;
    prepareForSaves();
  }
  if (trouble_ != SaveTrouble::None && warn_)
    warn_("save file " + path_ +
          (trouble_ == SaveTrouble::NoSpace ? " cannot grow: the disk is full" : " cannot be written") +
          (outside.empty() ? "" : " (" + outside + ")") +
          "; the game plays from it, and progress is not saved until that changes");
  return Loaded::Good;
}

void SqliteBackend::setAsideJournal() {
  const std::string aside = freeAsideName(file_, ".foreign-");
  std::error_code ec;
  fs::rename(file_ + "-wal", aside + "-wal", ec);
  if (ec) {
    if (warn_)
      warn_("save file " + path_ + " was closed cleanly, and the journal " + file_ +
            "-wal beside it would change it: it is not the save's own and is not applied (it could not be moved "
            "aside: " +
            ec.message() + ")");
    return;
  }
  if (exists(file_ + "-shm")) fs::rename(file_ + "-shm", aside + "-shm", ec);
  kept_ = {KeptAside::Journal, aside + "-wal"};
  if (warn_)
    warn_("save file " + path_ + " was closed cleanly, and the journal " + file_ +
          "-wal beside it would change it: it is not the save's own, was not applied, and was kept as " + aside +
          "-wal");
}

void SqliteBackend::prepareForSaves() {
  // The file is ours: from here a close checkpoints it.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  try {
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    // Another program writing the file would make every save fail: say so
    // now and stop. A read-only file is loaded; its saves fail and say so.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  } catch (const SqlFailure& f) {
    if (busy(f))
      throw StoreRefused("save file " + path_ + " is in use by another program (" + f.what() +
                         "); close it (another copy of the game?) and start again");
    if (trouble_ == SaveTrouble::None) trouble_ = troubleOf(f);
  }
  // A file the system would only open for reading (a read-only file or file
  // system) was opened so by SQLite without a word.
  if (trouble_ == SaveTrouble::None && sqlite3_db_readonly(db_, "main") == 1) trouble_ = SaveTrouble::ReadOnly;
  // From here a save that must wait gives up soon: the game does not freeze,
  // the writes stay pending and the next flush tries again.
  sqlite3_busy_timeout(db_, kSaveBusyMilliseconds);
}

void SqliteBackend::closeDb() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void SqliteBackend::closeCleanly() {
  // Everything into the file and the journal emptied, then the mark cleared:
  // a journal with frames beside a file without the mark is not ours.
  if (db_ && markedOpen_ && way_ != Way::ReadOnly) {
    int frames = -1, done = -1;
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &frames, &done) == SQLITE_OK &&
        frames == done) {
      const std::string sql = "PRAGMA user_version = " + std::to_string(kFormat);
      if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
  }
  closeDb();
}

void SqliteBackend::exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_);
}

void SqliteBackend::beginWrite() {
  if (way_ == Way::ReadOnly)
    throw SaveError(trouble_,
                    "the save is open read-only: its place cannot be written (start the game again "
                    "once it can)");
  try {
    if (!markedOpen_) {
      // The mark goes into the file itself before any frame of this session
      // reaches the journal.
      exec("BEGIN IMMEDIATE");
      try {
        exec("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID");
        exec(("PRAGMA user_version = " + std::to_string(kFormat | kSessionOpen)).c_str());
        exec("COMMIT");
      } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
      }
      int frames = -1, done = -1;
      if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, &frames, &done) != SQLITE_OK) fail(db_);
      if (frames != done) throw SaveError(SaveTrouble::Failing, "the journal could not be written into the file");
      markedOpen_ = true;
    }
    exec("BEGIN IMMEDIATE");
  } catch (const SqlFailure& f) {
    throw SaveError(troubleOf(f), f.what());
  }
}

KeyValues SqliteBackend::loadAll() { return initial_; }

void SqliteBackend::write(const std::function<void()>& body) {
  beginWrite();
  try {
    body();
    exec("COMMIT");
  } catch (const SqlFailure& f) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw SaveError(troubleOf(f), f.what());
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void SqliteBackend::commit(const KeyValues& changes) {
  write([&] {
    Statement st(db_,
                 "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    for (auto& [k, v] : changes) {
      sqlite3_bind_text(st.st, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(st.st, 2, v);
      st.row();
      sqlite3_reset(st.st);
    }
  });
}

void SqliteBackend::clear() {
  write([&] { exec("DELETE FROM kv"); });
}

}  // namespace eng
