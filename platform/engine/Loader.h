#pragma once
// Loads an authored scene from JSON files into an engine and checks all of it
// before anything starts: every error names the file and the place in it.
//
// The manifest (scene.json) gives the design resolution, the sound clip file,
// the settings and the scene files in load order. Each scene file holds an
// "objects" list. An entry is an object (with "name"), placed under "parent"
// when it names an object from an earlier entry, or an "extend" entry that
// adds children, sound sources, components or button bindings to an object defined
// elsewhere. docs/scene-format.md describes every key.

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "scene/Component.h"

namespace eng {

class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LoadOptions {
  std::string manifest;  // path to scene.json
  // The folder that svg paths and the clip file are relative to; by default
  // the manifest's parent folder's parent (Assets/).
  std::string assetRoot;
};

// Fills `engine`'s scene. Throws SceneError listing every problem found.
void loadScene(Engine& engine, const ComponentRegistry& registry, const LoadOptions& options);

// The names of the clips in a clip file, as the loader checks them.
std::vector<std::string> clipNames(const std::string& clipFile);

}  // namespace eng

namespace eng {

// "TARGET.METHOD" as bindings and the driver write it: TARGET is an object
// carrying a game component with that method, or a component type with one
// instance in the scene. Only public handlers are reachable.
struct CallTarget {
  Component* component = nullptr;
  const MethodInfo* method = nullptr;
};
CallTarget resolveCall(Engine& engine, const ComponentRegistry& registry, const std::string& call, std::string& error);

// Turns an argument written as text (an integer, or a value name of the
// handler's table) into the handler's int. `hasArg` false: no argument given.
bool resolveArg(const MethodInfo& m, bool hasArg, const std::string& text, int& out, std::string& error);

}  // namespace eng
