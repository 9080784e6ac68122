/*
 * Drives a game session from a text script, one command a line. The run method numbers the lines
 * and passes them to line, which splits a line into words, checks the arguments and acts on the
 * engine, the store or the recorders. Commands that act print nothing when they succeed, while
 * those that ask print one JSON object. A failure prints a JSON error with its line number and
 * comes back as false, which ends the script. Commands share one session, so each starts from the
 * state the earlier ones left. openScript picks the stream a script is read from.
 */
#include "Script.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Loader.h"

using nlohmann::json;

namespace vk {

namespace {

// The most frames one `wait` or `frames` line runs.
constexpr int64_t kMaxFrames = 2147483647;

// Six decimals hide the noise of widening a float: 0.1f is 0.10000000149 as a double and prints as
// 0.1.
double rounded(double v) { return std::round(v * 1e6) / 1e6; }
json vec3(const eng::Vec3& v) { return json::array({rounded(v.x), rounded(v.y), rounded(v.z)}); }

// Splits on runs of white space and has no quoting, so a name with a space in it cannot be given
// as one argument. No word in the result is empty.
std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// True only when the whole word is one finite number. stod throws on a word with no number or one
// out of range; it accepts "3s" as 3, which the used count refuses, and "inf" or "nan", which
// isfinite refuses. `out` may be overwritten even when the result is false.
bool parseNumber(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

// The dump's key of a component: its type, or type@object when the type has
// several instances.
std::string componentKey(const eng::Component& c, const std::vector<eng::Component*>& all) {
  // Types are compared by address, and the count includes the component itself when it is in
  // `all`, so only a count above 1 means that the object's name is needed to tell them apart.
  int same = 0;
  for (auto* o : all) same += &o->type() == &c.type();
  return same > 1 ? c.type().name + "@" + c.object().name() : c.type().name;
}

// One JSON object on one line, UTF-8 as it is; bytes that are not UTF-8 (a
// script's own typo) print as U+FFFD rather than stopping the driver.
void print(std::ostream& out, const json& j) {
  // endl flushes too, so a program reading through a pipe gets each answer before the next command
  // runs.
  out << j.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
}

json dumpObject(const eng::Object& o) {
  json j = {{"shown", o.shown()},
            {"visible", o.visible()},
            {"pos", vec3(o.position)},
            {"scale", vec3(o.scale)},
            {"rot", vec3(o.rotation)}};
  // An object without an image or a label gets no such keys at all, rather than null ones.
  if (o.image) {
    const auto& t = o.image->tint;
    j["tint"] = json::array({rounded(t.r), rounded(t.g), rounded(t.b), rounded(t.a)});
  }
  if (o.label) {
    j["text"] = o.label->text;
    j["textEnabled"] = o.label->enabled;
  }
  return j;
}

// Reads the fields through the type's own table: the kind decides what the address is cast to, so
// a kind that does not match the member's real type would read wrong memory. Plain values go under
// "state", links to scene objects and sounds under "refs" by name.
json dumpComponent(eng::Component& c, const eng::Scene& scene) {
  json state = json::object(), refs = json::object();
  for (const eng::FieldInfo& f : c.type().fields) {
    void* a = f.address(c);
    switch (f.kind) {
      case eng::FieldKind::Int:
      // Enums are read as int32_t, so an enum field has to be 32 bits wide.
      case eng::FieldKind::Enum:
        state[f.name] = *static_cast<int32_t*>(a);
        break;
      case eng::FieldKind::Float:
        state[f.name] = rounded(*static_cast<float*>(a));
        break;
      case eng::FieldKind::Bool:
        state[f.name] = *static_cast<bool*>(a);
        break;
      case eng::FieldKind::Object: {
        auto* o = *static_cast<eng::Object**>(a);
        refs[f.name] = o ? json(o->name()) : json(nullptr);
        break;
      }
      case eng::FieldKind::Label: {
        auto* l = *static_cast<eng::Label**>(a);
        json name = nullptr;
        // The label's owner is found by searching the scene for the object holding this very
        // label. The name stays null when the field is empty or no object holds it.
        if (l)
          scene.forEach([&](eng::Object& o) {
            if (o.label.get() == l) name = o.name();
          });
        refs[f.name] = name;
        break;
      }
      case eng::FieldKind::Sound: {
        auto* s = *static_cast<eng::SoundSource**>(a);
        // Sounds are numbered from 1 in the dump: index 0 of an object prints as its name and
        // "#1".
        refs[f.name] = s ? json(s->owner() + "#" + std::to_string(s->index() + 1)) : json(nullptr);
        break;
      }
    }
  }
  return {{"type", c.type().name}, {"object", c.object().name()}, {"state", state}, {"refs", refs}};
}

}  // namespace

// Returns false so that a caller can report and stop in one return statement.
bool ScriptRunner::fail(const std::string& message, int number) {
  print(out_, json{{"error", message}, {"line", number}});
  return false;
}

// Taps, presses or releases at the object's centre, but only where a player's finger would reach
// that object. The checks run from missing to hidden, off screen and covered, so the error names
// the first obstacle. A release passes the same checks, so it fails if the object was hidden or
// covered after its press.
bool ScriptRunner::pointer(const std::string& verb, const std::string& name, int number) {
  eng::Engine& e = session_.engine();
  eng::Object* o = e.scene().get(name);
  if (!o) return fail(verb + ": no object named \"" + name + "\"", number);
  if (!o->visible()) return fail(verb + ": \"" + name + "\" is not visible", number);
  const eng::Vec2 at = e.screenCentre(*o);
  if (!e.onScreen(at)) return fail(verb + ": \"" + name + "\" is off screen", number);
  eng::Object* hit = e.hitTest(at);
  if (hit != o) {
    if (!hit) return fail(verb + ": nothing takes a tap at the centre of \"" + name + "\"", number);
    return fail(verb + ": the centre of \"" + name + "\" is covered by \"" + hit->name() + "\"", number);
  }
  if (verb == "press")
    e.press(at);
  else if (verb == "release")
    e.release(at);
  else
    e.tap(at);
  return true;
}

bool ScriptRunner::line(const std::string& text, int n) {
  const auto w = words(text);
  // Blank lines and comments succeed without doing anything. Reading the first character is sound
  // because words never returns an empty word.
  if (w.empty() || w[0][0] == '#') return true;
  const std::string& cmd = w[0];
  eng::Engine& e = session_.engine();
  // Counts the arguments without the command word; the size is at least 1 here, so the subtraction
  // cannot wrap round.
  auto args = [&](size_t lo, size_t hi) { return w.size() - 1 >= lo && w.size() - 1 <= hi; };

  if (cmd == "tap" || cmd == "press" || cmd == "release") {
    if (!args(1, 1)) return fail(cmd + " takes one object name", n);
    return pointer(cmd, w[1], n);
  }
  if (cmd == "tap-at") {
    double x, y;
    if (!args(2, 2) || !parseNumber(w[1], x) || !parseNumber(w[2], y))
      return fail("tap-at takes X Y in design units", n);
    // Unlike tap, this names no object and checks nothing about what lies at the point.
    e.tap({static_cast<float>(x), static_cast<float>(y)});
    return true;
  }
  if (cmd == "call") {
    if (!args(1, 2)) return fail("call takes TARGET.METHOD and an optional argument", n);
    std::string err;
    eng::CallTarget t = eng::resolveCall(e, session_.registry(), w[1], err);
    if (!t.component) return fail("call: " + err, n);
    int arg = 0;
    if (!eng::resolveArg(*t.method, w.size() == 3, w.size() == 3 ? w[2] : "", arg, err)) return fail("call: " + err, n);
    // The same road as a tap's handler: copies and the status line follow.
    eng::Binding b;
    b.component = t.component;
    b.handler = t.method->name;
    // The kind records whether the script gave an argument, not what its value was, so an explicit
    // 0 still differs from none.
    b.argKind = w.size() == 3 ? eng::Binding::Arg::Int : eng::Binding::Arg::None;
    b.arg = arg;
    e.run({b});
    return true;
  }
  // At most kMaxFrames frames a line, however it is asked for.
  if (cmd == "wait") {
    double s;
    if (!args(1, 1) || !parseNumber(w[1], s) || s < 0) return fail("wait takes a number of seconds", n);
    // Checked before any frame runs. At 60 frames a second the limit lies near 35.8 million
    // seconds.
    if (s * session_.options().fps > kMaxFrames)
      return fail("wait: at most " + std::to_string(kMaxFrames) + " frames a line", n);
    session_.wait(s);
    return true;
  }
  // Frames until nothing moves and nothing waits (no tween, no updating
  // component, no delayed call or routine), for at most SECONDS (60).
  if (cmd == "settle") {
    double s = 60;
    if (!args(0, 1) || (w.size() == 2 && (!parseNumber(w[1], s) || s < 0)))
      return fail("settle takes at most a number of seconds", n);
    if (s * session_.options().fps > kMaxFrames)
      return fail("settle: at most " + std::to_string(kMaxFrames) + " frames a line", n);
    // The limit is in engine time, not real time, so the outcome does not depend on how fast the
    // machine is.
    const double until = e.time() + s;
    while ((e.animating() || !e.scheduler().idle()) && !session_.stopped()) {
      // Tested before the frame is run: "settle 0" succeeds when all is still and fails at once
      // when something moves.
      if (e.time() >= until) return fail("settle: still moving after " + (w.size() == 2 ? w[1] : "60") + " s", n);
      session_.frame();
    }
    return true;
  }
  if (cmd == "frames") {
    double k;
    // The word is read as a double, so "1e3" counts as 1000 while "2.5" is refused.
    if (!args(1, 1) || !parseNumber(w[1], k) || k < 0 || k != std::floor(k))
      return fail("frames takes a whole number", n);
    // Has to come before the cast below, since converting a double too large for int64_t is
    // undefined.
    if (k > kMaxFrames) return fail("frames: at most " + std::to_string(kMaxFrames) + " frames a line", n);
    for (int64_t i = 0; i < static_cast<int64_t>(k) && !session_.stopped(); ++i) session_.frame();
    return true;
  }
  if (cmd == "relaunch") {
    if (!args(0, 0)) return fail("relaunch takes no argument", n);
    session_.relaunch();
    return true;
  }
  if (cmd == "dump") {
    json objects = json::object(), comps = json::object();
    const auto all = e.components();
    if (w.size() == 1) {
      e.scene().forEach([&](eng::Object& o) { objects[o.name()] = dumpObject(o); });
      for (auto* c : all) comps[componentKey(*c, all)] = dumpComponent(*c, e.scene());
    } else {
      for (size_t i = 1; i < w.size(); ++i) {
        bool found = false;
        // A word may match an object and components at once: an object's name gives the object and
        // the components on it, a component's key gives that component alone.
        if (eng::Object* o = e.scene().get(w[i])) {
          objects[w[i]] = dumpObject(*o);
          found = true;
        }
        for (auto* c : all) {
          const std::string key = componentKey(*c, all);
          if (key == w[i] || c->object().name() == w[i]) {
            comps[key] = dumpComponent(*c, e.scene());
            found = true;
          }
        }
        // Printing waits until every word is found, so one wrong name yields only the error and no
        // partial dump.
        if (!found) return fail("dump: no object or component named \"" + w[i] + "\"", n);
      }
    }
    print(out_, json{{"time", rounded(e.time())}, {"objects", objects}, {"components", comps}});
    return true;
  }
  if (cmd == "store") {
    if (!args(0, 0)) return fail("store takes no argument", n);
    print(out_, json{{"flushed", session_.store().flushed()}, {"pending", session_.store().pending()}});
    return true;
  }
  if (cmd == "sizes") {
    if (!args(0, 0)) return fail("sizes takes no argument", n);
    const eng::Engine& e = session_.engine();
    json labels = json::array(), touch = json::array();
    for (const auto& l : e.shownLabels())
      labels.push_back({{"name", l.object->name()}, {"text", l.object->label->text}, {"size", l.textSize}});
    for (const auto& r : e.touchRects())
      touch.push_back({{"name", r.object->name()}, {"x", r.x0}, {"y", r.y0}, {"w", r.x1 - r.x0}, {"h", r.y1 - r.y0}});
    print(out_, json{{"labels", labels}, {"touch", touch}});
    return true;
  }
  if (cmd == "save") {
    double v;
    // The range is checked while the value is still a double, so the cast to int32_t below cannot
    // overflow.
    if (!args(2, 2) || !parseNumber(w[2], v) || v != std::floor(v) || v < INT32_MIN || v > INT32_MAX)
      return fail("save takes KEY and an integer VALUE", n);
    session_.store().write(w[1], static_cast<int32_t>(v));
    session_.store().flush();
    return true;
  }
  if (cmd == "sounds") {
    if (!args(0, 0)) return fail("sounds takes no argument", n);
    json list = json::array();
    for (auto& ev : rec_.audio.take())
      list.push_back({{"t", rounded(ev.t)},
                      {"object", ev.object},
                      {"index", ev.index},
                      {"clip", ev.clip},
                      {"event", ev.event},
                      {"pos", rounded(ev.pos)}});
    print(out_, json{{"sounds", list}});
    return true;
  }
  if (cmd == "log") {
    if (!args(0, 0)) return fail("log takes no argument", n);
    print(out_, json{{"log", rec_.log.take()}});
    return true;
  }
  if (cmd == "opened") {
    if (!args(0, 0)) return fail("opened takes no argument", n);
    print(out_, json{{"opened", rec_.web.take()}});
    return true;
  }
  if (cmd == "screenshot") {
    double sw = 0, sh = 0;
    // One argument or three: a width without a height is refused. With the file name alone both
    // sizes stay 0 and are passed on as 0.
    if (!(args(1, 1) || (args(3, 3) && parseNumber(w[2], sw) && parseNumber(w[3], sh) && sw == std::floor(sw) &&
                         sh == std::floor(sh) && sw >= 1 && sh >= 1 && sw <= 8192 && sh <= 8192)))
      return fail("screenshot takes a file name, and optionally a width and a height in pixels (1 to 8192)", n);
    // The drawing is a callback that may be left unset, and calling an empty one would throw.
    if (!screenshot) return fail("screenshot: this build cannot draw", n);
    std::string err;
    if (!screenshot(w[1], static_cast<int>(sw), static_cast<int>(sh), err)) return fail("screenshot: " + err, n);
    return true;
  }
  return fail("unknown command \"" + cmd + "\"", n);
}

// Returns standard input for "-", else the caller's `file` once opened, which must outlive the use
// of the pointer. On failure it prints the reason and returns null.
std::istream* openScript(const std::string& path, std::ifstream& file) {
  if (path == "-") return &std::cin;
  // A folder opens as a stream that reads nothing: refuse it by name.
  std::error_code ec;
  // The error_code form does not throw: for a missing path it gives false, and the open below
  // reports the failure.
  if (std::filesystem::is_directory(path, ec)) {
    std::cerr << "vornick: --script " << path << ": is a folder, not a script\n";
    return nullptr;
  }
  file.open(path);
  if (file) return &file;
  std::cerr << "vornick: --script " << path << ": cannot be read\n";
  return nullptr;
}

// Gives 0 when the script ran to its end and 2 at the first line that fails; later lines are not
// run. Blank and comment lines count too, so the numbers in errors match the script file.
int ScriptRunner::run(std::istream& in) {
  int n = 0;
  for (std::string text; std::getline(in, text);) {
    ++n;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (!line(text, n)) return 2;
  }
  // A read error is not the end of the script.
  if (in.bad()) {
    fail("the script could not be read past this line", n);
    return 2;
  }
  return 0;
}

}  // namespace vk
