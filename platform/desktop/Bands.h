#pragma once
// A large row loop split into horizontal bands run at once on a few threads.
// A frame that rewrites the whole screen (a fade, a slide) is bound by how
// fast one core moves memory, and a few cores move it several times faster.
// Each row is in exactly one band, so the pixels are those of one loop.

#include <functional>

namespace eng::desktop {

// Runs `rows(y0, y1)` over the rows [y0, y1) of a `width`-pixel area: in
// bands shared with helper threads when the area is large, on the calling thread
// alone when it is small, when the machine has one core, or when another
// call is using the helpers. Returns when every row is done. `rows` must not
// throw.
void inBands(int y0, int y1, int width, const std::function<void(int, int)>& rows);

// How many threads share a large area here (1: the caller alone).
int bandThreads();

}  // namespace eng::desktop
