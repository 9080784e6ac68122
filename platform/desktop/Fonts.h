#pragma once
// The Japanese font, found at run time with fontconfig and checked for
// Japanese glyphs, and one SDL2_ttf face of it, sized for each use.

#include <string>

typedef struct _TTF_Font TTF_Font;

namespace eng::desktop {

struct FontChoice {
  std::string file;
  int index = 0;  // face inside a collection (.ttc)
  std::string family;
};

// Prefers Noto Sans CJK JP, then VL PGothic / VL Gothic, then any font that
// fontconfig lists for Japanese; each must hold あ, ア and 漢. False with a
// message naming the Debian package to install when none does. The result is
// kept for the process.
bool findJapaneseFont(FontChoice& out, std::string& error);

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
