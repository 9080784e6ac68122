// Japanese line breaking against real texts of the game, with a measure that
// gives every character one unit, so that widths count characters: lines end
// between phrases (BudouX's model) at places the strict rules allow (ICU's
// "ja@lb=strict" is the reference for those).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "IcuBreaks.h"
#include "text/LineBreak.h"
#include "text/Phrases.h"

namespace eng::desktop {
namespace {

using text::breakLines;
using text::fillLines;
using text::strictJapaneseBreaks;

// Code points in a UTF-8 run.
float chars(const std::string& s) {
  float n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

const char* const kHint = "机の左の引き出しを開けるヒントは壁に貼られている計算式だ。正しい計算式はどれだろうか？";
const char* const kPoster = "ポスターの後ろは調べただろうか？まだ調べていなければ何度か調べてみよう";

// `utf8` cut at `at`, for readable failures.
std::string cutAt(const std::string& utf8, const std::vector<size_t>& at) {
  std::string out;
  size_t from = 0;
  for (size_t b : at) {
    out += utf8.substr(from, b - from) + "|";
    from = b;
  }
  return out + utf8.substr(from);
}

// The phrases as BudouX's own parser gives them for the same model: any
// feature read at the wrong offset moves some of these boundaries.
TEST(LineBreak, PhrasesAsTheModelSegmentsThem) {
  const char* const want[] = {
      "机の|左の|引き出しを|開ける|ヒントは|壁に|貼られている|計算式だ。|正しい|計算式は|どれだろうか？",
      "ポスターの|後ろは|調べただろうか？|まだ|調べていなければ|何度か|調べてみよう",
      "二つ目の|部屋の|壁の|仕掛けを|解く|ヒントは|3か|所ある",
      "扉に|緑、|赤、|青の|石を|はめるてみると。。。？",
      "どの|円を|押しても|　色は|順に|進む",
      "デバッグモード: 石三つと|電池を|所持しています",
      "は|い",
      "鍵",
      "",
  };
  for (const std::string w : want) {
    std::string text = w;
    std::erase(text, '|');
    EXPECT_EQ(cutAt(text, text::phraseBoundaries(text)), w);
  }
}

// Breaks as the text cut at each of them, for readable failures.
std::string cuts(const std::string& t, const std::vector<text::BreakAt>& breaks) {
  std::string out;
  size_t from = 0;
  for (auto& b : breaks) {
    out += t.substr(from, b.pos - from) + (b.hard ? "¦" : b.insidePhrase ? "/" : "|");
    from = b.pos;
  }
  return out;
}

TEST(LineBreak, BreaksMarkThoseInsideAPhrase) {
  // | ends a phrase, / is allowed but inside one, ¦ a newline. No break
  // before 。 or ？ and none inside the number, whatever the model says.
  EXPECT_EQ(
      cuts(kHint, text::japaneseBreaks(kHint)),
      "机/の|左/の|引/き/出/し/を|開/け/る|ヒ/ン/ト/は|壁/に|貼/ら/れ/て/い/る|計/算/式/だ。|正/し/い|計/算/式/は|"
      "ど/れ/だ/ろ/う/か？|");
  EXPECT_EQ(cuts("暗証番号は1234です\nopen the door", text::japaneseBreaks("暗証番号は1234です\nopen the door")),
            "暗/証/番/号/は|1234/で/す\n¦open |the |door|");
}

TEST(LineBreak, HintTextsAtTheWidthOfTheirBox) {
  // The hint body holds 17 characters a line.
  EXPECT_EQ(breakLines(kHint, 17, chars),
            (std::vector<std::string>{"机の左の引き出しを開けるヒントは", "壁に貼られている計算式だ。正しい",
                                      "計算式はどれだろうか？"}));
  EXPECT_EQ(breakLines(kPoster, 17, chars), (std::vector<std::string>{"ポスターの後ろは調べただろうか？",
                                                                      "まだ調べていなければ何度か", "調べてみよう"}));
}

TEST(LineBreak, StrictRulesWhereAPlainFillWouldBreakThem) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> want;
  };
  // Every allowed break taken as a phrase's end: only the rules decide.
  const Case cases[] = {
      {"あいうえお。かき", 5, {"あいうえ", "お。かき"}},  // 。 takes its character along
      {"あいうえお、かき", 5, {"あいうえ", "お、かき"}},
      {"あいうえおーかき", 5, {"あいうえ", "おーかき"}},  // the long vowel mark
      {"あいうえちょっと", 5, {"あいうえ", "ちょっと"}},  // small kana ょ and っ
      {"あいうえオッケー", 5, {"あいうえ", "オッケー"}},
      {"合計は12345円", 5, {"合計は", "12345", "円"}},  // the number is not cut
      {"あいう「鍵」", 4, {"あいう", "「鍵」"}},        // 「 does not end a line
  };
  for (const Case& c : cases)
    EXPECT_EQ(fillLines(c.text, strictJapaneseBreaks(c.text), c.width, chars), c.want) << c.text;
}

TEST(LineBreak, PhrasesWiderThanTheLine) {
  // 貼られている does not fit in 5: it alone breaks inside, where the rules
  // allow; the phrases around it stay whole.
  EXPECT_EQ(breakLines("壁に貼られている計算式だ。", 5, chars),
            (std::vector<std::string>{"壁に", "貼られてい", "る", "計算式だ。"}));
  // A run with no allowed break is cut between characters as a last resort
  // rather than overflowing the box.
  EXPECT_EQ(breakLines("abcdefghij", 4, chars), (std::vector<std::string>{"abcd", "efgh", "ij"}));
}

TEST(LineBreak, NoSingleCharacterAloneOnALastLine) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      // か would stand alone: お comes down to it.
      {"あいうえおか", 5, {"あいうえ", "おか"}},
      // The same in each paragraph; a paragraph of one line is left alone.
      {"あいうえおか\nき", 5, {"あいうえ", "おか", "き"}},
      // The line before is one word: nothing can come down.
      {"合計は12345円", 5, {"合計は", "12345", "円"}},
      // Moving い down would leave あ alone in its place.
      {"あい\nう", 1, {"あ", "い", "う"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fillLines(c.text, strictJapaneseBreaks(c.text), c.width, chars), c.want) << c.text;
  // With the model's phrases: the whole of 次の comes down to 色.
  EXPECT_EQ(breakLines("押すたびに　次の色", 8, chars), (std::vector<std::string>{"押すたびに", "次の色"}));
}

TEST(LineBreak, NewlinesEmptyTextAndNoWrap) {
  EXPECT_TRUE(breakLines("", 10, chars).empty());
  EXPECT_EQ(breakLines("はい\nいいえ", 10, chars), (std::vector<std::string>{"はい", "いいえ"}));
  EXPECT_EQ(breakLines("一\n\n二", 10, chars), (std::vector<std::string>{"一", "", "二"}));
  EXPECT_EQ(breakLines("一\r\n二\n", 10, chars), (std::vector<std::string>{"一", "二"}));
  // No width: only newlines break.
  EXPECT_EQ(breakLines(kPoster, 0, chars), (std::vector<std::string>{kPoster}));
  // Spaces at a line's end are not kept.
  EXPECT_EQ(breakLines("open the door", 9, chars), (std::vector<std::string>{"open the", "door"}));
}

TEST(LineBreak, NumbersStayWhole) {
  const std::string text = "暗証番号は1234で、答えは3.14だ";
  for (float width = 5; width <= 12; ++width) {
    const auto lines = breakLines(text, width, chars);
    bool whole = false, pi = false;
    for (auto& l : lines) {
      whole |= l.find("1234") != std::string::npos;
      pi |= l.find("3.14") != std::string::npos;
    }
    EXPECT_TRUE(whole && pi) << "width " << width;
  }
}

// Every text the game can show: the scene's labels and the components'
// string literals holding anything beyond ASCII.
std::vector<std::string> gameTexts() {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  const fs::path assets = VORNICK_ASSET_DIR;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      for (auto& [k, v] : j.items()) {
        if (k == "text" && v.is_string()) out.push_back(v.get<std::string>());
        walk(v);
      }
    } else if (j.is_array()) {
      for (auto& v : j) walk(v);
    }
  };
  for (auto& f : fs::directory_iterator(assets / "Scene")) {
    std::ifstream in(f.path());
    walk(nlohmann::json::parse(in));
  }
  const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
  // The components' messages and the engine's own (the save warning).
  std::vector<fs::path> sources;
  for (const fs::path& dir : {assets / "Scripts", assets / ".." / "platform" / "engine"})
    for (auto& f : fs::recursive_directory_iterator(dir)) sources.push_back(f.path());
  for (const fs::path& f : sources) {
    if (f.extension() != ".cpp" && f.extension() != ".h") continue;
    std::ifstream in(f);
    const std::string code((std::istreambuf_iterator<char>(in)), {});
    for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it) {
      std::string t = (*it)[1];
      for (size_t at; (at = t.find("\\n")) != std::string::npos;) t.replace(at, 2, "\n");
      if (std::any_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        out.push_back(t);
    }
  }
  return out;
}

