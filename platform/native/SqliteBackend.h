#pragma once
// The store on disk: one SQLite database in WAL mode with synchronous=FULL, so
// that a flush is one committed transaction and a crash or power cut at any
// instant leaves either the previous flushed state or the new one.

#include <functional>
#include <string>

#include "store/Store.h"

struct sqlite3;

namespace eng {

class SqliteBackend : public StoreBackend {
 public:
  // Opens or creates the database at `path` (creating its folder). A file
  // whose own bytes cannot be read as our store is renamed aside, never
  // deleted, and a new empty store takes its place; `warn` receives a message
  // naming both files. A journal beside a cleanly closed save that would
  // change it is not the save's own: it is renamed aside the same way and
  // not applied.
  //
  // A good save in a place the game cannot write (a read-only folder or file
  // system, a full disk) is read and played; trouble() says why saves fail.
  // Anything but a regular file (save or journal), a file the game may not
  // read, a file that cannot be read for a reason outside it (an I/O error),
  // a file another program holds locked and a save that another copy of the
  // game has open are left alone: this throws StoreRefused saying which.
  SqliteBackend(std::string path, std::function<void(const std::string&)> warn);
  ~SqliteBackend() override;

  KeyValues loadAll() override;
  void commit(const KeyValues& changes) override;
  void clear() override;
  std::string describe() const override { return path_; }
  SaveTrouble trouble() const override { return trouble_; }
  KeptAside keptFile() const override { return kept_; }

  // Where a broken file was moved, if one was.
  const std::string& setAside() const { return setAside_; }

  // The save's format, in the low 16 bits of the file's user_version. Bit 16
  // is set while a session may have journal frames that are not yet in the
  // file; it is cleared when the game closes cleanly with an empty journal.
  static constexpr int kFormat = 1;
  static constexpr int kSessionOpen = 1 << 16;

 private:
  enum class Way { Write, WriteNoShm, ReadOnly };
  enum class Loaded { Good, Bad };

  Loaded load(bool created, bool ignoreJournal, std::string& error);
  void openWay(Way way, bool create);
  void setAsideJournal();
  void prepareForSaves();
  void beginWrite();
  // One write transaction around `body`: committed, or rolled back on any failure.
  void write(const std::function<void()>& body);
  void closeDb();
  void closeCleanly();
  // Opens (creating it if absent) and exclusively locks the save file; the
  // descriptor is held for the backend's life.
  int lockFile();
  void unlockFile();
  void exec(const char* sql);

  std::string path_;   // as given, for messages
  std::string file_;   // the file itself (a symbolic link followed)
  std::string alias_;  // the short name SQLite opens it by
  int dirFd_ = -1;     // the folder, held open for the alias
  std::string setAside_;
  KeptAside kept_;
  sqlite3* db_ = nullptr;
  Way way_ = Way::Write;
  SaveTrouble trouble_ = SaveTrouble::None;
  bool markedOpen_ = false;
  int lockFd_ = -1;
  KeyValues initial_;
  std::function<void(const std::string&)> warn_;
};

// The SQLite VFS every save is opened through: the system's own, except that
// the short names the backend gives it are used as they stand (SQLite caps its
// paths at 512 bytes). Registered on first use.
const char* saveVfsName();

// $XDG_DATA_HOME/APPFOLDER/save.db, else HOME/.local/share/APPFOLDER/save.db;
// empty, with `error` saying why, when there is no home folder.
std::string defaultStorePath(const std::string& appFolder, std::string& error);

// The user's home folder: $HOME, else the password database's entry for the
// user; empty, with `error` saying why, when neither gives one.
std::string homeFolder(std::string& error);

}  // namespace eng
