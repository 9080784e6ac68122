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
  // A file that another program holds locked is left alone: this throws.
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
  void exec(const char* sql);

  std::string path_;
  std::string setAside_;
  sqlite3* db_ = nullptr;
  KeyValues initial_;
  std::function<void(const std::string&)> warn_;
};

// $XDG_DATA_HOME/vornick/save.db, else ~/.local/share/vornick/save.db.
std::string defaultStorePath(const std::string& appFolder);

}  // namespace eng
