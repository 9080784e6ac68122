// The floor under the desktop start: an SDL2 program that opens a 540×960
// software window, fills it, presents it and quits. bench/compare.sh times it
// in turn with Vornick's start to its first frame and exit.

#include <SDL.h>

#include <cstdio>

int main(int, char**) {
  // A software window: no GL library loaded for the window's surface.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The subsystems the game starts for its window: video and events.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "start-floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* w = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960, 0);
  SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
  if (!s) {
    std::fprintf(stderr, "start-floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0x1b, 0x17, 0x12));
  SDL_UpdateWindowSurface(w);
  std::fprintf(stderr, "floor-trace: first-frame\n");
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
