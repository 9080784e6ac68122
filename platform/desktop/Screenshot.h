#pragma once
// A PNG of a scene drawn by the same code as the window, on SDL's software
// renderer into memory (no window or display needed). The PNG is written by
// cairo (cairo_surface_write_to_png).

#include <string>

#include "scene/Scene.h"

namespace eng::desktop {

// The size the driver's `screenshot` uses: the default window.
constexpr int kScreenshotWidth = 540, kScreenshotHeight = 960;

// `assetRoot` is the folder image paths are relative to. False with a message
// (no Japanese font, the file cannot be written) on failure.
bool writeScreenshot(const Scene& scene, const std::string& assetRoot, const std::string& pngPath, int widthPx,
                     int heightPx, std::string& error);

}  // namespace eng::desktop
