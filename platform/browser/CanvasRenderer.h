#pragma once
// Draws a scene on the page's canvas through the browser's 2D context:
// the design area fitted inside the safe area, the pictures marked to bleed
// drawn out to the canvas's edges, objects in tree order through their world
// transforms, vector art rasterised by the browser at the pixels it covers
// (and kept while it is used), labels laid out by the engine's Japanese line
// breaking and drawn with the bundled font.

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/Letterbox.h"
#include "scene/Scene.h"
#include "text/LabelLayout.h"

namespace eng::browser {

// The part of the canvas the game may use: all of it but the safe-area
// insets (notches, rounded corners, the home indicator), in canvas pixels.
struct Viewport {
  int width = 0, height = 0;
  int insetTop = 0, insetRight = 0, insetBottom = 0, insetLeft = 0;
};

class CanvasRenderer {
 public:
  CanvasRenderer();

  // Draws the whole frame into the canvas at `view`'s size.
  void draw(const Scene& scene, const Viewport& view);
  const Letterbox& letterbox() const { return letterbox_; }

  // Lines of a label as laid out in its box (design units).
  const std::vector<std::string>& layout(const Label& label, float boxWidth);

  // The picture files the scene refers to: those drawn in its current frame
  // (`onScreen`, loaded before the first frame is drawn), or all of them.
  static std::vector<std::string> pictures(const Scene& scene, bool onScreen);

 private:
  void drawObject(const Object& o, const Affine& toPixels);
  void drawImage(const Object& o, const Affine& m);
  void drawLabel(const Object& o, const Affine& m);
  // Whether what is drawn next is cut at the design area's edges.
  void clipToDesign(bool on);

  Letterbox letterbox_;
  float outW_ = 0, outH_ = 0;
  float designX0_ = 0, designY0_ = 0, designX1_ = 0, designY1_ = 0;  // canvas pixels
  bool clipped_ = true;
  text::LabelLayouts layouts_;
};

}  // namespace eng::browser
