// The desktop save in hostile places: a full disk, a read-only place, a disk
// that fails to read, a lock; journals that are links or not the save's own;
// paths longer than SQLite's own limit; no home folder; saves a later version
// wrote. A good save is never set aside, and the player is told on screen.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "GameHarness.h"
#include "Settings.h"
#include "engine/Engine.h"
#include "native/SqliteBackend.h"

namespace fs = std::filesystem;
using eng::KeyValues;
using eng::SqliteBackend;
using vk::test::GameHarness;

namespace {

// The disk under the save's VFS, made to fail: registered under the same name
// in front of the real one while it lives, so that every save opens through it.
class FaultyDisk {
 public:
  enum Fault { Healthy, Full, ReadOnly, ReadError, Locked };
  static inline Fault fault = Healthy;

  explicit FaultyDisk(Fault f) {
    fault = f;
    real_ = sqlite3_vfs_find(eng::saveVfsName());
    vfs_ = *real_;
    vfs_.pNext = nullptr;
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = real_->pAppData;
    vfs_.xOpen = open;
    vfs_.xDelete = remove;
    vfs_.xAccess = access;
    self_ = this;
    sqlite3_vfs_register(&vfs_, 0);
  }
  ~FaultyDisk() {
    sqlite3_vfs_unregister(&vfs_);
    fault = Healthy;
  }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static sqlite3_file* in(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner(); }
  static const sqlite3_io_methods* m(sqlite3_file* f) { return in(f)->pMethods; }

  static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    File* f = reinterpret_cast<File*>(file);
    f->base.pMethods = nullptr;
    if (fault == ReadOnly && (flags & SQLITE_OPEN_READWRITE)) {
      if (name && ::access(name, F_OK) != 0) {
        errno = EROFS;
        return SQLITE_CANTOPEN;
      }
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    sqlite3_vfs* real = self_->real_;
    const int rc = real->xOpen(real, name, f->inner(), flags, outFlags);
    if (rc != SQLITE_OK || !f->inner()->pMethods) return rc;
    f->base.pMethods = &kMethods;
    if (fault == ReadOnly && outFlags) *outFlags = (*outFlags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
    return rc;
  }
  static int remove(sqlite3_vfs*, const char* name, int sync) {
    if (fault == ReadOnly) return SQLITE_IOERR_DELETE;
    return self_->real_->xDelete(self_->real_, name, sync);
  }
  static int access(sqlite3_vfs*, const char* name, int flags, int* out) {
    if (fault == ReadOnly && flags == SQLITE_ACCESS_READWRITE) {
      *out = 0;
      return SQLITE_OK;
    }
    return self_->real_->xAccess(self_->real_, name, flags, out);
  }
  static int close(sqlite3_file* f) { return m(f)->xClose(in(f)); }
  static int truncate(sqlite3_file* f, sqlite3_int64 size) { return m(f)->xTruncate(in(f), size); }
  static int sync(sqlite3_file* f, int flags) { return m(f)->xSync(in(f), flags); }
  static int fileSize(sqlite3_file* f, sqlite3_int64* size) { return m(f)->xFileSize(in(f), size); }
  static int unlock(sqlite3_file* f, int level) { return m(f)->xUnlock(in(f), level); }
  static int reserved(sqlite3_file* f, int* out) { return m(f)->xCheckReservedLock(in(f), out); }
  static int control(sqlite3_file* f, int op, void* arg) { return m(f)->xFileControl(in(f), op, arg); }
  static int sectorSize(sqlite3_file* f) { return m(f)->xSectorSize(in(f)); }
  static int characteristics(sqlite3_file* f) { return m(f)->xDeviceCharacteristics(in(f)); }
  static int shmLock(sqlite3_file* f, int offset, int n, int flags) { return m(f)->xShmLock(in(f), offset, n, flags); }
  static void shmBarrier(sqlite3_file* f) { m(f)->xShmBarrier(in(f)); }
  static int shmUnmap(sqlite3_file* f, int remove) { return m(f)->xShmUnmap(in(f), remove); }
  static int fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    if (m(f)->iVersion < 3) {
      *out = nullptr;
      return SQLITE_OK;
    }
    return m(f)->xFetch(in(f), at, n, out);
  }
  static int unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    return m(f)->iVersion < 3 ? SQLITE_OK : m(f)->xUnfetch(in(f), at, p);
  }
  static int read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
    if (fault == ReadError) {
      errno = EIO;
      return SQLITE_IOERR_READ;
    }
    return m(f)->xRead(in(f), buf, n, at);
  }
  static int write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    if (fault == Full) {
      errno = ENOSPC;
      return SQLITE_FULL;
    }
    return m(f)->xWrite(in(f), buf, n, at);
  }
  static int lock(sqlite3_file* f, int level) {
    if (fault == Locked) return SQLITE_BUSY;
    return m(f)->xLock(in(f), level);
  }
  static int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    if (fault == Full && extend) {
      errno = ENOSPC;
      return SQLITE_IOERR_SHMSIZE;
    }
    if (fault == ReadOnly) {
      errno = EROFS;
      return SQLITE_CANTOPEN;
    }
    return m(f)->xShmMap(in(f), page, size, extend, out);
  }

  static constexpr sqlite3_io_methods kMethods = {
      3,          close,           read,   write,   truncate,   sync,     fileSize, lock,   unlock, reserved, control,
      sectorSize, characteristics, shmMap, shmLock, shmBarrier, shmUnmap, fetch,    unfetch};
  static inline FaultyDisk* self_ = nullptr;
  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
};

struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& tag = "hostile")
      : path(fs::temp_directory_path() / ("vornick-" + tag + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A started game holding the key, closed cleanly.
void writeSave(const std::string& file) {
  SqliteBackend b(file, nullptr);
  b.commit({{"EventStartFlug", 1}, {"ItemObjectKey", 1}});
}

std::string refusal(const std::string& file) {
  try {
    SqliteBackend b(file, nullptr);
  } catch (const eng::StoreRefused& e) {
    return e.what();
  }
  return "(opened)";
}

std::string statusText(GameHarness& g) {
  return g.visible("StatusLine") ? g.object("StatusLine")["text"].get<std::string>() : "";
}

// Continue from the title, and the held key is back in its slot.
void continues(GameHarness& g) {
  ASSERT_TRUE(g.visible("ButtonContinue"));
  g.run("tap ButtonContinue");
  g.settle();
  EXPECT_TRUE(g.visible("ItemBox"));
  EXPECT_TRUE(g.visible("box1"));
}

// A good save where the game cannot write is played from, never set aside;
// the status line says why progress is not saved, and the writes wait.
TEST(HostilePlace, AGoodSaveThatCannotBeWrittenIsPlayedAndTheLineSaysWhy) {
  struct Case {
    FaultyDisk::Fault fault;
    const char* line;
  } cases[] = {
      {FaultyDisk::Full, eng::Engine::kNoSpaceText},
      {FaultyDisk::ReadOnly, eng::Engine::kReadOnlyText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const std::string file = (dir.path / "save.db").string();
    writeSave(file);
    const std::string before = bytesOf(file);
    {
      FaultyDisk disk(c.fault);
      GameHarness g(file);
      EXPECT_EQ(statusText(g), c.line);
      continues(g);
      g.run("save EventPoster 1");
      g.run("frames 1");
      EXPECT_EQ(statusText(g), c.line);
      EXPECT_EQ(g.run("store")["pending"]["EventPoster"], 1);
      EXPECT_EQ(bytesOf(file), before);
      if (c.fault == FaultyDisk::Full) {
        // Space comes back: the next save takes what was pending.
        FaultyDisk::fault = FaultyDisk::Healthy;
        g.run("save EventDeskLeftKey 1");
        g.run("frames 1");
        EXPECT_EQ(statusText(g), "");
        EXPECT_EQ(g.flushed("EventPoster"), 1);
      }
    }
    for (const std::string& name : listing(dir.path)) EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
    GameHarness again(file);
    continues(again);
  }
}

// A save file the game may read but not write: played, saves said to fail.
// Root writes every file, so this runs as an unprivileged user in a child.
TEST(HostilePlace, AReadOnlySaveFileIsPlayedAndSaysItCannotBeWritten) {
  TempDir dir;
  fs::permissions(dir.path, fs::perms::all);
  const std::string file = (dir.path / "save.db").string();
  writeSave(file);
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  const std::string before = bytesOf(file);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    try {
      SqliteBackend b(file, nullptr);
      eng::Store store(b);
      if (store.read("ItemObjectKey") != 1) ::_exit(4);
      if (store.saveTrouble() != eng::SaveTrouble::ReadOnly) ::_exit(5);
      store.write("EventPoster", 1);
      store.flush();
      ::_exit(store.pending().size() == 1 ? 0 : 6);
    } catch (...) {
      ::_exit(7);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(bytesOf(file), before);
}

// A save that cannot be read for a reason outside it is refused, and left
// exactly as it was.
TEST(HostilePlace, AReadErrorOrALockRefusesTheSaveAndLeavesItAlone) {
  struct Case {
    FaultyDisk::Fault fault;
    const char* message;
  } cases[] = {
      {FaultyDisk::ReadError, "cannot be read (disk I/O error); it was left as it is"},
      {FaultyDisk::Locked, "is in use by another program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    const std::string file = (dir.path / "save.db").string();
    writeSave(file);
    const std::string before = bytesOf(file);
    const auto names = listing(dir.path);
    {
      FaultyDisk disk(c.fault);
      const std::string m = refusal(file);
      EXPECT_NE(m.find(file), std::string::npos) << m;
      EXPECT_NE(m.find(c.message), std::string::npos) << m;
    }
    EXPECT_EQ(listing(dir.path), names);
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(SqliteBackend(file, nullptr).loadAll().at("ItemObjectKey"), 1);
  }
}

// A journal written by a killed game is the save's own and is applied; a
// clean close leaves none, so a journal that changes a cleanly closed save
// came from elsewhere: it is kept aside, unapplied, and the player told.
TEST(Journal, OnlyTheSavesOwnJournalIsApplied) {
  TempDir dir;
  const std::string file = (dir.path / "save.db").string();
  writeSave(file);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), SqliteBackend::kFormat);  // closed cleanly
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  EXPECT_LE(fs::exists(file + "-wal") ? fs::file_size(file + "-wal") : 0, 32u);

  // A game killed after a save: its journal is applied.
  const pid_t child = ::fork();
  if (child == 0) {
    auto* b = new SqliteBackend(file, nullptr);
    b->commit({{"EventPoster", 1}});
    ::_exit(0);  // no clean close
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_GT(fs::file_size(file + "-wal"), 32u);
  {
    SqliteBackend b(file, nullptr);
    EXPECT_EQ(b.loadAll(), (KeyValues{{"EventPoster", 1}, {"EventStartFlug", 1}, {"ItemObjectKey", 1}}));
    EXPECT_EQ(b.keptFile().kind, eng::KeptAside::None);
  }

  // Another database's journal, left by a program that did not close it.
  const std::string other = (dir.path / "other.db").string();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER "
                           "NOT NULL) WITHOUT ROWID; INSERT INTO kv VALUES('EventStartFlug', 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
  }
  ASSERT_GT(fs::file_size(other + "-wal"), 32u);
  const std::string save = bytesOf(file), journal = bytesOf(other + "-wal");
  fs::copy_file(other + "-wal", file + "-wal");
  std::string warning;
  {
    SqliteBackend b(file, [&](const std::string& m) { warning = m; });
    EXPECT_EQ(b.loadAll(), (KeyValues{{"EventPoster", 1}, {"EventStartFlug", 1}, {"ItemObjectKey", 1}}));
    ASSERT_EQ(b.keptFile().kind, eng::KeptAside::Journal);
    EXPECT_EQ(bytesOf(b.keptFile().path), journal);
    EXPECT_NE(warning.find("not the save's own"), std::string::npos) << warning;
    EXPECT_NE(warning.find(b.keptFile().path), std::string::npos) << warning;
  }
  EXPECT_EQ(bytesOf(file), save);

  // On screen: the line says so on the title, until something is saved.
  fs::copy_file(other + "-wal", file + "-wal");
  GameHarness g(file);
  EXPECT_EQ(statusText(g).rfind(eng::Engine::kJournalSetAsideText, 0), 0u) << statusText(g);
  continues(g);
}

// A save whose own bytes are bad is set aside, and the title says under
// which name, in a line that fits: ASCII only, the middle of a long name cut.
TEST(SetAside, TheTitleSaysTheSaveWasKeptAndUnderWhichName) {
  TempDir dir;
  for (size_t length : {7u, 240u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 3, 'n') + ".db";
    const std::string file = (dir.path / name).string();
    std::ofstream(file, std::ios::binary) << "not a save at all";
    GameHarness g(file);
    const std::string line = statusText(g);
    ASSERT_EQ(line.rfind(eng::Engine::kSaveSetAsideText, 0), 0u) << line;
    const std::string shown = line.substr(std::string(eng::Engine::kSaveSetAsideText).size());
    std::string narrow = shown;
    if (const size_t cut = narrow.find("……"); cut != std::string::npos) narrow.replace(cut, 6, "....");
    EXPECT_LE(narrow.size(), 32u) << shown;
    EXPECT_NE(shown.find(".corrupt-"), std::string::npos) << shown;
    EXPECT_FALSE(g.visible("ButtonContinue"));
    g.newGame();
    EXPECT_EQ(statusText(g), "");
  }
  for (const auto& name : listing(dir.path)) {
    EXPECT_LE(name.size(), 255u);
    if (name.find(".corrupt-") != std::string::npos) {
      EXPECT_EQ(bytesOf(dir.path / name), "not a save at all");
    }
  }

  struct Case {
    const char* path;
    const char* shown;
  } cases[] = {
      {"/a/save.db.corrupt-20270104-101952", "save.db.corrupt-20270104-101952"},
      {"/a/s\xc3\xa9ve.db.corrupt-20270104-101952", "s??ve.db.corrupt-20270104-101952"},
      {"/a/a-very-long-name-of-a-save-file.db.corrupt-20270104-101952-2", "a-ve……orrupt-20270104-101952-2"},
  };
  for (const Case& c : cases) EXPECT_EQ(eng::Engine::shownName(c.path), c.shown);
}

TEST(Journal, AJournalThatIsALinkIsRefusedAndNothingChanges) {
  for (const char* suffix : {"-wal", "-shm"}) {
    SCOPED_TRACE(suffix);
    TempDir dir;
    const std::string file = (dir.path / "save.db").string();
    writeSave(file);
    std::ofstream(dir.path / "elsewhere") << "the player's own file";
    fs::create_symlink(dir.path / "elsewhere", file + suffix);
    const auto names = listing(dir.path);
    const std::string before = bytesOf(file);
    EXPECT_NE(refusal(file).find(file + suffix + " is a symbolic link, not a journal; it was left as it is"),
              std::string::npos)
        << refusal(file);
    EXPECT_EQ(listing(dir.path), names);
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(bytesOf(dir.path / "elsewhere"), "the player's own file");
  }
}

// Linux allows paths of 4,095 bytes; SQLite alone stops at 512.
TEST(LongPath, ASaveDeepInLongFoldersPlaysAndContinues) {
  TempDir dir;
  fs::path deep = dir.path;
  for (int i = 0; i < 13; ++i) deep /= std::string(120, 'a' + i);
  const std::string file = (deep / "save.db").string();
  ASSERT_GT(file.size(), 1500u);
  {
    GameHarness g(file);
    g.newGame();
    g.run("save ItemObjectKey 1");
    EXPECT_EQ(statusText(g), "");
  }
  {
    GameHarness again(file);
    continues(again);
  }
  EXPECT_EQ(listing(deep), std::vector<std::string>{"save.db"});
}

// A later version may add columns, tables and indexes: the keys are read,
// saves go into kv alone, the rest is left as it was.
TEST(FutureSave, ExtraColumnsTablesAndIndexesAreLeftAlone) {
  const char* cases[] = {
      "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL, changed INTEGER DEFAULT 0) WITHOUT "
      "ROWID",
      "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
      "CREATE TABLE later (what TEXT); INSERT INTO later VALUES('kept')",
      "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
      "CREATE INDEX by_value ON kv(value)",
  };
  for (const char* sql : cases) {
    SCOPED_TRACE(sql);
    TempDir dir;
    const std::string file = (dir.path / "save.db").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA user_version = 2; INSERT INTO kv(key, value) VALUES('EventStartFlug', 1), "
                           "('ItemObjectKey', 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
      GameHarness g(file);
      continues(g);
      g.run("save EventPoster 1");
      EXPECT_EQ(statusText(g), "");
    }
    EXPECT_EQ(listing(dir.path), std::vector<std::string>{"save.db"});
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    std::string found;
    sqlite3_exec(
        db, "SELECT group_concat(name) FROM (SELECT name FROM sqlite_schema ORDER BY name)",
        [](void* out, int, char** v, char**) {
          *static_cast<std::string*>(out) = v[0] ? v[0] : "";
          return 0;
        },
        &found, nullptr);
    int version = -1;
    sqlite3_exec(
        db, "PRAGMA user_version",
        [](void* out, int, char** v, char**) {
          *static_cast<int*>(out) = std::atoi(v[0]);
          return 0;
        },
        &version, nullptr);
    sqlite3_close(db);
    EXPECT_NE(found.find("kv"), std::string::npos);
    for (const char* other : {"later", "by_value"})
      if (std::string(sql).find(other) != std::string::npos) {
        EXPECT_NE(found.find(other), std::string::npos) << other;
      }
    EXPECT_EQ(version, SqliteBackend::kFormat);  // the format of what wrote it last
    EXPECT_EQ(SqliteBackend(file, nullptr).loadAll().at("EventPoster"), 1);
  }
}

// With no HOME, the home comes from the password database; with none there
// either, there is no place to keep a save, and the game says so.
TEST(NoHome, TheHomeComesFromThePasswordDatabaseOrTheGameSaysThereIsNone) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    int failures = 0;
    for (const char* home : {static_cast<const char*>(nullptr), ""}) {
      if (home)
        ::setenv("HOME", home, 1);
      else
        ::unsetenv("HOME");
      std::string error;
      const std::string path = eng::defaultStorePath("vornick", error);
      failures += path.empty() || path[0] != '/' || path.find("/.local/share/vornick/save.db") == std::string::npos;
      failures += vk::settingsPath().empty() || vk::settingsPath()[0] != '/';
    }
    // A user the password database does not know (root can become one).
    if (::getuid() == 0 && ::setuid(54321) == 0) {
      std::string error;
      failures += !eng::defaultStorePath("vornick", error).empty();
      failures += error.find("no home folder") == std::string::npos || error.find("--store") == std::string::npos;
      failures += !vk::settingsPath().empty();
    }
    ::_exit(failures);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
