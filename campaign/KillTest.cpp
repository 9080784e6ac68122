// The kill test: the game binary plays the whole game from a script on a save
// file and is killed with SIGKILL, at random instants or right after a line
// that saves. After each kill the file must pass the integrity check, hold a
// state the play passed through, and Continue must bring that state back.
//
// vornick_killtest BINARY SCRIPT [--kills N] [--seed S] [--jobs N]

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Plays the script once to learn which saved states are valid, then kills many further plays and
// judges the files they leave. main runs the reference play with a store line after each script
// line, and collects the states as JSON text and the indices of the lines that save. Worker
// threads then spawn a game on a file of its own, kill it, reap it and only then call verify,
// which reads the file before starting the game on it again. The binary's path is set before any
// thread starts and only read afterwards; the counters are shared under a mutex.
std::string binary;

struct Child {
  pid_t pid;
  int in;   // its standard input
  int out;  // its standard output
};

// The caller owns both descriptors and the pid: it has to close the first two and wait for the
// last. A failed exec ends the child with 127, which runScript does not look at, so it shows as
// missing output.
Child spawn(const std::string& store) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execl(binary.c_str(), binary.c_str(), "--headless", "--script", "-", "--store", store.c_str(), nullptr);
    _exit(127);
  }
  // The child's ends must be closed here: while this process held out[1] open, readAll would never
  // see the end of the output.
  close(in[0]);
  close(out[1]);
  return {pid, in[1], out[0]};
}

void send(int fd, const std::string& text) {
  // A pipe may accept only part of a long script at a time, so each round goes on from what was
  // taken.
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;  // it died
    done += static_cast<size_t>(n);
  }
}

std::string readAll(int fd) {
  std::string s;
  char buf[8192];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
  return s;
}

// Runs a whole script; returns its standard output.
std::string runScript(const std::string& store, const std::string& script) {
  Child c = spawn(store);
  send(c.in, script);
  close(c.in);
  std::string out = readAll(c.out);
  close(c.out);
  int status = 0;
  waitpid(c.pid, &status, 0);
  return out;
}

// The stored state as the file holds it, or "broken: ...".
std::string onDisk(const std::string& file, json& state) {
  state = json::object();
  if (!fs::exists(file)) return {};
  sqlite3* db = nullptr;
  // Read-write, as the game opens it: a journal left by the kill may need
  // recovering before anything can be read. No checkpoint on close.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it has to be closed as well.
    sqlite3_close(db);
    return "broken: cannot open";
  }
  // If the kill left a write-ahead log, it stays beside the file, so the game that verify starts
  // next has to cope with it itself.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  std::string result;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
  if (sqlite3_step(st) != SQLITE_ROW)
    result = std::string("broken: integrity check fails to run: ") + sqlite3_errmsg(db);
  else if (std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) != "ok")
    result = std::string("broken: integrity check: ") + reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  // A kill before the table exists makes this prepare fail. The state then stays {}, which main
  // puts into the passed states from the start.
  if (result.empty() && sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW)
      state[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return result;
}

const char* kSlots[][2] = {{"ItemObjectGreen", "box0"}, {"ItemObjectKey", "box1"},     {"ItemObjectSpana", "box2"},
                           {"ItemObjectTotte", "box3"}, {"ItemObjectBattery", "box4"}, {"ItemObjectDriver", "box5"},
                           {"ItemObjectRed", "box6"},   {"ItemObjectBlue", "box7"}};

