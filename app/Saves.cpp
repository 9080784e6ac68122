/*
 * Turns a save path into a function that opens the SQLite store when called; "memory" gives an
 * empty function instead.
 */
#include "Saves.h"

#include <iostream>

#include "native/SqliteBackend.h"

namespace vk {

std::function<std::unique_ptr<eng::StoreBackend>()> saveFileAt(const std::string& path) {
  if (path == "memory") return {};
  return [path]() -> std::unique_ptr<eng::StoreBackend> {
    return std::make_unique<eng::SqliteBackend>(path,
                                                [](const std::string& m) { std::cerr << "vornick: " << m << '\n'; });
  };
}

}  // namespace vk
