#include "desktop/Fonts.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cerrno>  // program_invocation_short_name

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <mutex>

namespace eng::desktop {

namespace {

// Hiragana, katakana and a kanji: a font without them would draw boxes.
bool hasJapanese(FcPattern* font) {
  FcCharSet* cs = nullptr;
  // The charset still belongs to the pattern, so it is not destroyed here.
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
  for (FcChar32 c : {0x3042u /* あ */, 0x30A2u /* ア */, 0x6F22u /* 漢 */, 0x3002u /* 。 */})
    if (!FcCharSetHasChar(cs, c)) return false;
  return true;
}

bool fromPattern(FcPattern* font, FontChoice& out) {
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  int index = 0;
  // A pattern without a file is refused, while a missing index or family just leaves 0 or an empty
  // name. The strings point into the pattern and are copied into `out`, so the caller may destroy
  // the pattern afterwards.
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  FcPatternGetString(font, FC_FAMILY, 0, &family);
  out = {reinterpret_cast<const char*>(file), index, family ? reinterpret_cast<const char*>(family) : ""};
  return true;
}

// The regular face of `family` if fontconfig really has it (FcFontMatch always
// returns something, so the family is compared).
bool matchFamily(const char* family, FontChoice& out) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddString(pat, FC_STYLE, reinterpret_cast<const FcChar8*>("Regular"));
  // Both substitutions must run before FcFontMatch: they apply the user's configuration and fill
  // in the defaults the match relies on.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* font = FcFontMatch(nullptr, pat, &res);
  bool ok = false;
  if (font) {
    // A font can carry several family names, for instance one per language, so each is compared
    // until the index runs out.
    for (int i = 0;; ++i) {
      FcChar8* f = nullptr;
      if (FcPatternGetString(font, FC_FAMILY, i, &f) != FcResultMatch) break;
      if (std::string(reinterpret_cast<const char*>(f)) == family) ok = true;
    }
    // Must come before the font is destroyed. `out` stays untouched unless name and glyphs both
    // pass.
    ok = ok && hasJapanese(font) && fromPattern(font, out);
    FcPatternDestroy(font);
  }
  FcPatternDestroy(pat);
  return ok;
}

// Any font listed for Japanese that has the glyphs.
bool anyJapanese(FontChoice& out) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
  // FcFontList fills in just the properties named here; without FC_CHARSET hasJapanese() would
  // refuse every font.
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_CHARSET, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  bool ok = false;
  for (int i = 0; set && i < set->nfont && !ok; ++i) ok = hasJapanese(set->fonts[i]) && fromPattern(set->fonts[i], out);
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return ok;
}

std::mutex foldersMutex;

std::vector<std::string>& gameFontFolders() {
  static std::vector<std::string> folders{
#ifdef VORNICK_BUILD_FONTS
      VORNICK_BUILD_FONTS
#endif
  };
  return folders;
}

// The family of a font file; empty if it cannot be read. (The game's own font
// holds only the characters the game draws: no check for others.)
std::string familyOf(const std::string& file) {
  int count = 0;
  FcPattern* font = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &count);
  if (!font) return "";
  FcChar8* family = nullptr;
  std::string out;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family)
    out = reinterpret_cast<const char*>(family);
  FcPatternDestroy(font);
  return out;
}

// The game's own font in `dir`: both faces there, of the same family. Read
// with FreeType only: fontconfig's configuration is not loaded for it.
bool gameFontIn(const std::string& dir, FontChoice& out) {
  const std::string regular = dir + "/" + kGameFontRegular;
  const std::string bold = dir + "/" + kGameFontBold;
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_regular_file(regular, ec) || !std::filesystem::is_regular_file(bold, ec))
    return false;
  const std::string family = familyOf(regular);
  if (family.empty() || family.find_first_of("<>&\"") != std::string::npos || familyOf(bold) != family) return false;
  out = {regular, 0, family};
  return true;
}

