/*
 * Gives the process a temporary folder named by its process id and writes input files, replacing
 * earlier contents.
 */
#include "FuzzSupport.h"

#include <fstream>

#include <unistd.h>

namespace vk::fuzz {

const std::filesystem::path& scratch() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("vornick-fuzz-" + std::to_string(::getpid()));
    // Process ids recur, so leftovers from an earlier process are cleared first.
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void writeFile(const std::filesystem::path& path, const unsigned char* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
}

}  // namespace vk::fuzz
