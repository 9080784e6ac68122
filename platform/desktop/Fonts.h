#pragma once
// The Japanese font: the game's own (a cut of Noto Sans CJK JP made at build
// time), else one found with fontconfig and checked for Japanese glyphs; and
// one SDL2_ttf face of it, sized for each use.

#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace eng::desktop {

struct FontChoice {
  std::string file;
  int index = 0;  // face inside a collection (.ttc)
  std::string family;
};

// The game's own font files, in a folder beside the game data.
inline constexpr char kGameFontRegular[] = "vornick-jp-Regular.otf";
inline constexpr char kGameFontBold[] = "vornick-jp-Bold.otf";

// The folders findJapaneseFont looks in first for the game's own font, in
// order; to be set before the first lookup. Until set: the build's own font
// folder, for a build that may read its build tree (tests, benchmarks).
void setGameFontFolders(std::vector<std::string> folders);

// The game's own font from the first of those folders that holds both
// faces, read without loading fontconfig's configuration (usePictureFonts
// hands it to fontconfig later). Without it (a run from the source tree
// before the font is built): Noto Sans CJK JP, then
// VL PGothic / VL Gothic, then any font that fontconfig lists for Japanese;
// each must hold あ, ア and 漢. False with a message naming the Debian package
// to install when none does. The result is kept for the process.
bool findJapaneseFont(FontChoice& out, std::string& error);

// Before librsvg draws the first picture: the game's own font (when
// findJapaneseFont finds it) is added to fontconfig's current configuration,
// both faces, and preferred for sans-serif there, so that the text inside
// pictures has the same glyphs as the labels (the system's fonts are not
// needed). Done once; a start whose rasters all come from disk never loads
// fontconfig's configuration.
void usePictureFonts();

class FontCache {
 public:
  explicit FontCache(FontChoice choice);
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // The face set to `px` pixels per em (clamped to 1..1000), valid until the
  // next call; null if it cannot be opened, with the reason in error(). One
  // face serves every size: a CJK face costs megabytes each.
  TTF_Font* face(int px);
  // Width in pixels of a UTF-8 run at `px`.
  int width(const std::string& utf8, int px);
  const FontChoice& choice() const { return choice_; }
  const std::string& error() const { return error_; }

 private:
  FontChoice choice_;
  TTF_Font* face_ = nullptr;
  int size_ = 0;
  bool failed_ = false;
  std::string error_;
};

}  // namespace eng::desktop
