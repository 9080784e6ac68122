#pragma once
// A PNG of a scene drawn by the same code as the window, into memory (no
// window or display needed). The PNG is written by
// cairo (cairo_surface_write_to_png).

#include <string>

#include "desktop/Raster.h"
#include "scene/Scene.h"

namespace eng::desktop {

// The size the driver's `screenshot` uses: the default window.
constexpr int kScreenshotWidth = 540, kScreenshotHeight = 960;

// The frame as opaque ARGB pixels. `assetRoot` is the folder image paths are
// relative to. False with a message (no Japanese font) on failure.
bool renderFrame(const Scene& scene, const std::string& assetRoot, int widthPx, int heightPx, Bitmap& out,
                 std::string& error);

// renderFrame written to `pngPath`; the message also names an unwritable file.
bool writeScreenshot(const Scene& scene, const std::string& assetRoot, const std::string& pngPath, int widthPx,
                     int heightPx, std::string& error);

// Reads a PNG written by writeScreenshot (for comparing with goldens).
bool readPng(const std::string& pngPath, Bitmap& out, std::string& error);

}  // namespace eng::desktop
