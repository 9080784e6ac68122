// The monkey: random taps, presses, releases, waits and relaunches on the real
// scene, with the game's invariants checked after every event. Each seed runs
// in a child process, so a crash is caught like a broken invariant; a failing
// seed is shrunk to a short script that the driver replays.
//
// vornick_monkey [--seeds N] [--first S] [--events N] [--jobs N] [--out DIR]

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Common/SaveKeys.h"
#include "Script.h"
#include "Session.h"

namespace {

using Events = std::vector<std::string>;

// One game on the real scene with recorders in place of sound, log and browser, driven by script
// lines. play builds a new one for each run, so no run inherits objects from the one before. The
// order of the members matters: session is built on the recorders and runner on the session, and
// destruction goes the other way round. The audio clock captures this, so a Game has to stay where
// it was constructed.
struct Game {
  eng::RecordingAudio audio;
  eng::RecordingLog log;
  eng::RecordingWebOpener web;
  std::unique_ptr<vk::Session> session;
  std::ostringstream out;
  std::unique_ptr<vk::ScriptRunner> runner;
  Game() {
    vk::SessionOptions o;
    o.manifest = std::string(VORNICK_ASSET_DIR) + "/Scene/scene.json";
    session = std::make_unique<vk::Session>(o, audio, log, web);
    audio.setClock([this] { return session->engine().time(); });
    runner = std::make_unique<vk::ScriptRunner>(*session, vk::Recorders{audio, log, web}, out);
  }
};

// The broken invariant after the last event, or empty.
std::string check(Game& g) {
  eng::Engine& e = g.session->engine();
  // The item flags are found by reflection, so a new Int field of ItemBox ending in _flg is
  // checked without a change here. Each must lie in 0 to 3, and 2 means selected: flags 1, 2, 0, 2
  // give two selected items, which is an error.
  for (eng::Component* c : e.components()) {
    if (c->type().name != "ItemBox") continue;
    int selected = 0;
    for (const eng::FieldInfo& f : c->type().fields) {
      if (f.kind != eng::FieldKind::Int || f.name == "Obj_clear_flg" || !f.name.ends_with("_flg")) continue;
      const int v = *static_cast<int32_t*>(f.address(*c));
      if (v < 0 || v > 3) return "item flag " + f.name + " = " + std::to_string(v);
      selected += v == 2;
    }
    if (selected > 1) return std::to_string(selected) + " items selected at once";
  }
  // Pending writes are checked along with flushed ones, so a bad value is reported at the event
  // that wrote it and not at a later flush.
  for (const eng::KeyValues* kv : {&g.session->store().flushed(), &g.session->store().pending()})
    for (auto& [k, v] : *kv) {
      bool known = false;
      for (const char* key : game::keys::kAll) known |= k == key;
      if (!known) return "stored key \"" + k + "\" the game never writes";
      // A stored 0 counts as broken, as does a value that meaning turns into another one.
      if (v == 0 || game::keys::meaning(k, v) != v) return "stored " + k + " = " + std::to_string(v);
    }
  for (auto& ev : g.audio.take()) {
    eng::Object* o = e.scene().get(ev.object);
    // Sources are counted from 1: for an object with two, 1 and 2 pass while 0 and 3 fail.
    if (!o || ev.index < 1 || ev.index > static_cast<int>(o->sounds.size()))
      return "sound " + ev.object + "#" + std::to_string(ev.index) + " past its object's sources";
  }
  g.log.take();
  g.web.take();
  return {};
}

// One random event, as a script line.
std::string next(Game& g, std::mt19937& rng) {
  eng::Engine& e = g.session->engine();
  std::vector<eng::Object*> buttons;
  e.scene().forEach([&](eng::Object& o) {
    if (o.button && o.visible() && e.onScreen(e.screenCentre(o))) buttons.push_back(&o);
  });
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  // Out of 100 draws, about 50 tap a button, 8 tap any point, 8 press or release, 1 relaunches and
  // 33 let frames pass. With no button to tap, the first 50 become taps at any point too.
  const int r = pick(100);
  if (r < 50 && !buttons.empty()) {
    const eng::Vec2 c = e.screenCentre(*buttons[pick(static_cast<int>(buttons.size()))]);
    return "tap-at " + std::to_string(c.x) + " " + std::to_string(c.y);
  }
  if (r < 58) return "tap-at " + std::to_string(pick(900)) + " " + std::to_string(pick(1600));
  if (r < 66 && !buttons.empty()) {
    eng::Object* o = buttons[pick(static_cast<int>(buttons.size()))];
    // Press and release name the object, so they are used only where a finger at its centre would
    // hit it. A covered button falls through to the relaunch below.
    if (e.hitTest(e.screenCentre(*o)) == o) return (pick(2) ? "press " : "release ") + o->name();
  }
  if (r < 67) return "relaunch";
  static const int frames[] = {1, 1, 2, 3, 5, 10, 20, 40, 90};
  return "frames " + std::to_string(frames[pick(9)]);
}

// Runs `events` (or, with a seed, makes them up as it goes, appending them);
// returns the failure after the event that broke something.
std::string play(Events& events, unsigned seed, int count) {
  Game g;
  std::mt19937 rng(seed);
  // An empty list means making events up, so a replay has to bring at least one.
  const bool generate = events.empty();
  const size_t n = generate ? static_cast<size_t>(count) : events.size();
  for (size_t i = 0; i < n; ++i) {
    // Events are made one at a time because next looks at the buttons the scene shows at that
    // moment.
    if (generate) events.push_back(next(g, rng));
    if (!g.runner->line(events[i], static_cast<int>(i + 1))) return "the driver refused \"" + events[i] + "\"";
    if (std::string f = check(g); !f.empty()) {
      // What follows the breaking event is cut off, so the script ends with the line that broke
      // the invariant.
      events.resize(i + 1);
      return f;
    }
  }
  return {};
}

// In a child: 0 when all held, else the failure goes to `report`.
bool failsInChild(Events events, unsigned seed, int count, std::string* report, Events* made) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string f = play(events, seed, count);
    // The message is the failure on the first line, then one event per line; the parent splits it
    // the same way.
    std::string msg = f + "\n";
    for (auto& l : events) msg += l + "\n";
    if (!f.empty() && write(fds[1], msg.data(), msg.size()) < 0) _exit(3);
    _exit(f.empty() ? 0 : 1);
  }
  // Without this the read loop would never end, as the parent itself would still hold a writing
  // end.
  close(fds[1]);
  std::string text;
  char buf[4096];
  // The pipe is drained before the wait: thousands of events can exceed its capacity, and a child
  // blocked in write would never exit.
  for (ssize_t k; (k = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(k));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return false;
  std::istringstream in(text);
  std::string first;
  std::getline(in, first);
  // A crashed child had no chance to send its failure, so the text is made from the signal number.
  if (report) *report = WIFSIGNALED(status) ? "crashed (signal " + std::to_string(WTERMSIG(status)) + ")" : first;
  if (made) {
    made->clear();
    for (std::string l; std::getline(in, l);) made->push_back(l);
  }
  return true;
}

