#pragma once
// Where a desktop or headless run keeps its save: the SQLite file at a path,
// or memory for "memory".

#include <string>

#include "Session.h"

namespace vk {

// The opener for SessionOptions::openStore; warnings go to standard error.
std::function<std::unique_ptr<eng::StoreBackend>()> saveFileAt(const std::string& pathOrMemory);

}  // namespace vk