// Characters of `s` but the spaces at its end, which a line does not show.
float shown(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  while (s.size() >= 3 && s.compare(s.size() - 3, 3, "\u3000") == 0) s.resize(s.size() - 3);
  return chars(s);
}

// A line of a label as a part of its text: [from, to), and whether a
// newline ends it.
struct Placed {
  size_t from, to;
  bool hard;
};

// Finds `lines` in `t` one after the other: only spaces at a line's end and
// newlines may lie between them.
std::vector<Placed> place(const std::string& t, const std::vector<std::string>& lines) {
  std::vector<Placed> out;
  size_t at = 0;
  for (const std::string& l : lines) {
    EXPECT_EQ(t.compare(at, l.size(), l), 0) << "not the text's next part: " << l;
    Placed p{at, at + l.size(), false};
    at = p.to;
    for (;;) {
      if (at < t.size() && (t[at] == ' ' || t[at] == '\t'))
        ++at;
      else if (t.compare(at, 3, "\u3000") == 0)
        at += 3;
      else
        break;
    }
    if (t.compare(at, 2, "\r\n") == 0)
      at += 2, p.hard = true;
    else if (at < t.size() && (t[at] == '\n' || t[at] == '\r'))
      ++at, p.hard = true;
    out.push_back(p);
  }
  EXPECT_EQ(at, t.size()) << "text left over";
  return out;
}

