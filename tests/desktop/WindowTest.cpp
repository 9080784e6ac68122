// The real window on a display (run under xvfb by the desktop_window test;
// skipped without one): it fits the screen, shows the mute mark, and full
// screen covers the screen even with no window manager; the loop wakes the
// sound at a press.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "Desktop.h"
#include "GameHarness.h"
#include "audio/Audio.h"
#include "desktop/Window.h"

namespace eng::desktop {
namespace {

TEST(FitInside, ScalesDownKeepingTheAspectNeverUp) {
  struct Case {
    int w, h, maxW, maxH, wantW, wantH;
  };
  for (const Case& c :
       {Case{540, 960, 1366, 728, 409, 728}, Case{540, 960, 1920, 1040, 540, 960},
        Case{2000, 1000, 1000, 2000, 1000, 500}, Case{540, 960, 0, 0, 540, 960}, Case{540, 960, 50, 50, 90, 160}}) {
    int w = c.w, h = c.h;
    fitInside(w, h, c.maxW, c.maxH);
    EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
    EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
  }
}

class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (the desktop_window test runs this under xvfb)";
    std::string error;
    ASSERT_TRUE(findJapaneseFont(font, error)) << error;
    WindowOptions wo;
    wo.assetRoot = vk::test::assetDir();
    Window::Failure failure;
    win = Window::open(wo, font, failure, error);
    ASSERT_TRUE(win) << error;
    game.run("wait 3");
  }
  void settle() {
    for (int i = 0; i < 20; ++i) {
      win->poll();
      win->draw(game.engine().scene());
      SDL_Delay(25);  // the X server applies the new geometry
    }
  }
  FontChoice font;
  std::unique_ptr<Window> win;
  vk::test::GameHarness game;
};

TEST_F(RealWindow, FitsTheScreenShowsTheMuteMarkAndFillsItFullScreen) {
  SDL_Rect screen;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
  int w = 0, h = 0;
  win->windowSize(w, h);
  EXPECT_LE(h, screen.h);
  EXPECT_LE(w, screen.w);
  EXPECT_NEAR(w * 16.0 / 9.0, h, 2);

  // The mark changes only a small patch at the top centre.
  Bitmap plain, marked;
  ASSERT_TRUE(win->capture(game.engine().scene(), plain));
  win->setMuteMark(true);
  ASSERT_TRUE(win->capture(game.engine().scene(), marked));
  ASSERT_EQ(plain.argb.size(), marked.argb.size());
  size_t changed = 0, outside = 0;
  for (int y = 0; y < plain.height; ++y)
    for (int x = 0; x < plain.width; ++x) {
      const size_t i = static_cast<size_t>(y) * plain.width + x;
      if (plain.argb[i] == marked.argb[i]) continue;
      ++changed;
      outside += y > plain.height / 10 || std::abs(x - plain.width / 2) > plain.width / 10;
    }
  EXPECT_GT(changed, 50u);
  EXPECT_EQ(outside, 0u);
  win->setMuteMark(false);

  // Full screen: the window covers the display and the frame is drawn for
  // that size, the design area centred and the title's backdrop drawn out
  // to the edges.
  win->setFullscreen(true);
  settle();
  win->windowSize(w, h);
  EXPECT_EQ(w, screen.w);
  EXPECT_EQ(h, screen.h);
  Bitmap full;
  ASSERT_TRUE(win->capture(game.engine().scene(), full));
  EXPECT_EQ(full.width, screen.w);
  const auto at = [&](int x, int y) { return full.argb[static_cast<size_t>(y) * full.width + x] & 0xFFFFFF; };
  EXPECT_NE(at(2, full.height / 2), 0u);               // the backdrop past the design area
  EXPECT_NE(at(full.width / 2, full.height / 2), 0u);  // the title's backdrop
  win->setFullscreen(false);
  settle();
  int w2 = 0, h2 = 0;
  win->windowSize(w2, h2);
  EXPECT_LT(h2, screen.h);
}

// A sleeping sound device opens while a press is held, before the release
// plays the tap's sound: the loop tells the sound of every press or key, and
// not of the mouse merely moving.
TEST_F(RealWindow, APressWakesTheSoundAMoveDoesNot) {
  struct Wakes : AudioBackend {
    void play(const SoundSource&, double) override {}
    void stop(const SoundSource&) override {}
    void seek(const SoundSource&, double) override {}
    void wake() override { ++count; }
    int count = 0;
  };
  auto runWith = [&](SDL_Event first) {
    Wakes audio;
    SDL_PushEvent(&first);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    vk::DesktopOptions opt;
    EXPECT_EQ(vk::runWindow(*win, game.session(), audio, opt, nullptr, nullptr), 0);
    return audio.count;
  };
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = move.motion.y = 20;
  EXPECT_EQ(runWith(move), 0);
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.state = SDL_PRESSED;
  press.button.x = press.button.y = 20;
  EXPECT_EQ(runWith(press), 1);
}

}  // namespace
}  // namespace eng::desktop