// Drops chunks of events while the failure stays.
Events shrink(Events events) {
  // Take 8 events of which only number 5, counting from 0, is needed. Chunk 4 drops 0 to 3; chunk
  // 2 keeps 4 and 5 but drops 6 and 7; chunk 1 drops 4, leaving 5 alone.
  for (size_t chunk = events.size() / 2; chunk >= 1; chunk /= 2) {
    for (size_t at = 0; at + chunk <= events.size();) {
      Events fewer = events;
      fewer.erase(fewer.begin() + static_cast<long>(at), fewer.begin() + static_cast<long>(at + chunk));
      // Each trial replays from a fresh game in its own child, so a crash cannot end the
      // shrinking. On success `at` stays put, because the following events have moved into the
      // gap.
      if (!fewer.empty() && failsInChild(fewer, 0, 0, nullptr, nullptr))
        events = fewer;
      else
        at += chunk;
    }
  }
  return events;
}

}  // namespace

int main(int argc, char** argv) {
  int seeds = 100, events = 10000, jobs = 1;
  unsigned first = 1;
  std::string out = ".";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--seeds")
      seeds = std::stoi(v);
    else if (a == "--first")
      first = static_cast<unsigned>(std::stoul(v));
    else if (a == "--events")
      events = std::stoi(v);
    else if (a == "--jobs")
      jobs = std::max(1, std::stoi(v));
    else if (a == "--out")
      out = v;
  }
  // Seeds run `jobs` at a time, each in its own process.
  int failed = 0;
  // With 10 seeds and 4 jobs the batches are 4, 4 and 2; each waits for its slowest seed before
  // the next begins.
  for (int base = 0; base < seeds; base += jobs) {
    std::vector<std::pair<unsigned, pid_t>> running;
    for (int j = base; j < std::min(seeds, base + jobs); ++j) {
      const unsigned seed = first + static_cast<unsigned>(j);
      const pid_t pid = fork();
      if (pid == 0) {
        std::string report;
        Events made;
        // The seed's process forks again for each play, so it outlives a crash and can go on to
        // shrink.
        if (!failsInChild({}, seed, events, &report, &made)) _exit(0);
        const Events small = shrink(made);
        const std::string file = out + "/monkey-seed-" + std::to_string(seed) + ".txt";
        std::ofstream f(file);
        f << "# monkey seed " << seed << ": " << report << "\n";
        for (auto& l : small) f << l << "\n";
        std::printf("seed %u: %s; shrunk from %zu to %zu events: %s\n", seed, report.c_str(), made.size(), small.size(),
                    file.c_str());
        _exit(1);
      }
      running.push_back({seed, pid});
    }
    for (auto& [seed, pid] : running) {
      int status = 0;
      waitpid(pid, &status, 0);
      // Anything but a clean exit with 0 counts, including a seed process that a signal ended.
      failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
  }
  std::printf("monkey: %d seeds x %d events = %lld events, %d failing seeds\n", seeds, events,
              static_cast<long long>(seeds) * events, failed);
  return failed ? 1 : 0;
}