// Every text of the game at every width from 3 to 30 characters: nothing
// lost; no line wider than the box but a single character; every line end an
// allowed break (ICU's) and a phrase's end, except inside a run or a phrase
// wider than the line by itself; each line filled with as many whole phrases
// as fit; no single character alone on a last line where the last phrase of
// the line before could come down to it.
TEST(LineBreak, EveryGameTextBreaksBetweenPhrases) {
  const auto texts = gameTexts();
  ASSERT_GT(texts.size(), 40u);
  for (const std::string& t : texts) {
    std::vector<size_t> legal, phrases;
    for (const auto& b : icuStrictBreaks(t)) legal.push_back(b.pos);
    for (const auto& b : text::japaneseBreaks(t))
      if (!b.insidePhrase) phrases.push_back(b.pos);
    auto has = [](const std::vector<size_t>& v, size_t p) { return std::binary_search(v.begin(), v.end(), p); };
    // Width of the run from the last place of `v` before `p` to the first
    // one after it.
    auto runAround = [&](const std::vector<size_t>& v, size_t p) {
      auto to = std::upper_bound(v.begin(), v.end(), p);
      const size_t from = to == v.begin() ? 0 : *(to - 1);
      std::string run = t.substr(from, (to == v.end() ? t.size() : *to) - from);
      while (!run.empty() && (run.back() == '\n' || run.back() == '\r')) run.pop_back();
      return shown(run);
    };
    for (float width = 3; width <= 30; ++width) {
      SCOPED_TRACE(t + " at width " + std::to_string(int(width)));
      const auto lines = breakLines(t, width, chars);
      const auto placed = place(t, lines);
      for (size_t i = 0; i < placed.size(); ++i) {
        const Placed& l = placed[i];
        EXPECT_TRUE(chars(lines[i]) <= width || chars(lines[i]) == 1) << lines[i];
        if (l.hard || i + 1 == placed.size()) continue;
        const Placed& next = placed[i + 1];
        const size_t p = next.from;
        EXPECT_TRUE(has(legal, p) || runAround(legal, p) > width) << "not an allowed break after " << lines[i];
        EXPECT_TRUE(has(phrases, p) || runAround(phrases, p) > width) << "inside a phrase after " << lines[i];
        const bool lastOfParagraph = next.hard || i + 2 == placed.size();
        if (!lastOfParagraph && has(phrases, p)) {
          const size_t more = *std::upper_bound(phrases.begin(), phrases.end(), p);
          if (more <= next.to) {
            EXPECT_GT(chars(t.substr(l.from, more - l.from)), width) << lines[i] << " has room";
          }
        }
        if (lastOfParagraph && chars(lines[i + 1]) == 1) {
          // The last phrase of this line, with the lone character after it.
          auto q = std::lower_bound(phrases.begin(), phrases.end(), p);
          const bool canMove = q != phrases.begin() && *(q - 1) > l.from &&
                               shown(t.substr(l.from, *(q - 1) - l.from)) > 1 &&
                               chars(t.substr(*(q - 1), next.to - *(q - 1))) <= width;
          EXPECT_FALSE(canMove) << lines[i + 1] << " alone after " << lines[i];
        }
      }
    }
  }
}

// Both renderers break labels by the engine's own rules, whose allowed breaks
// must be exactly the places ICU finds in every text of the game and in the
// cases where the two kinds of rule could part; phrase ends are taken only
// among them.
TEST(LineBreak, OwnRulesAgreeWithIcuOnEveryGameText) {
  auto texts = gameTexts();
  ASSERT_GT(texts.size(), 40u);
  for (const char* t : {"「鍵」を使った。", "（赤）と（青）", "ドアが開いた！次へ", "答えは3.14だ", "ABC def",
                        "全角　空白", "一\r\n二", "電池ー4本", "あっ、ぁ…", "2本の鍵", "数字は4つ？", "end.\n"})
    texts.push_back(t);
  for (const std::string& t : texts) EXPECT_EQ(cuts(t, text::strictJapaneseBreaks(t)), cuts(t, icuStrictBreaks(t)));
}

}  // namespace
}  // namespace eng::desktop
