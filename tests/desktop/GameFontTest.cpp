// The game's own font: the one every text is drawn with, both by SDL_ttf and
// by librsvg (through fontconfig) inside pictures, and holding every
// character the game can show.

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "desktop/Fonts.h"

namespace eng::desktop {
namespace {

const std::string kFontDir = VORNICK_FONT_DIR;

// The file fontconfig picks for `pattern`, as librsvg asks for it.
std::string fontconfigFile(const char* pattern) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* font = FcFontMatch(nullptr, pat, &res);
  FcChar8* file = nullptr;
  std::string out;
  if (font && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) out = reinterpret_cast<const char*>(file);
  if (font) FcPatternDestroy(font);
  FcPatternDestroy(pat);
  return out;
}

TEST(GameFont, IsTheOneDrawnWithEverywhere) {
  FontChoice font;
  std::string error;
  ASSERT_TRUE(findJapaneseFont(font, error)) << error;
  EXPECT_EQ(font.file, kFontDir + "/" + kGameFontRegular);
  EXPECT_EQ(font.family, "Vornick Sans JP");
  // The pictures ask for sans-serif, in both weights, once the first picture
  // is drawn.
  usePictureFonts();
  EXPECT_EQ(fontconfigFile("sans-serif:lang=ja"), kFontDir + "/" + kGameFontRegular);
  EXPECT_EQ(fontconfigFile("sans-serif:weight=bold"), kFontDir + "/" + kGameFontBold);
}

TEST(GameFont, BothFacesHoldEveryCharacterTheGameShows) {
  std::ifstream in(kFontDir + "/characters.txt", std::ios::binary);
  const std::string utf8((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(utf8.size(), 300u);
  if (!TTF_WasInit()) {
    ASSERT_EQ(TTF_Init(), 0);
  }
  for (const char* file : {kGameFontRegular, kGameFontBold}) {
    TTF_Font* face = TTF_OpenFont((kFontDir + "/" + file).c_str(), 16);
    ASSERT_NE(face, nullptr) << file << ": " << TTF_GetError();
    std::string missing;
    for (size_t i = 0; i < utf8.size();) {
      const unsigned char c = utf8[i];
      const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
      for (int k = 1; k < n; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
      if (!TTF_GlyphIsProvided32(face, cp)) missing += utf8.substr(i, n);
      i += n;
    }
    EXPECT_EQ(missing, "") << file;
    TTF_CloseFont(face);
  }
}

}  // namespace
}  // namespace eng::desktop
