#include "text/LineBreak.h"

#include <algorithm>

namespace eng::text {

namespace {

// Decodes the code point at `i` and moves `i` past it; a malformed byte reads
// as itself so that nothing is lost.
char32_t next(const std::string& s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  if (len == 1 || i + len > s.size()) {
    ++i;
    return b;
  }
  char32_t c = b & (0x7F >> len);
  for (int k = 1; k < len; ++k) c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return c;
}

enum class Kind {
  Newline,
  Space,       // a line may end after it; never starts one
  Close,       // never starts a line: closing punctuation, small kana, ー, 々 …
  Open,        // never ends a line: opening brackets and quotes
  Word,        // ASCII letters and digits: kept together
  AsciiClose,  // ! ? , . : ; / never start a line and hold to a word after them ("1/3", "3.14")
  Punct,       // other ASCII signs: start a line only after a space
  Ideograph    // everything else: a line may end on either side
};

bool in(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

Kind kindOf(char32_t c) {
  if (c == U'\n' || c == U'\r') return Kind::Newline;
  // The ideographic space breaks as a space does.
  if (c == U' ' || c == U'\t' || c == U'\u3000') return Kind::Space;
  if (c == U'(' || c == U'[' || c == U'{') return Kind::Open;
  if ((c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return Kind::Word;
  if (c == U')' || c == U']' || c == U'}') return Kind::Close;
  if (in(c, U"!?,.:;/")) return Kind::AsciiClose;
  if (c > U' ' && c < 0x7F) return Kind::Punct;
  // Small kana, the long-vowel and iteration marks, closing brackets and
  // punctuation, full-width and ASCII alike.
  static constexpr std::u32string_view kClose =
      U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿｧｨｩｪｫｯｬｭｮｰー〜～"
      U"ゝゞヽヾ々〻・･、。，．！？：；）］｝」』】〕〉》〙〗〟’”｣％‐–…‥";
  static constexpr std::u32string_view kOpen = U"([{（［｛「『【〔〈《〘〖〝‘“｢";
  if (in(c, kClose)) return Kind::Close;
  if (in(c, kOpen)) return Kind::Open;
  return Kind::Ideograph;
}

// May a line end between a character of kind `a` and one of kind `b`?
bool mayBreak(Kind a, Kind b) {
  if (b == Kind::Close || b == Kind::AsciiClose || b == Kind::Space || b == Kind::Newline) return false;
  if (a == Kind::Open) return false;
  if (a == Kind::Space) return true;
  if (b == Kind::Punct) return false;
  const bool ascii = a == Kind::Word || a == Kind::Punct || a == Kind::AsciiClose;
  if (ascii && (b == Kind::Word || b == Kind::Open)) return false;
  return true;
}

// Index past the last character of [from, to) that is not a space (ASCII
// space, tab, U+3000): spaces are dropped at a line's end.
size_t trimEnd(const std::string& s, size_t from, size_t to) {
  while (to > from) {
    if (s[to - 1] == ' ' || s[to - 1] == '\t')
      --to;
    else if (to - from >= 3 && s.compare(to - 3, 3, "\xE3\x80\x80") == 0)  // U+3000
      to -= 3;
    else
      break;
  }
  return to;
}

}  // namespace

std::vector<BreakAt> strictJapaneseBreaks(const std::string& s) {
  std::vector<BreakAt> out;
  size_t i = 0;
  bool havePrev = false;
  Kind prev = Kind::Ideograph;
  char32_t prevChar = 0;
  while (i < s.size()) {
    const size_t at = i;
    const char32_t c = next(s, i);
    const Kind k = kindOf(c);
    if (havePrev) {
      if (prev == Kind::Newline) {
        // "\r\n" is one line end.
        if (!(prevChar == U'\r' && c == U'\n')) out.push_back({at, true});
      } else if (mayBreak(prev, k)) {
        out.push_back({at, false});
      }
    }
    havePrev = true;
    prev = k;
    prevChar = c;
  }
  if (!s.empty()) out.push_back({s.size(), prev == Kind::Newline});
  return out;
}

std::vector<std::string> fillLines(const std::string& s, const std::vector<BreakAt>& breaks, float width,
                                   const MeasureFn& measure) {
  std::vector<std::string> lines;
  if (s.empty()) return lines;
  auto sub = [&](size_t from, size_t to) { return s.substr(from, to - from); };
  // Splits one run with no break that is too wide between code points.
  auto splitByChars = [&](size_t from, size_t to, size_t& lineStart) {
    size_t i = from;
    while (i < to) {
      size_t n = i;
      next(s, n);
      if (i > lineStart && measure(sub(lineStart, n)) > width) {
        lines.push_back(sub(lineStart, i));
        lineStart = i;
      }
      i = n;
    }
  };

  size_t lineStart = 0;
  size_t fitEnd = 0;  // end of the text known to fit on the current line
  size_t prev = 0;
  for (const BreakAt& b : breaks) {
    size_t segEnd = b.pos;
    if (b.hard)
      while (segEnd > prev && (s[segEnd - 1] == '\n' || s[segEnd - 1] == '\r')) --segEnd;
    if (width > 0) {
      const size_t visibleEnd = trimEnd(s, lineStart, segEnd);
      if (visibleEnd > lineStart && measure(sub(lineStart, visibleEnd)) > width) {
        if (fitEnd > lineStart) {
          // The segment moves to a new line.
          lines.push_back(sub(lineStart, trimEnd(s, lineStart, fitEnd)));
          lineStart = prev;
        }
        const size_t segVisible = trimEnd(s, lineStart, segEnd);
        if (segVisible > lineStart && measure(sub(lineStart, segVisible)) > width)
          splitByChars(lineStart, segVisible, lineStart);
      }
    }
    fitEnd = segEnd;
    if (b.hard) {
      lines.push_back(sub(lineStart, trimEnd(s, lineStart, segEnd)));
      lineStart = fitEnd = b.pos;
    }
    prev = b.pos;
  }
  if (lineStart < s.size()) lines.push_back(sub(lineStart, trimEnd(s, lineStart, s.size())));
  return lines;
}

}  // namespace eng::text
