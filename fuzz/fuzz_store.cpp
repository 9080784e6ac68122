// The save reader on hostile save files: every file is either refused, kept
// aside (byte for byte) with a fresh store in its place, or read; a store that
// was opened takes a save.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "FuzzSupport.h"
#include "native/SqliteBackend.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const fs::path dir = vk::fuzz::scratch() / "store";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = (dir / "save.db").string();
  vk::fuzz::writeFile(file, data, size);
  try {
    eng::SqliteBackend backend(file, nullptr);
    if (!backend.setAside().empty()) {
      std::ifstream kept(backend.setAside(), std::ios::binary);
      const std::string bytes(std::istreambuf_iterator<char>(kept), {});
      if (bytes != std::string(reinterpret_cast<const char*>(data), size)) std::abort();  // not kept as it was
      if (!backend.loadAll().empty()) std::abort();
    }
    eng::Store store(backend);
    for (auto& [k, v] : store.flushed()) (void)store.read(k);
    store.write("EventStartFlug", 1);
    store.flush();
  } catch (const std::runtime_error&) {
    // Refused with a message: fine, as long as nothing was lost.
  }
  return 0;
}