// After a kill: the failure, or empty.
std::string verify(const std::string& file, const std::set<std::string>& passed) {
  // The file is read before the game runs on it, since that run may change it.
  json state;
  if (std::string b = onDisk(file, state); !b.empty()) return b;
  // nlohmann's objects keep their keys sorted, so equal states give equal text whatever order the
  // rows came in.
  if (!passed.count(state.dump())) return "a state the play never passed through: " + state.dump();
  std::string script = "store\n";
  // Continue is tried only for a game that was started and not yet cleared; for other states the
  // check ends once the game has reported the same state as the file.
  const bool resumable = state.value("EventStartFlug", 0) == 1 && state.value("VornickClear_Flg", 0) != 1;
  if (resumable) script += "tap ButtonContinue\nwait 1.3\ndump ItemBox box0 box1 box2 box3 box4 box5 box6 box7\n";
  std::istringstream out(runScript(file, script));
  std::string line;
  if (!std::getline(out, line)) return "the game did not start again";
  json s = json::parse(line, nullptr, false);
  if (s.is_discarded() || s["flushed"] != state) return "the game read another state than the file holds: " + line;
  if (!resumable) return {};
  if (!std::getline(out, line)) return "Continue failed";
  json d = json::parse(line, nullptr, false);
  if (d.is_discarded() || !d["objects"]["ItemBox"]["visible"].get<bool>()) return "Continue did not reach the room";
  // A box must show exactly when its key is stored as 1: with ItemObjectKey at 1, box1 has to be
  // visible; with another value or no entry, hidden.
  for (auto& [key, box] : kSlots)
    if (d["objects"][box]["visible"].get<bool>() != (state.value(key, 0) == 1))
      return std::string("Continue restored slot ") + box + " wrongly for " + key;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vornick_killtest BINARY SCRIPT [--kills N] [--seed S] [--jobs N]\n");
    return 2;
  }
  binary = argv[1];
  int kills = 1000, jobs = 1;
  unsigned seed = 1;
  // Options come in pairs; an unknown one is skipped together with its value.
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--kills") kills = std::stoi(argv[i + 1]);
    if (a == "--seed") seed = static_cast<unsigned>(std::stoul(argv[i + 1]));
    if (a == "--jobs") jobs = std::max(1, std::stoi(argv[i + 1]));
  }
  std::vector<std::string> lines;
  {
    std::ifstream in(argv[2]);
    for (std::string l; std::getline(in, l);)
      if (!l.empty() && l[0] != '#') lines.push_back(l);
  }
  const fs::path root = fs::temp_directory_path() / ("vornick-kill-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);

  // The reference play: every state it passes through, the lines that save,
  // and how long it takes.
  std::string withStore;
  // One store line per script line makes output line i the state after lines[i]; the loop below
  // relies on that.
  for (auto& l : lines) withStore += l + "\nstore\n";
  const auto t0 = std::chrono::steady_clock::now();
  std::istringstream ref(runScript((root / "ref.db").string(), withStore));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::set<std::string> passed = {json::object().dump()};
  std::vector<size_t> saving;
  std::string before = json::object().dump();
  size_t i = 0;
  for (std::string l; std::getline(ref, l); ++i) {
    json s = json::parse(l, nullptr, false);
    if (s.is_discarded() || !s.contains("flushed")) {
      std::fprintf(stderr, "killtest: the reference play failed at %s: %s\n",
                   lines[std::min(i, lines.size() - 1)].c_str(), l.c_str());
      return 1;
    }
    const std::string now = s["flushed"].dump();
    passed.insert(now);
    if (now != before) saving.push_back(i);
    before = now;
  }
  // An empty list has to stop here too, because the workers draw an index from 0 to saving.size()
  // - 1.
  if (i != lines.size() || saving.empty()) {
    std::fprintf(stderr, "killtest: the reference play stopped after %zu of %zu lines\n", i, lines.size());
    return 1;
  }

  std::string all;
  for (auto& l : lines) all += l + "\n";
  int failures = 0, atWrites = 0;
  std::vector<std::thread> workers;
  std::mutex m;
  for (int w = 0; w < jobs; ++w)
    workers.emplace_back([&, w] {
      std::mt19937 rng(seed * 7919 + static_cast<unsigned>(w));
      // The kills are dealt out by stride: with 3 jobs, worker 1 takes 1, 4, 7 and so on. No two
      // workers share a number, and so none share a directory.
      for (int k = w; k < kills; k += jobs) {
        const fs::path dir = root / std::to_string(k);
        fs::create_directories(dir);
        const std::string file = (dir / "save.db").string();
        Child c = spawn(file);
        const bool nearWrite = k % 2 == 1;
        if (nearWrite) {
          // Up to and including a line that saves, then a few microseconds.
          const size_t upto = saving[std::uniform_int_distribution<size_t>(0, saving.size() - 1)(rng)];
          std::string part;
          for (size_t j = 0; j <= upto; ++j) part += lines[j] + "\n";
          send(c.in, part + "store\n");
          // Wait for the lines before to be done: the store line's output.
          std::string got;
          // Reading up to the newline holds the kill back until the saving line has been carried
          // out; a game that died early ends the loop as well.
          char ch;
          while (read(c.out, &ch, 1) == 1 && ch != '\n') got += ch;
          // The next line gives the game work to be interrupted in. After the last line there is
          // no next, so the index is clamped and that line is sent again.
          send(c.in, lines[std::min(upto + 1, lines.size() - 1)] + "\n");
          std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng)));
        } else {
          send(c.in, all);
          // The range goes a tenth past the reference time: for a 20 s play, 0 to 22 s, so the
          // ending can be hit too.
          std::this_thread::sleep_for(
              std::chrono::microseconds(std::uniform_int_distribution<int>(0, static_cast<int>(seconds * 1.1e6))(rng)));
        }
        kill(c.pid, SIGKILL);
        int status = 0;
        // Once the child is reaped its file locks are gone, so verify can open the file without
        // meeting them.
        waitpid(c.pid, &status, 0);
        close(c.in);
        close(c.out);
        const std::string f = verify(file, passed);
        // Taken after verify, so that the slow replays run in parallel and only counting and
        // printing wait.
        std::lock_guard<std::mutex> lock(m);
        atWrites += nearWrite;
        if (!f.empty()) {
          ++failures;
          std::printf("kill %d (%s): %s\n", k, nearWrite ? "near a write" : "random instant", f.c_str());
        } else {
          fs::remove_all(dir);
        }
      }
    });
  for (auto& t : workers) t.join();
  std::printf(
      "killtest: %d SIGKILLs (%d right around writes, %d at random instants of a %.2f s play), %zu states "
      "passed through, %d failures\n",
      kills, atWrites, kills - atWrites, seconds, passed.size(), failures);
  // After a failure the root stays, with the directories of the failed kills in it.
  if (!failures) fs::remove_all(root);
  return failures ? 1 : 0;
}