// Both faces of the game's font added to fontconfig's current configuration,
// its family put first for sans-serif (the pictures ask for sans-serif).
bool addToFontconfig(const FontChoice& regular) {
  const std::string bold = std::filesystem::path(regular.file).replace_filename(kGameFontBold).string();
  FcConfig* config = FcConfigGetCurrent();
  if (!config || !FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(regular.file.c_str())) ||
      !FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(bold.c_str())))
    return false;
  const std::string rule =
      "<?xml version=\"1.0\"?><fontconfig><match target=\"pattern\"><test name=\"family\"><string>sans-serif"
      "</string></test><edit name=\"family\" mode=\"prepend_first\" binding=\"strong\"><string>" +
      regular.family + "</string></edit></match></fontconfig>";
  FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rule.c_str()), FcFalse);
  return true;
}

bool gameFontFound = false;  // findJapaneseFont found the game's own font

}  // namespace

void setGameFontFolders(std::vector<std::string> folders) {
  std::lock_guard lock(foldersMutex);
  gameFontFolders() = std::move(folders);
}

bool findJapaneseFont(FontChoice& out, std::string& error) {
  static std::once_flag once;
  static FontChoice found;
  static std::string failure;
  std::call_once(once, [] {
    std::string tried;
    {
      std::lock_guard lock(foldersMutex);
      for (const std::string& dir : gameFontFolders()) {
        if ((gameFontFound = gameFontIn(dir, found))) return;
        tried += (tried.empty() ? "" : ", ") + dir;
      }
    }
    // Only without the game's own font: fontconfig reads its whole
    // configuration here.
    if (!FcInit()) {
      failure = "fontconfig could not be initialised; install the Debian package fontconfig";
      return;
    }
    for (const char* family : {"Noto Sans CJK JP", "VL PGothic", "VL Gothic"})
      if (matchFamily(family, found)) return;
    if (anyJapanese(found)) return;
    found = {};
    failure = std::string("no Japanese font found: the game's own (") + kGameFontRegular + ") is not in " +
              (tried.empty() ? "any folder" : tried) +
              ", and fontconfig lists none with hiragana, katakana and kanji; reinstall the game, or install the "
              "Debian package fonts-noto-cjk";
  });
  if (found.file.empty()) {
    error = failure;
    return false;
  }
  out = found;
  return true;
}

void usePictureFonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    FontChoice font;
    std::string error;
    if (!findJapaneseFont(font, error) || !gameFontFound) return;
    if (!addToFontconfig(font))
      std::cerr << program_invocation_short_name << ": fontconfig did not take the game's font " << font.file
                << "; the text inside pictures is drawn with another\n";
  });
}

FontCache::FontCache(FontChoice choice) : choice_(std::move(choice)) {
  if (!TTF_WasInit()) TTF_Init();
}

FontCache::~FontCache() {
  if (face_) TTF_CloseFont(face_);
}

TTF_Font* FontCache::face(int px) {
  px = std::clamp(px, 1, 1000);
  if (!face_ && !failed_) {
    face_ = TTF_OpenFontIndex(choice_.file.c_str(), px, choice_.index);
    if (!face_) {
      failed_ = true;
      error_ = "cannot open the font " + choice_.file + ": " + TTF_GetError();
      return nullptr;
    }
    // Light hinting keeps kana shapes close to the designed outlines.
    TTF_SetFontHinting(face_, TTF_HINTING_LIGHT);
    size_ = px;
  }
  if (!face_) return nullptr;
  // If resizing fails, size_ keeps its old value and failed_ stays false, so the next call tries
  // again. A failed open, by contrast, is not retried.
  if (px != size_) {
    if (TTF_SetFontSize(face_, px) != 0) {
      error_ = "cannot size the font " + choice_.file + ": " + TTF_GetError();
      return nullptr;
    }
    size_ = px;
  }
  return face_;
}

int FontCache::width(const std::string& utf8, int px) {
  TTF_Font* f = face(px);
  int w = 0, h = 0;
  if (!f || TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) return 0;
  return w;
}

}  // namespace eng::desktop
