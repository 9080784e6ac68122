#pragma once
// What the fuzz targets share: a private scratch folder and quiet services.

#include <filesystem>
#include <string>

namespace vk::fuzz {

// A folder of this process's own, created once.
const std::filesystem::path& scratch();
void writeFile(const std::filesystem::path& path, const unsigned char* data, size_t size);

}  // namespace vk::fuzz
