#include "text/LineBreak.h"

#include <algorithm>

#include "text/Phrases.h"
#include "text/Utf8.h"

namespace eng::text {

namespace {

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

// Whether [from, to) shows exactly one character, spaces at its end aside.
bool oneCharacter(const std::string& s, size_t from, size_t to) {
  to = trimEnd(s, from, to);
  if (from >= to) return false;
  decodeNext(s, from);
  return from == to;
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
    const char32_t c = decodeNext(s, i);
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

std::vector<BreakAt> japaneseBreaks(const std::string& s) {
  std::vector<BreakAt> out = strictJapaneseBreaks(s);
  // The model reads one paragraph at a time: a newline ends a phrase anyway.
  std::vector<size_t> bounds;
  for (size_t from = 0; from < s.size();) {
    size_t to = s.find_first_of("\r\n", from);
    if (to == std::string::npos) to = s.size();
    for (size_t b : phraseBoundaries(std::string_view(s).substr(from, to - from))) bounds.push_back(from + b);
    from = to + 1;
  }
  for (BreakAt& b : out) {
    if (b.hard || b.pos == s.size() || trimEnd(s, 0, b.pos) < b.pos) continue;
    b.insidePhrase = !std::binary_search(bounds.begin(), bounds.end(), b.pos);
  }
  return out;
}

std::vector<std::string> fillLines(const std::string& s, const std::vector<BreakAt>& breaks, float width,
                                   const MeasureFn& measure) {
  std::vector<std::string> lines;
  if (s.empty() || breaks.empty()) return lines;
  auto sub = [&](size_t from, size_t to) { return s.substr(from, to - from); };
  auto fits = [&](size_t from, size_t to) {
    const size_t visible = trimEnd(s, from, to);
    return visible <= from || measure(sub(from, visible)) <= width;
  };
  // A line as [from, to) of the text; spaces at its end are dropped when it
  // is written out.
  struct Span {
    size_t from, to;
  };
  std::vector<Span> spans;

  size_t first = 0;  // the paragraph's first break
  size_t paraStart = 0;
  // Paragraph by paragraph; a newline at the text's end starts none.
  while (first < breaks.size()) {
    size_t last = first;  // its hard break, or the text's end
    while (last + 1 < breaks.size() && !breaks[last].hard) ++last;
    size_t paraEnd = breaks[last].pos;
    if (breaks[last].hard)
      while (paraEnd > paraStart && (s[paraEnd - 1] == '\n' || s[paraEnd - 1] == '\r')) --paraEnd;

    // Where a line may end inside [from, to), then `to`: at phrase ends
    // (level 0), at every allowed break (1), between any two characters (2).
    auto cuts = [&](int level, size_t from, size_t to) {
      std::vector<size_t> out;
      if (level < 2) {
        for (size_t k = first; k < last; ++k)
          if (breaks[k].pos > from && breaks[k].pos < to && (level == 1 || !breaks[k].insidePhrase))
            out.push_back(breaks[k].pos);
      } else {
        for (size_t i = from; decodeNext(s, i), i < to;) out.push_back(i);
      }
      out.push_back(to);
      return out;
    };
    // Fills lines greedily from `lineStart` up to `to` at the places of
    // `level`; a piece wider than the line alone goes to the next level.
    // Returns where the last, still open line starts.
    std::function<size_t(size_t, size_t, int)> fill = [&](size_t lineStart, size_t to, int level) {
      size_t fitEnd = lineStart;
      for (size_t b : cuts(level, lineStart, to)) {
        if (fits(lineStart, b)) {
          fitEnd = b;
          continue;
        }
        if (fitEnd > lineStart) {
          spans.push_back({lineStart, fitEnd});
          lineStart = fitEnd;
        }
        if (level < 2 && !fits(lineStart, b)) lineStart = fill(lineStart, b, level + 1);
        fitEnd = b;
      }
      return lineStart;
    };

    const size_t paraFirstLine = spans.size();
    spans.push_back({width > 0 ? fill(paraStart, paraEnd, 0) : paraStart, paraEnd});
    // A single character alone on the paragraph's last line takes the last
    // phrase of the line before along, if both fit on one line and the line
    // before keeps more than one character.
    if (spans.size() - paraFirstLine >= 2) {
      Span& end = spans.back();
      Span& before = spans[spans.size() - 2];
      if (oneCharacter(s, end.from, end.to)) {
        for (size_t k = last; k-- > first;) {
          const BreakAt& b = breaks[k];
          if (b.pos >= end.from || b.insidePhrase) continue;
          if (b.pos > before.from && !oneCharacter(s, before.from, b.pos) && fits(b.pos, end.to))
            before.to = end.from = b.pos;
          break;
        }
      }
    }
    first = last + 1;
    paraStart = breaks[last].pos;
  }
  for (const Span& l : spans) lines.push_back(sub(l.from, trimEnd(s, l.from, l.to)));
  return lines;
}

}  // namespace eng::text
