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
  // Opens or creates the database at `path` (creating its folder). A file that
  // cannot be read as our store is renamed aside, never deleted, and a new
  // empty store takes its place; `warn` receives a message naming both files.
  // Anything but a regular file, a file the game may not read, a file that
  // another program holds locked and a save that another copy of the game
  // has open are left alone: this throws with a message saying which.
  SqliteBackend(std::string path, std::function<void(const std::string&)> warn);
  ~SqliteBackend() override;

  KeyValues loadAll() override;
  void commit(const KeyValues& changes) override;
  void clear() override;
  std::string describe() const override { return path_; }

  // Where a broken file was moved, if one was.
  const std::string& setAside() const { return setAside_; }

 private:
  // Whether the existing file reads as our store, without writing to it.
  bool check(std::string& error);
  bool tryOpen(KeyValues& out, std::string& error);
  void closeDb();
  // Opens (creating it if absent) and exclusively locks the save file; the
  // descriptor is held for the backend's life.
  int lockFile();
  void unlockFile();
  void exec(const char* sql);

  std::string path_;
  std::string setAside_;
  sqlite3* db_ = nullptr;
  int lockFd_ = -1;
  KeyValues initial_;
  std::function<void(const std::string&)> warn_;
};

// $XDG_DATA_HOME/APPFOLDER/save.db, else ~/.local/share/APPFOLDER/save.db.
std::string defaultStorePath(const std::string& appFolder);

}  // namespace eng
