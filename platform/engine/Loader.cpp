/*
 * Reads a manifest, the clip files and the scene files it lists, and fills an engine's scene with
 * objects, sound sources, components, buttons and links. The first pass parses each scene file and
 * creates the objects in file order, putting off whatever may refer to something defined later;
 * further passes over the stored entries then make sounds, components, field values, bindings and
 * follow links. Those passes hold pointers into the parsed documents, places and file names, which
 * the loader keeps until it ends. A mistake is usually recorded with its file and place and the
 * work goes on, so one failed load can report many of them in a single SceneError. Two free
 * functions at the end turn the text of a call and its argument into a component, a handler and an
 * integer, and the button pass uses both.
 */
#include "engine/Loader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "audio/Audio.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace eng {

namespace {

std::string lineColumn(const std::string& text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Limits that keep a hostile file from exhausting the stack: JSON nesting
// (the real scene uses 10 levels) and the depth of the object tree.
constexpr int kMaxJsonDepth = 100;
constexpr int kMaxObjectDepth = 32;

// A value for a message: short, and never a deep structure printed in full.
std::string shown(const json& v) {
  // Lists and objects are answered before dump is reached, so the cost stays small whatever they
  // hold.
  if (v.is_array()) return "a list";
  if (v.is_object()) return "an object";
  // With the default handler dump throws on invalid UTF-8; replacing the bad bytes lets an error
  // message be built from any string.
  std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
  // A result of 81 bytes or more becomes 77 bytes and three dots, 80 in all.
  return s.size() > 80 ? s.substr(0, 77) + "..." : s;
}
// Goes through JSON so that the text gets its quotes and escapes, as a string value from a file
// does.
std::string shown(const std::string& s) { return shown(json(s)); }

// A path written in a scene file stays inside the assets folder: relative,
// with no ".." step.
bool insideAssets(const std::string& p) {
  // The test looks at the spelling alone and does not ask the file system. The root name is
  // checked apart from is_absolute because a Windows path such as "C:x" has a drive and is still
  // relative.
  const fs::path rel(p);
  if (p.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return false;
  // Whole steps are compared: "a/../b" is refused although it would end up inside, while "..a" is
  // an ordinary name.
  for (const fs::path& part : rel)
    if (part == "..") return false;
  return true;
}

// A number that fits a float (a larger one would not convert).
bool isFloat(const json& v) { return v.is_number() && std::abs(v.get<double>()) <= std::numeric_limits<float>::max(); }

bool isRegularFile(const fs::path& p) {
  // The overload with an error code answers false on a failure, such as a missing path, where the
  // other one could throw.
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The byte where brackets first nest deeper than kMaxJsonDepth, or npos.
size_t tooDeep(const std::string& text) {
  // Lists and objects share one count. Brackets inside strings are text and must not count, so the
  // scan tracks where strings begin and end.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character; otherwise the quote in \" would end the string early and the
      // brackets after it would be counted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // The bracket that opens level 101 is the one reported; 100 open levels are still accepted.
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

// A handler of the library's parser events (`Handler`), stopping where
// brackets nest deeper than kMaxJsonDepth.
template <class Handler>
class DepthLimited : public Handler {
 public:
  using Handler::Handler;
  // Returning false makes the parser stop there without an exception. The count goes up before the
  // test and the base handler is not called past the limit, so no value is built for the level
  // that is too deep.
  bool start_object(size_t n) { return ++depth_ <= kMaxJsonDepth && Handler::start_object(n); }
  bool start_array(size_t n) { return ++depth_ <= kMaxJsonDepth && Handler::start_array(n); }
  bool end_object() {
    --depth_;
    return Handler::end_object();
  }
  bool end_array() {
    --depth_;
    return Handler::end_array();
  }

 private:
  int depth_ = 0;
};

// Reads a whole file; on failure returns false with a message.
bool readText(const fs::path& path, std::string& text, std::string& error) {
  // Only a regular file: a folder or a pipe would read as nothing or block.
  std::ifstream in;
  // The stream stays closed for anything else, so the test below covers both a wrong kind of file
  // and one that would not open.
  if (isRegularFile(path)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    error = path.string() + ": cannot be read (not a readable file)";
    return false;
  }
  // Read whole, in one call: a stream copy was a good part of a slow phone's
  // start.
  in.seekg(0, std::ios::end);
  // tellg gives -1 on failure, and the text then keeps its size. An empty file also gets through
  // here, and it is the parser that rejects it.
  if (const std::streamoff size = in.tellg(); size > 0) text.resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file that yields fewer bytes than its measured size sets the fail bit, so a short read is an
  // error and does not pass as text padded with zero bytes.
  if (!in) {
    error = path.string() + ": cannot be read";
    return false;
  }
  return true;
}

// Parses `text`, read from `path`, into `handler`; on failure returns false
// with a message that names the line and column.
template <class Handler>
bool parseJson(const fs::path& path, const std::string& text, DepthLimited<Handler>& handler, std::string& error) {
  // The depth is checked while parsing; only a file that fails is searched
  // for the place where it nests too deep, which comes before any other fault.
  const auto tooDeepError = [&] {
    // Returns false and leaves the message alone when no bracket passes the limit, so the caller
    // can go on to describe another fault.
    const size_t at = tooDeep(text);
    if (at == std::string::npos) return false;
    error = path.string() + ": " + lineColumn(text, at) + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
            " levels";
    return true;
  };
  try {
    // The document-building handler throws on a syntax error, so a plain false means that the
    // depth limit stopped the parse.
    if (!json::sax_parse(text, &handler)) {
      tooDeepError();
      return false;
    }
  } catch (const json::parse_error& e) {
    if (tooDeepError()) return false;
    std::string what = e.what();
    // Drops the library's own prefix with its position, since the message gives file, line and
    // column in this loader's form.
    if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
    // The library counts bytes from 1 and uses 0 for an unknown place, while lineColumn counts
    // from 0. Byte 5 of a one-line file becomes offset 4 and is shown as column 5.
    error = path.string() + ": " + lineColumn(text, e.byte ? e.byte - 1 : 0) + ": " + what;
    return false;
  } catch (const json::exception& e) {
    if (tooDeepError()) return false;
    // A number too large for a double: the message quotes it, so find it.
    std::string what = e.what();
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    size_t at = 0;
    if (auto q = what.find('\''); q != std::string::npos)
      if (auto r = what.find('\'', q + 1); r != std::string::npos) at = text.find(what.substr(q + 1, r - q - 1));
    error = path.string() + ": " + lineColumn(text, at == std::string::npos ? 0 : at) + ": " + what;
    return false;
  }
  return true;
}

// Reads and parses a JSON file; on failure returns false with a message.
bool readJson(const fs::path& path, json& out, std::string& error) {
  std::string text;
  // The parser writes straight into `out`, so after a failure it may hold part of a document and
  // must not be used.
  DepthLimited<nlohmann::detail::json_sax_dom_parser<json>> parser(out);
  return readText(path, text, error) && parseJson(path, text, parser, error);
}

// An entry's values by key, each key looked up once.
struct Keys {
  // Null means the key is absent; a key given as null has a pointer to a JSON null. The pointers
  // lead into the parsed document and hold as long as it does.
  const json *name = nullptr, *parent = nullptr, *shown = nullptr, *pos = nullptr, *scale = nullptr, *rot = nullptr,
             *size = nullptr, *image = nullptr, *label = nullptr, *button = nullptr, *sounds = nullptr,
             *components = nullptr, *children = nullptr, *blocksTaps = nullptr, *showsWith = nullptr,
             *hidesWith = nullptr, *copyOf = nullptr, *note = nullptr, *touchSize = nullptr, *place = nullptr,
             *extend = nullptr;
  // A key an object (or an extension) may not have.
  bool strayForObject = false, strayForExtension = false;
};

// Ties a key's spelling to the member of Keys that receives it and to the kinds of entry that may
// carry it. A new key needs a member there and a row in the table below.
struct KeyInfo {
  std::string_view name;
  const json* Keys::*slot;
  bool object, extension;  // allowed in an object entry, in an "extend" entry
};
// The most frequent first: each key is found by a walk down this list.
constexpr KeyInfo kKeys[] = {
    {"name", &Keys::name, true, false},
    {"size", &Keys::size, true, false},
    {"pos", &Keys::pos, true, false},
    {"image", &Keys::image, true, false},
    {"children", &Keys::children, true, true},
    {"shown", &Keys::shown, true, false},
    {"label", &Keys::label, true, false},
    {"button", &Keys::button, true, true},
    {"parent", &Keys::parent, true, false},
    {"note", &Keys::note, true, true},
    {"blocksTaps", &Keys::blocksTaps, true, false},
    {"place", &Keys::place, true, false},
    {"copyOf", &Keys::copyOf, true, false},
    {"extend", &Keys::extend, false, true},
    {"showsWith", &Keys::showsWith, true, false},
    {"components", &Keys::components, true, true},
    {"sounds", &Keys::sounds, true, true},
    {"touchSize", &Keys::touchSize, true, false},
    {"rot", &Keys::rot, true, false},
    {"hidesWith", &Keys::hidesWith, true, false},
    {"scale", &Keys::scale, true, false},
};

// Null means that no kind of entry knows the key.
const KeyInfo* keyInfo(std::string_view k) {
  for (const KeyInfo& info : kKeys)
    if (info.name == k) return &info;
  return nullptr;
}

// The entry must be a JSON object; both callers have made sure of that. Stray keys are only
// flagged here, and the caller walks the entry again to name them, so a correct entry costs one
// walk.
Keys keysOf(const json& entry) {
  Keys keys;
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    const KeyInfo* info = keyInfo(it.key());
    if (!info) {
      keys.strayForObject = keys.strayForExtension = true;
      continue;
    }
    // Stores the address of the value inside the entry, not a copy. A "pos" in an extension fills
    // its slot too, but raises strayForExtension, which makes the caller report it.
    keys.*(info->slot) = &*it;
    keys.strayForObject |= !info->object;
    keys.strayForExtension |= !info->extension;
  }
  return keys;
}

// Where an entry sits in its file. Spelled out only for a message: most
// entries never need one.
struct Place {
  // Must point to a place that stays put, such as one held in Loader::places_, because messages of
  // later passes follow this chain up to the top level.
  const Place* parent = nullptr;  // the entry whose "children" hold this one; null at the top level
  size_t index = 0;
  const json* name = nullptr;  // its "name" (once checked), or its "extend"
  bool extension = false;

  // "objects[2]", "objects[2] \"box\".children[0]"
  std::string entry() const {
    // Asks the parent for its name, which asks its own parent in turn, so the text grows from the
    // top level down. It does not use this place's own name and works before that is checked.
    return parent ? parent->named() + ".children[" + std::to_string(index) + "]"
                  : "objects[" + std::to_string(index) + "]";
  }
  // With its name: "objects[2] \"box\"", "objects[5] (extend \"box\")"
  std::string named() const {
    // An extension's name may be any JSON value, since a wrong one is reported through this very
    // text; hence shown. The line below needs a real string.
    if (extension) return entry() + " (extend " + shown(*name) + ")";
    return entry() + " \"" + name->get_ref<const std::string&>() + "\"";
  }
};

// Reads 2 (or up to `n`) numbers into `out`; false with `problem` on a mistake.
bool readVec(const json& j, size_t n, float* out, const char* key, std::string& problem) {
  // Writes directly to consecutive floats starting at `out`. With n = 3 a list of two leaves the
  // third as it was: "pos": [3, 4] sets x and y and keeps the default z. After a mistake the
  // numbers before the bad one are already written.
  if (!j.is_array() || j.size() < 2 || j.size() > n) {
    problem = std::string("\"") + key + "\" must be an array of " + (n == 2 ? "2" : "2 or 3") + " numbers";
    return false;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    if (!isFloat(j[i])) {
      problem = std::string("\"") + key + "\" must hold numbers";
      return false;
    }
    out[i] = j[i].get<float>();
  }
  return true;
}

bool readColor(const json& j, Color& out, const char* key, std::string& problem) {
  // Alpha stays 1 when three values are given. The values are gathered here first, so `out` is
  // untouched unless the whole colour could be read.
  float c[4] = {1, 1, 1, 1};
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
    problem = std::string("\"") + key + "\" must be [r, g, b] or [r, g, b, a] with values from 0 to 1";
    return false;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    if (!isFloat(j[i])) {
      problem = std::string("\"") + key + "\" must hold numbers";
      return false;
    }
    c[i] = j[i].get<float>();
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// An object or extension entry, for the passes after the tree is built.
struct Pending {
  // Copied, but what the members point to is not: the document, the file name and the place are
  // owned by the Loader and must outlive this entry.
  Keys keys;
  const std::string* file;
  const Place* place;
  Object* object;
};

// Serves one load: the lists below fill up during the passes and are not reset.
class Loader {
 public:
  Loader(Engine& e, const ComponentRegistry& r) : engine_(e), registry_(r) {}

  void load(const LoadOptions& opt);

 private:
  // Records the mistake and returns, so the caller must itself skip whatever depends on the bad
  // value.
  void error(const std::string& file, const std::string& where, const std::string& msg) {
    errors_.push_back(file + ": " + where + ": " + msg);
  }
  void createTree(const json& j, Object* parent, const std::string& file, const Place& at);
  void readProperties(const json& j, const Keys& k, Object& o, const std::string& file, const Place& at);
  void addExtras(const Keys& k, Object& o, const std::string& file, const Place& at);
  void sounds(const Pending& p);
  void components(const Pending& p);
  void fields(const Pending& p, const json& entry, Component& c, const std::string& where);
  void button(const Pending& p);
  void follows(const Pending& p);
  // `where` is a callable that returns the place as text, so the text is put together only when
  // there is something to report.
  void bindings(const json& list, std::vector<Binding>& out, const Pending& p, const auto& where);

  Engine& engine_;
  const ComponentRegistry& registry_;
  // Clip files and pictures are found relative to this folder, so load sets it before it checks
  // the first of them.
  fs::path assetRoot_;
  // What a picture's path is: each path is checked once, since most
  // pictures are drawn by several objects.
  enum class Picture { Outside, Missing, Found };
  Picture picture(const std::string& svg);
  bool regularFile(const fs::path& path);
  std::unordered_map<std::string, Picture> pictures_;
  // The regular files of each folder that holds pictures, listed once: in a
  // browser's file system a look-up of a path costs far more than reading a
  // folder.
  struct Folder {
    // False when the folder could not be read to its end; its set of names then proves nothing and
    // the path itself is asked about.
    bool listed = false;
    std::unordered_set<std::string> files;
  };
  std::unordered_map<std::string, Folder> folders_;
  // The names from all clip files, complete before the first sound source is checked against them.
  std::set<std::string> clips_;
  // Where each object was defined: its file and place. The names are the
  // scene files' own strings, kept until the load ends.
  std::unordered_map<std::string_view, std::pair<const std::string*, const Place*>> definedAt_;
  // In the order the entries were met, a parent's before its children's. Nothing may be added once
  // components are being made, because made_ points at these elements and a growing vector would
  // move them.
  std::vector<Pending> pending_;
  // Components created from a Pending, with the entry they were made from.
  std::vector<std::tuple<Component*, const json*, const Pending*, std::string>> made_;
  // Owns the parsed scene files that Keys, made_ and the names in definedAt_ point into. Each sits
  // behind its own pointer, so growing this vector does not move a document.
  std::vector<std::unique_ptr<json>> documents_;
  // The scene files' names and the entries' places, for messages.
  std::deque<std::string> files_;
  // A deque, as files_ is, because adding at the end of one leaves the addresses of its elements
  // valid, and other places and entries point at them.
  std::deque<Place> places_;
  // One entry here is enough to make the load fail, after the remaining passes have added theirs.
  std::vector<std::string> errors_;
};

// Sets what an object has by itself. Keys that refer to other objects, clips or components are
// left to the later passes, when their targets exist.
void Loader::readProperties(const json& j, const Keys& k, Object& o, const std::string& file, const Place& at) {
  if (k.strayForObject)
    for (auto& [key, v] : j.items())
      if (const KeyInfo* info = keyInfo(key); !info || !info->object)
        error(file, at.named(), "unknown key \"" + key + "\"");
  std::string problem;
  if (k.shown) {
    if (k.shown->is_boolean())
      o.setShown(k.shown->get<bool>());
    else
      error(file, at.named(), "\"shown\" must be true or false");
  }
  if (k.blocksTaps) {
    if (k.blocksTaps->is_boolean())
      o.blocksTaps = k.blocksTaps->get<bool>();
    else
      error(file, at.named(), "\"blocksTaps\" must be true or false");
  }
  if (k.place) {
    if (k.place->is_string() && !k.place->get_ref<const std::string&>().empty())
      o.place = k.place->get<std::string>();
    else
      error(file, at.named(), "\"place\" must be a short name (a non-empty string)");
  }
  if (k.pos && !readVec(*k.pos, 3, &o.position.x, "pos", problem)) error(file, at.named(), problem);
  if (k.scale && !readVec(*k.scale, 3, &o.scale.x, "scale", problem)) error(file, at.named(), problem);
  // A single number turns about z, the same as the third number of a list: 90 and [0, 0, 90] give
  // the same rotation on a new object.
  if (k.rot) {
    if (isFloat(*k.rot))
      o.rotation.z = k.rot->get<float>();
    else if (!readVec(*k.rot, 3, &o.rotation.x, "rot", problem))
      error(file, at.named(), problem);
  }
  if (k.size && !readVec(*k.size, 2, &o.size.x, "size", problem)) error(file, at.named(), problem);
  // Has to come after "size", which it is compared with. For a size of [40, 30] a touchSize of
  // [60, 20] is refused, since 20 is less than 30, and the default is put back.
  if (k.touchSize) {
    if (!readVec(*k.touchSize, 2, &o.touchSize.x, "touchSize", problem)) {
      error(file, at.named(), problem);
    } else if (o.touchSize.x < o.size.x || o.touchSize.y < o.size.y) {
      error(file, at.named(), "\"touchSize\" must be at least the object's \"size\" in both directions");
      o.touchSize = {};
    }
  }

  if (k.image) {
    const json& im = *k.image;
    const auto w = [&] { return at.named() + ".image"; };
    if (!im.is_object()) {
      error(file, w(), "must be an object");
    } else {
      // Made before its keys are read, so an empty {} still gives the object an image, with
      // default values.
      o.image = std::make_unique<Image>();
      for (auto& [key, v] : im.items()) {
        if (key == "tint") {
          if (!readColor(v, o.image->tint, "tint", problem)) error(file, w(), problem);
        } else if (key == "shape") {
          // get_ptr gives null for a value that is not a string. The name is then empty, matches
          // no shape and ends in the same message as a wrong word.
          const std::string* s = v.get_ptr<const std::string*>();
          const std::string_view name = s ? std::string_view(*s) : std::string_view();
          if (name == "rect")
            o.image->shape = Shape::Rect;
          else if (name == "roundrect")
            o.image->shape = Shape::RoundRect;
          else if (name == "ellipse")
            o.image->shape = Shape::Ellipse;
          else if (name == "none")
            o.image->shape = Shape::None;
          else
            error(file, w(), "\"shape\" must be \"rect\", \"roundrect\", \"ellipse\" or \"none\"");
        } else if (key == "radius") {
          if (isFloat(v))
            o.image->cornerRadius = v.get<float>();
          else
            error(file, w(), "\"radius\" must be a number");
        } else if (key == "bleed") {
          // All four numbers are checked before the first is stored, so a bad list leaves the
          // default margins whole.
          const bool ok = v.is_array() && v.size() == 4 && std::all_of(v.begin(), v.end(), [](const json& n) {
                            return isFloat(n) && n.get<float>() >= 0;
                          });
          if (ok)
            for (size_t i = 0; i < 4; ++i) o.image->bleed[i] = v[i].get<float>();
          else
            error(file, w(), "\"bleed\" must be [left, top, right, bottom]: four numbers of 0 or more");
        } else if (key == "svg") {
          if (!v.is_string()) {
            error(file, w(), "\"svg\" must be a path");
          } else {
            o.image->svg = v.get<std::string>();
            // The verdict is kept for each path, but the message is written for each object that
            // uses it, so every wrong entry gets its own line.
            const Picture found = picture(o.image->svg);
            if (found == Picture::Outside)
              error(file, w(),
                    "\"svg\" must be a path inside the assets folder (relative, without \"..\"), not " + shown(v));
            else if (found == Picture::Missing)
              error(file, w(), "vector image " + shown(v) + " not found in " + assetRoot_.string());
          }
        } else {
          error(file, w(), "unknown key \"" + key + "\"");
        }
      }
    }
  }
  if (k.label) {
    const json& lb = *k.label;
    const auto w = [&] { return at.named() + ".label"; };
    if (!lb.is_object()) {
      error(file, w(), "must be an object");
    } else {
      o.label = std::make_unique<Label>();
      for (auto& [key, v] : lb.items()) {
        if (key == "text") {
          if (v.is_string())
            o.label->text = v.get<std::string>();
          else
            error(file, w(), "\"text\" must be a string");
        } else if (key == "enabled") {
          if (v.is_boolean())
            o.label->enabled = v.get<bool>();
          else
            error(file, w(), "\"enabled\" must be true or false");
        } else if (key == "fontSize") {
          // Zero is refused along with negative numbers.
          if (isFloat(v) && v.get<float>() > 0)
            o.label->fontSize = v.get<float>();
          else
            error(file, w(), "\"fontSize\" must be a positive number");
        } else if (key == "lineSpacing") {
          if (isFloat(v) && v.get<float>() > 0)
            o.label->lineSpacing = v.get<float>();
          else
            error(file, w(), "\"lineSpacing\" must be a positive number");
        } else if (key == "color") {
          if (!readColor(v, o.label->color, "color", problem)) error(file, w(), problem);
        } else if (key == "align") {
          const std::string* s = v.get_ptr<const std::string*>();
          const std::string_view name = s ? std::string_view(*s) : std::string_view();
          if (name == "left")
            o.label->align = Align::Left;
          else if (name == "center")
            o.label->align = Align::Center;
          else if (name == "right")
            o.label->align = Align::Right;
          else
            error(file, w(), "\"align\" must be \"left\", \"center\" or \"right\"");
        } else {
          error(file, w(), "unknown key \"" + key + "\"");
        }
      }
    }
  }
}

// A new path starts as Outside and keeps that value when insideAssets refuses it, so the file
// system is asked about inside paths alone. A path met again returns the stored answer.
Loader::Picture Loader::picture(const std::string& svg) {
  auto [it, added] = pictures_.try_emplace(svg, Picture::Outside);
  if (added && insideAssets(svg)) it->second = regularFile(assetRoot_ / svg) ? Picture::Found : Picture::Missing;
  return it->second;
}

// Whether `path` is a regular file (or a link to one), as a look-up of the
// path itself would say.
bool Loader::regularFile(const fs::path& path) {
  // The system cuts a path at a NUL byte; the listing would not.
  if (path.native().find('\0') != std::string::npos) return isRegularFile(path);
  // The first question about a folder adds its entry and lists it; later ones for the same folder
  // find the entry and use the names.
  auto [it, added] = folders_.try_emplace(path.parent_path().string());
  Folder& folder = it->second;
  if (added) {
    std::error_code ec;
    // An error ends the loop through `ec`, whether it comes from opening the folder or from
    // stepping to its next entry.
    for (fs::directory_iterator d(it->first, ec), end; !ec && d != end; d.increment(ec)) {
      std::error_code linkError;  // a broken link is not a file, and the listing goes on
      if (d->is_regular_file(linkError)) folder.files.insert(d->path().filename().string());
    }
    folder.listed = !ec;
  }
  // A folder that cannot be listed (or is not one) is asked about the file.
  return folder.listed ? folder.files.count(path.filename().string()) > 0 : isRegularFile(path);
}

// Creates one object and, through addExtras, its children. Every check that can reject the entry
// stands before create, and a rejected entry is left out together with its children.
void Loader::createTree(const json& j, Object* parent, const std::string& file, const Place& at) {
  if (!j.is_object()) {
    error(file, at.entry(), "an object entry must be a JSON object");
    return;
  }
  const Keys k = keysOf(j);
  if (!k.name || !k.name->is_string() || k.name->get_ref<const std::string&>().empty()) {
    error(file, at.entry(), "an object needs a \"name\"");
    return;
  }
  const std::string& name = k.name->get_ref<const std::string&>();
  // The name is added after it has been checked, because Place::named reads it as a string. Until
  // then messages use entry().
  Place here = at;
  here.name = k.name;
  // Names are the means by which entries refer to objects, across all files, so a second one of
  // the same name is refused and the first stays.
  if (auto it = definedAt_.find(name); it != definedAt_.end()) {
    error(file, here.named(),
          "duplicate object name (first defined at " + *it->second.first + ": " + it->second.second->entry() + ")");
    return;
  }
  if (k.parent) {
    // In a child entry the key is reported and the real parent kept. At the top level the
    // condition below assigns `parent` from the scene as it stands, so it can find only objects
    // created earlier.
    if (parent) {
      error(file, here.named(), "\"parent\" is only for top-level entries; this one is a child already");
    } else if (!k.parent->is_string() || !(parent = engine_.scene().get(k.parent->get_ref<const std::string&>()))) {
      error(file, here.named(),
            "parent " + shown(*k.parent) +
                " is not an object defined before this one (files load in the order scene.json lists them)");
      return;
    }
  }
  // An object without a parent has depth 1. One with 31 ancestors has depth 32 and is accepted;
  // with 32 ancestors it is refused. Parents named by "parent" and extended objects count too,
  // which the limit on JSON nesting would not notice.
  int depth = 1;
  for (const Object* a = parent; a; a = a->parent()) ++depth;
  if (depth > kMaxObjectDepth) {
    error(file, here.named(), "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    return;
  }
  // The copy that lasts. The entry's children, its pending record and the duplicate check all
  // point at it, so it must be stored before any of them is made.
  const Place& stored = places_.emplace_back(here);
  definedAt_.emplace(name, std::pair{&file, &stored});
  Object& o = engine_.scene().create(name, parent);
  readProperties(j, k, o, file, stored);
  // Added before the children are created, so the later passes treat a parent's entry before those
  // of its children.
  pending_.push_back({k, &file, &stored, &o});
  addExtras(k, o, file, stored);
}

// Shared by objects and extensions. Despite its general name it handles the children; sounds,
// components and buttons wait for their own passes.
void Loader::addExtras(const Keys& k, Object& o, const std::string& file, const Place& at) {
  if (!k.children) return;
  if (!k.children->is_array()) {
    error(file, at.named(), "\"children\" must be a list");
    return;
  }
  // `at` must be a stored place, since the children keep its address. The child's own Place is
  // temporary, and createTree copies it if the entry is accepted.
  for (size_t i = 0; i < k.children->size(); ++i) createTree((*k.children)[i], &o, file, Place{&at, i});
}

void Loader::sounds(const Pending& p) {
  if (!p.keys.sounds) return;
  const json& list = *p.keys.sounds;
  if (!list.is_array()) {
    error(*p.file, p.place->named(), "\"sounds\" must be a list of clip names");
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const json& c = list[i];
    const auto w = [&] { return p.place->named() + ".sounds[" + std::to_string(i) + "]"; };
    if (!c.is_string()) {
      error(*p.file, w(), "a sound source is given by its clip's name");
      // No source is made for such an item, so those after it get lower numbers than their place
      // in the list; the load fails in any case.
      continue;
    }
    const std::string& clip = c.get_ref<const std::string&>();
    // The source is still created after this message, so the numbers of the following ones stay
    // right and do not cause further messages.
    if (!clips_.count(clip)) error(*p.file, w(), "unknown clip \"" + clip + "\"");
    // An extension continues the numbering. If the object has two sources, the first one added
    // gets index 2, and a field names it "OBJECT#3", since fields count from 1.
    const int index = static_cast<int>(p.object->sounds.size());
    p.object->sounds.push_back(std::make_unique<SoundSource>(p.object->name(), index, clip, &engine_.audio()));
  }
}

// Makes the components without filling them in. Fields and lookups may refer to components of
// entries further on, so they wait until all exist.
void Loader::components(const Pending& p) {
  if (!p.keys.components) return;
  const json& list = *p.keys.components;
  if (!list.is_array()) {
    error(*p.file, p.place->named(), "\"components\" must be a list");
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const json& c = list[i];
    const std::string w = p.place->named() + ".components[" + std::to_string(i) + "]";
    // The order of the tests matters: on a const JSON object, [] requires the key to be there.
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      error(*p.file, w, "a component needs a \"type\"");
      continue;
    }
    const std::string type = c["type"].get<std::string>();
    const TypeInfo* t = registry_.find(type);
    if (!t) {
      error(*p.file, w, "unknown component type \"" + type + "\"");
      continue;
    }
    for (auto& [k, v] : c.items())
      if (k != "type" && k != "fields" && k != "note") error(*p.file, w + " " + type, "unknown key \"" + k + "\"");
    // The component gets its object, engine and type before it is listed, since the fields pass
    // asks it for its type. The raw pointer in made_ stays good when ownership moves to the object
    // on the last line.
    auto comp = t->create();
    comp->attach(p.object, &engine_, t);
    made_.emplace_back(comp.get(), &c, &p, w + " " + type);
    p.object->components.push_back(std::move(comp));
  }
}

// Fills in one component and then checks what its type demands of the scene. It relies on the
// finished passes for objects, sounds and components.
void Loader::fields(const Pending& p, const json& entry, Component& comp, const std::string& where) {
  const TypeInfo& t = comp.type();
  // Names of the fields the entry mentions, for the check of required fields further down.
  std::set<std::string> given;
  if (const auto list = entry.find("fields"); list != entry.end()) {
    if (!list->is_object()) {
      error(*p.file, where, "\"fields\" must be an object of field names");
      return;
    }
    for (auto it = list->begin(); it != list->end(); ++it) {
      const std::string& name = it.key();
      const json& v = it.value();
      const auto w = [&] { return where + ".fields." + name; };
      const FieldInfo* f = t.field(name);
      if (!f) {
        error(*p.file, w(), "unknown field of " + t.name);
        continue;
      }
      if (f->need == Need::Internal) {
        error(*p.file, w(), "is set by " + t.name + " itself and cannot be given in the scene");
        continue;
      }
      // Comes before the test for null, so a required field given as null is reported once as
      // "must be set" and not again as missing.
      given.insert(name);
      // The place of the field inside this very component. The cast in each case below must match
      // the type that the field's kind stands for.
      void* addr = f->address(comp);
      // Null leaves an optional field at the value the component was created with.
      if (v.is_null()) {
        if (f->need == Need::Required) error(*p.file, w(), "must be set");
        continue;
      }
      switch (f->kind) {
        case FieldKind::Object: {
          // A name that is not found stores null, and the check of uses below passes over null, so
          // the same mistake is not reported twice.
          Object* o = v.is_string() ? engine_.scene().get(v.get<std::string>()) : nullptr;
          if (!o) error(*p.file, w(), "unknown object " + shown(v));
          *static_cast<Object**>(addr) = o;
          break;
        }
        case FieldKind::Label: {
          // The scene gives the object's name, but the field receives the address of the label
          // inside that object.
          Object* o = v.is_string() ? engine_.scene().get(v.get<std::string>()) : nullptr;
          if (!o)
            error(*p.file, w(), "unknown object " + shown(v));
          else if (!o->label)
            error(*p.file, w(), "object \"" + o->name() + "\" has no label");
          else
            *static_cast<Label**>(addr) = o->label.get();
          break;
        }
        case FieldKind::Sound: {
          const std::string s = v.is_string() ? v.get<std::string>() : "";
          // The last "#" divides, so an object's name may contain one. "box#2" gives the object
          // "box" and index 2, which is element 1 of its sources.
          const auto hash = s.rfind('#');
          Object* o = hash == std::string::npos ? nullptr : engine_.scene().get(s.substr(0, hash));
          int index = 0;
          // stoi throws when there is no number or one too large for an int. The index then stays
          // 0 and falls under the message for a badly written source.
          try {
            index = hash == std::string::npos ? 0 : std::stoi(s.substr(hash + 1));
          } catch (...) {
          }
          if (!o || index < 1)
            error(*p.file, w(), "a sound source is written \"OBJECT#N\" with N from 1; got " + shown(v));
          else if (index > static_cast<int>(o->sounds.size()))
            error(*p.file, w(),
                  "object \"" + o->name() + "\" has only " + std::to_string(o->sounds.size()) + " sound sources");
          else
            *static_cast<SoundSource**>(addr) = o->sounds[index - 1].get();
          break;
        }
        case FieldKind::Int:
          if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX)
            *static_cast<int32_t*>(addr) = v.get<int32_t>();
          else
            error(*p.file, w(), "must be a 32-bit integer");
          break;
        case FieldKind::Float:
          // Whole numbers are accepted as well: 3 needs no decimal point.
          if (isFloat(v))
            *static_cast<float*>(addr) = v.get<float>();
          else
            error(*p.file, w(), "must be a number");
          break;
        case FieldKind::Bool:
          if (v.is_boolean())
            *static_cast<bool*>(addr) = v.get<bool>();
          else
            error(*p.file, w(), "must be true or false");
          break;
        case FieldKind::Enum: {
          // Null for a value that is not a string and for an unknown name alike, so a bare number
          // is refused even if it is one of the enum's values.
          const int* val = v.is_string() ? f->enumTable->find(v.get<std::string>()) : nullptr;
          if (val)
            *static_cast<int32_t*>(addr) = *val;
          else
            error(*p.file, w(), "must be one of the names of " + f->enumTable->name);
          break;
        }
      }
    }
  }
  for (const FieldInfo& f : t.fields)
    if (f.need == Need::Required && !given.count(f.name))
      error(*p.file, where, "field \"" + f.name + "\" of " + t.name + " is not set");
  // What the component uses of the objects it is given and of its own object.
  for (const FieldInfo& f : t.fields) {
    // A use of the object alone asks nothing of its image or label.
    if (f.kind != FieldKind::Object || f.uses == Uses::Object) continue;
    // Reads the pointer back from the component, so the check covers what is stored there,
    // whichever way it came about.
    const Object* o = *static_cast<Object**>(f.address(comp));
    if (!o) continue;
    if (f.uses == Uses::Image && !o->image)
      error(*p.file, where + ".fields." + f.name,
            "object \"" + o->name() + "\" has no image, and " + t.name + " changes its colour");
    if (f.uses == Uses::Label && !o->label)
      error(*p.file, where + ".fields." + f.name,
            "object \"" + o->name() + "\" has no label, and " + t.name + " writes text on it");
  }
  // The components it reaches by their objects' names, whether shown or not.
  for (const LookupInfo& l : t.lookups) {
    const Object* o = engine_.scene().get(l.object);
    bool found = false;
    // Stops at the first component that bind accepts. The test of `o` comes first and keeps the
    // loop from starting when the object is missing.
    for (size_t i = 0; o && !found && i < o->components.size(); ++i) found = l.bind(comp, *o->components[i]);
    if (!o)
      error(*p.file, where,
            t.name + " needs the object \"" + l.object + "\" with its " + l.type +
                " component, and the scene has no object of that name");
    else if (!found)
      error(*p.file, where,
            t.name + " needs the " + l.type + " component of \"" + l.object + "\", and that object has none");
  }
  // Sources added by extensions count too, since the sounds pass has been through every entry.
  if (static_cast<int>(p.object->sounds.size()) < t.ownSounds)
    error(*p.file, where,
          t.name + " plays " + std::to_string(t.ownSounds) + " sound sources of its own object, and \"" +
              p.object->name() + "\" has " + std::to_string(p.object->sounds.size()));
}

// Appends the bindings to `out`, so those of an extension follow the ones the object already has.
// A faulty one is reported and skipped, and the rest are still read.
void Loader::bindings(const json& list, std::vector<Binding>& out, const Pending& p, const auto& where) {
  if (!list.is_array()) {
    error(*p.file, where(), "must be a list of bindings");
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const json& b = list[i];
    const auto w = [&] { return where() + "[" + std::to_string(i) + "]"; };
    Binding bind;
    // "show" or "hide" must stand alone. With both in one entry the size is 2 and, as there is no
    // "call", the entry ends in the general message below.
    if (b.is_object() && (b.contains("show") || b.contains("hide")) && b.size() == 1) {
      const bool show = b.contains("show");
      const json& target = show ? b["show"] : b["hide"];
      bind.kind = show ? Binding::Kind::Show : Binding::Kind::Hide;
      bind.target = target.is_string() ? engine_.scene().get(target.get_ref<const std::string&>()) : nullptr;
      if (!bind.target) {
        error(*p.file, w(), "unknown object " + shown(target));
        continue;
      }
    } else if (b.is_object() && b.contains("call") && b["call"].is_string()) {
      for (auto& [k, v] : b.items())
        if (k != "call" && k != "arg") error(*p.file, w(), "unknown key \"" + k + "\"");
      std::string err;
      // On failure the component is null and `err` says why. Searching by type name needs all
      // components in place, which is why buttons come after them.
      CallTarget ct = resolveCall(engine_, registry_, b["call"].get_ref<const std::string&>(), err);
      if (!ct.component) {
        error(*p.file, w(), err);
        continue;
      }
      const auto arg = b.find("arg");
      const bool hasArg = arg != b.end();
      std::string text;
      // Whatever was written becomes text, so that one function can judge it for every kind of
      // handler: 3 becomes "3", and 2.5 becomes "2.5", which a handler with an integer argument
      // refuses.
      if (hasArg) {
        if (arg->is_number_integer())
          text = std::to_string(arg->get<int64_t>());
        else if (arg->is_string())
          text = arg->get<std::string>();
        else
          text = shown(*arg);
      }
      int value = 0;
      if (!resolveArg(*ct.method, hasArg, text, value, err)) {
        error(*p.file, w(), err);
        continue;
      }
      bind.kind = Binding::Kind::Call;
      bind.component = ct.component;
      bind.handler = ct.method->name;
      // The argument is a plain integer also for a handler that takes an enum, because resolveArg
      // has already turned the name into its value.
      bind.argKind = hasArg ? Binding::Arg::Int : Binding::Arg::None;
      bind.arg = value;
    } else {
      error(*p.file, w(),
            "a binding is {\"call\": \"TARGET.HANDLER\", \"arg\": ...}, {\"show\": OBJECT} or {\"hide\": OBJECT}");
      continue;
    }
    out.push_back(std::move(bind));
  }
}

void Loader::button(const Pending& p) {
  if (!p.keys.button) return;
  const json& b = *p.keys.button;
  const auto w = [&] { return p.place->named() + ".button"; };
  if (!b.is_object()) {
    error(*p.file, w(), "must be an object with \"tap\", \"press\" and/or \"release\"");
    return;
  }
  // An extension adds its bindings to a button the object already has.
  if (!p.object->button) {
    // The size is checked together with the creation, so an object whose button is spread over
    // several entries is reported once at most.
    p.object->button = std::make_unique<Button>();
    if (p.object->size.x <= 0 || p.object->size.y <= 0) error(*p.file, w(), "a button needs a \"size\" to be tapped");
  }
  for (auto& [k, v] : b.items()) {
    if (k == "tap")
      bindings(v, p.object->button->onTap, p, [&] { return w() + ".tap"; });
    else if (k == "press")
      bindings(v, p.object->button->onPress, p, [&] { return w() + ".press"; });
    else if (k == "release")
      bindings(v, p.object->button->onRelease, p, [&] { return w() + ".release"; });
    else
      error(*p.file, w(), "unknown key \"" + k + "\"");
  }
}

// "showsWith", "hidesWith" and "copyOf" may name an object of any file,
// earlier or later.
void Loader::follows(const Pending& p) {
  // One loop serves the three keys: each row pairs a key's spelling and value with the member of
  // Object that receives the target. It runs after all files are read, which is what allows a
  // target from a later file.
  for (auto [key, value, field] : {std::tuple{"showsWith", p.keys.showsWith, &Object::showsWith},
                                   std::tuple{"hidesWith", p.keys.hidesWith, &Object::hidesWith},
                                   std::tuple{"copyOf", p.keys.copyOf, &Object::copyOf}}) {
    if (!value) continue;
    const json& v = *value;
    const Object* o = v.is_string() ? engine_.scene().get(v.get_ref<const std::string&>()) : nullptr;
    if (!o)
      error(*p.file, p.place->named(), std::string("\"") + key + "\" names no object: " + shown(v));
    else
      p.object->*field = o;
  }
  // Registered once the original is known; a "copyOf" that names no object has been reported above
  // and is not added.
  if (p.keys.copyOf && p.object->copyOf) engine_.scene().addCopy(p.object);
}

// Runs the whole load in order. A manifest that cannot be used ends it at once, while other
// mistakes are gathered and thrown together at the end.
void Loader::load(const LoadOptions& opt) {
  const fs::path manifestPath(opt.manifest);
  json manifest;
  std::string err;
  if (!readJson(manifestPath, manifest, err)) throw SceneError(err);
  const std::string mfile = manifestPath.string();
  // Without a given root, the folder above the manifest's own is taken: "assets/scene/scene.json"
  // gives "assets".
  assetRoot_ = opt.assetRoot.empty() ? manifestPath.parent_path().parent_path() : fs::path(opt.assetRoot);
  if (!manifest.is_object()) throw SceneError(mfile + ": must be a JSON object");

  // The key may be left out, and the scene then keeps the design size it has.
  if (manifest.contains("design")) {
    float d[2] = {0, 0};
    std::string problem;
    const bool read = readVec(manifest["design"], 2, d, "design", problem);
    if (!read) error(mfile, "design", problem);
    if (read && d[0] > 0 && d[1] > 0) {
      engine_.scene().designWidth = d[0];
      engine_.scene().designHeight = d[1];
    } else {
      error(mfile, "design", "must be [width, height] in design units");
    }
  }
  if (manifest.contains("settings")) {
    if (!manifest["settings"].is_object())
      error(mfile, "settings", "must be an object of strings");
    else
      for (auto& [k, v] : manifest["settings"].items()) {
        // Replaces a value the engine already holds under this key, so an override from outside
        // has to be applied after the load.
        if (v.is_string())
          engine_.settings[k] = v.get<std::string>();
        else
          error(mfile, "settings." + k, "must be a string");
      }
  }
  // One clip file, or a list of them.
  std::vector<std::string> clipFiles;
  // Unlike "design" and "settings", this key is required, as sound sources are checked against the
  // clips it leads to.
  if (manifest.contains("clips") && manifest["clips"].is_string()) {
    clipFiles.push_back(manifest["clips"].get<std::string>());
  } else if (manifest.contains("clips") && manifest["clips"].is_array()) {
    for (const json& c : manifest["clips"])
      if (c.is_string())
        clipFiles.push_back(c.get<std::string>());
      else
        error(mfile, "clips", "must hold file names");
  } else {
    error(mfile, "clips", "must name the sound clip file or files");
  }
  for (const std::string& f : clipFiles) {
    if (!insideAssets(f)) {
      error(mfile, "clips", "clip files must be relative paths inside the assets folder, not " + shown(f));
      continue;
    }
    try {
      for (auto& c : clipNames((assetRoot_ / f).string())) {
        // Within one parsed file a key occurs once, so a failed insert means that an earlier file
        // in the list has the clip already.
        if (!clips_.insert(c).second) error(mfile, "clips", "clip \"" + c + "\" is defined twice (again in " + f + ")");
      }
    } catch (const SceneError& e) {
      // Added directly and not through error(), because the message already begins with the file's
      // path.
      errors_.push_back(e.what());
    }
  }
  if (!manifest.contains("files") || !manifest["files"].is_array()) {
    error(mfile, "files", "must list the scene files in load order");
    // Without the list there is nothing to build, so the load ends here with the first mistake
    // recorded, which may be an earlier one about "design" or the clips.
    throw SceneError(errors_.front());
  }

  for (size_t fi = 0; fi < manifest["files"].size(); ++fi) {
    const json& f = manifest["files"][fi];
    const std::string place = "files[" + std::to_string(fi) + "]";
    if (!f.is_string()) {
      error(mfile, place, "must be a file name");
      continue;
    }
    if (!insideAssets(f.get<std::string>())) {
      error(mfile, place, "scene files must be relative paths inside the assets folder, not " + shown(f));
      continue;
    }
    // Scene files are found beside the manifest, whereas clip files and pictures are found from
    // the assets root.
    const fs::path path = manifestPath.parent_path() / f.get<std::string>();
    auto doc = std::make_unique<json>();
    if (!readJson(path, *doc, err)) {
      errors_.push_back(err);
      // The other files are still read, so their mistakes show too. Objects missing because of
      // this file can cause further messages about unknown names.
      continue;
    }
    const std::string& file = files_.emplace_back(path.string());
    // A document that is not an object gives its own end, which leads to the same message as a
    // missing key.
    const auto objectList = doc->is_object() ? doc->find("objects") : doc->end();
    if (objectList == doc->end() || !objectList->is_array()) {
      error(file, "top level", "must be an object with an \"objects\" list");
      continue;
    }
    const json& objects = *objectList;
    for (size_t i = 0; i < objects.size(); ++i) {
      const json& e = objects[i];
      // An entry that is no object also counts as having no "extend" and goes to createTree, which
      // reports it.
      const auto extend = e.is_object() ? e.find("extend") : e.end();
      if (extend == e.end()) {
        createTree(e, nullptr, file, Place{nullptr, i});
        continue;
      }
      // Children of an extension are created now, in file order.
      Object* target = extend->is_string() ? engine_.scene().get(extend->get_ref<const std::string&>()) : nullptr;
      // Stored before the target is tested, so the message can use it, and kept because children
      // and the pending record point at it. The true marks the name as an "extend" value.
      const Place& here = places_.emplace_back(Place{nullptr, i, &*extend, true});
      if (!target) {
        error(file, here.named(), "no object of that name is defined before this entry");
        continue;
      }
      const Keys k = keysOf(e);
      if (k.strayForExtension)
        for (auto& [key, v] : e.items())
          if (const KeyInfo* info = keyInfo(key); !info || !info->extension)
            error(file, here.named(),
                  "unknown key \"" + key + "\" (an extension may add children, sounds, components and a button)");
      // Recorded against the existing object, so the later passes add to what that object's own
      // entry gave it.
      pending_.push_back({k, &file, &here, target});
      addExtras(k, *target, file, here);
    }
    // Moves the owning pointer and not the document, so the pointers taken while reading its
    // entries remain valid.
    documents_.push_back(std::move(doc));
  }

  // Each pass goes through all entries before the next begins. Fields need the numbered sound
  // sources and every component; calls in buttons need every component. Putting fields or buttons
  // earlier would make valid references to later entries fail.
  for (const Pending& p : pending_) sounds(p);
  for (const Pending& p : pending_) components(p);
  for (auto& [comp, entry, p, where] : made_) fields(*p, *entry, *comp, where);
  for (const Pending& p : pending_) button(p);
  for (const Pending& p : pending_) follows(p);

  // Joins the mistakes, one to a line, without a final newline. The objects and settings created
  // so far stay in the engine; throwing does not undo them.
  if (!errors_.empty()) {
    std::string all;
    for (auto& e : errors_) all += e + "\n";
    all.pop_back();
    throw SceneError(all);
  }
}

}  // namespace

void loadScene(Engine& engine, const ComponentRegistry& registry, const LoadOptions& options) {
  // The Loader is a temporary, so the parsed files, places and names kept for messages are
  // released as this statement ends.
  Loader(engine, registry).load(options);
}

// Returns the keys of the "clips" object and does not look at their values. Throws SceneError when
// the file cannot be read or parsed or has no such object.
std::vector<std::string> clipNames(const std::string& clipFile) {
  // Parsed whole, with the scene's own parser: a second parser of its own
  // would add more to the browser's download than it saves in time.
  json j;
  std::string err;
  if (!readJson(clipFile, j, err)) throw SceneError(err);
  const auto clips = j.is_object() ? j.find("clips") : j.end();
  if (clips == j.end() || !clips->is_object()) throw SceneError(clipFile + ": must hold a \"clips\" object");
  std::vector<std::string> out;
  out.reserve(clips->size());
  for (auto it = clips->begin(); it != clips->end(); ++it) out.push_back(it.key());
  return out;
}

// Finds the one component and handler that "TARGET.HANDLER" means. The target is tried first as an
// object's name, then as a component type. On failure both pointers are null and `error` holds the
// reason.
CallTarget resolveCall(Engine& engine, const ComponentRegistry& registry, const std::string& call, std::string& error) {
  // The last dot divides, so a target may contain dots: "a.b.go" means handler "go" of "a.b". A
  // dot at either end would leave one of the parts empty and is refused.
  const auto dot = call.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == call.size()) {
    error = "\"" + call + "\" is not TARGET.HANDLER";
    return {};
  }
  const std::string target = call.substr(0, dot), name = call.substr(dot + 1);
  std::vector<Component*> candidates;
  // An object without components does not settle the matter: the name is then tried as a component
  // type.
  if (Object* o = engine.scene().get(target); o && !o->components.empty()) {
    // Only components that have the handler count, so an object may carry several as long as a
    // single one of them knows the name.
    for (auto& c : o->components)
      if (c->type().method(name)) candidates.push_back(c.get());
    if (candidates.empty()) {
      error = "no component on object \"" + target + "\" has a handler \"" + name + "\"";
      return {};
    }
  } else if (const TypeInfo* t = registry.find(target)) {
    // Types are compared by address, which works because components are attached with the TypeInfo
    // taken from the registry. The engine keeps this list while the number of objects is
    // unchanged, so it must not be asked for before the components are attached.
    for (Component* c : engine.components())
      if (&c->type() == t) candidates.push_back(c);
    // A type name is accepted when the scene holds exactly one such component; with none or
    // several it would not say which is meant.
    if (candidates.size() != 1) {
      error = "component type \"" + target + "\" has " + std::to_string(candidates.size()) +
              " instances in the scene; name the object instead";
      return {};
    }
    if (!t->method(name)) {
      error = target + " has no handler \"" + name + "\"";
      return {};
    }
  } else {
    error = "\"" + target + "\" is neither an object with a game component nor a component type";
    return {};
  }
  // Reached with more than one only by way of an object, since the type branch has already
  // insisted on one.
  if (candidates.size() > 1) {
    error = "several components on \"" + target + "\" have \"" + name + "\"";
    return {};
  }
  // Not null here: both branches have made sure that the candidate's type has the handler.
  const MethodInfo* m = candidates.front()->type().method(name);
  if (!m->isPublic()) {
    error = candidates.front()->type().name + "." + name + " is not a public handler";
    return {};
  }
  return {candidates.front(), m};
}

// Checks the argument's text against the handler's kind and turns it into an integer. `out` is 0
// after a failure and for a handler without argument; `error` is set when the result is false.
bool resolveArg(const MethodInfo& m, bool hasArg, const std::string& text, int& out, std::string& error) {
  out = 0;
  switch (m.kind) {
    case MethodKind::Handler:
      if (hasArg) error = m.name + " takes no argument";
      return !hasArg;
    case MethodKind::HandlerInt: {
      if (!hasArg) {
        error = m.name + " takes an integer argument";
        return false;
      }
      // stoll stops at the first character that does not belong to the number, and `used` tells
      // how far it came. For "12x" it reads 12 with `used` at 2 of 3 characters, so the text is
      // refused.
      size_t used = 0;
      long long v = 0;
      try {
        v = std::stoll(text, &used);
      } catch (...) {
        used = 0;
      }
      // Empty text is tested by itself, because after the exception `used` is 0 and equals its
      // size. The limits catch numbers that fit a long long but not 32 bits, such as 2147483648.
      if (used != text.size() || text.empty() || v < INT32_MIN || v > INT32_MAX) {
        error = m.name + " takes an integer argument, not \"" + text + "\"";
        return false;
      }
      out = static_cast<int>(v);
      return true;
    }
    case MethodKind::HandlerEnum: {
      // A missing argument and an unknown name both give null and the same message, which lists
      // the names allowed. The text is looked up as a name, so "1" is found only if an entry is
      // called that.
      const int* v = hasArg ? m.enumTable->find(text) : nullptr;
      if (!v) {
        std::string names;
        for (auto& [n, val] : m.enumTable->values) names += (names.empty() ? "" : ", ") + n;
        error = m.name + " takes one of " + m.enumTable->name + ": " + names;
        return false;
      }
      out = *v;
      return true;
    }
    default:
      // Any other kind of method cannot be called from a binding, whatever argument comes with it.
      error = m.name + " is not a public handler";
      return false;
  }
}

}  // namespace eng
