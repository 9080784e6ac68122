// Japanese line breaking against real texts of the game, with a measure that
// gives every character one unit, so that widths count characters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/LineBreak.h"

namespace eng::desktop {
namespace {

// Code points in a UTF-8 run.
float chars(const std::string& s) {
  float n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (auto& l : lines) out += l;
  return out;
}

std::string firstChar(const std::string& s) {
  size_t n = 1;
  while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  return s.substr(0, n);
}

const char* const kHint = "机の左の引き出しを開けるヒントは壁に貼られている計算式だ。正しい計算式はどれだろうか？";
const char* const kPoster = "ポスターの後ろに隠されている４つの数字の内、一番左は８だ";
const char* const kReset = "今までのデータがすべて消去されます。本当に最初からやり直しますか？";

TEST(LineBreak, GameTextsFillTheWidthAndKeepStrictRules) {
  // Characters that strict Japanese rules never put at the start of a line.
  const std::vector<std::string> noStart = {"。", "、", "ー", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ", "ゃ", "ゅ", "ょ",
                                            "ァ", "ィ", "ゥ", "ェ", "ォ", "ッ", "ャ", "ュ", "ョ", "？", "！", "）"};
  for (const char* text : {kHint, kPoster, kReset}) {
    for (float width = 3; width <= 24; ++width) {
      SCOPED_TRACE(std::string(text) + " at width " + std::to_string(int(width)));
      const auto lines = breakLines(text, width, chars);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(joined(lines), text);  // nothing lost, nothing added
      for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(chars(lines[i]), width) << lines[i];
        if (i == 0) continue;
        for (auto& c : noStart) EXPECT_NE(firstChar(lines[i]), c) << "line " << i << ": " << lines[i];
      }
      // Greedy filling: a line ends early only where the next one could not
      // start one character sooner; no line but the last is shorter than
      // width minus the longest kinsoku run we allow (two characters).
      for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_GE(chars(lines[i]), width - 2) << lines[i];
    }
  }
}

TEST(LineBreak, HintAtTheWidthOfItsBox) {
  const auto lines = breakLines(kHint, 15, chars);
  // Lines are filled: 正 joins the second line after 。.
  const std::vector<std::string> want = {"机の左の引き出しを開けるヒント", "は壁に貼られている計算式だ。正",
                                         "しい計算式はどれだろうか？"};
  EXPECT_EQ(lines, want);
}

TEST(LineBreak, StrictRulesWhereAPlainFillWouldBreakThem) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"あいうえお。かき", 5, {"あいうえ", "お。かき"}},  // 。 takes its character along
      {"あいうえお、かき", 5, {"あいうえ", "お、かき"}},
      {"あいうえおーかき", 5, {"あいうえ", "おーかき"}},  // the long vowel mark
      {"あいうえちょっと", 5, {"あいうえ", "ちょっと"}},  // small kana ょ and っ
      {"あいうえオッケー", 5, {"あいうえ", "オッケー"}},
      {"合計は12345円", 5, {"合計は", "12345", "円"}},  // the number is not cut
  };
  for (const Case& c : cases) EXPECT_EQ(breakLines(c.text, c.width, chars), c.want) << c.text;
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

TEST(LineBreak, NewlinesEmptyTextNoWrapAndOverlongRuns) {
  EXPECT_TRUE(breakLines("", 10, chars).empty());
  EXPECT_EQ(breakLines("はい\nいいえ", 10, chars), (std::vector<std::string>{"はい", "いいえ"}));
  EXPECT_EQ(breakLines("一\n\n二", 10, chars), (std::vector<std::string>{"一", "", "二"}));
  // No width: only newlines break.
  EXPECT_EQ(breakLines(kPoster, 0, chars), (std::vector<std::string>{kPoster}));
  // A run with no break opportunity is cut between characters as a last
  // resort rather than overflowing the box.
  EXPECT_EQ(breakLines("abcdefghij", 4, chars), (std::vector<std::string>{"abcd", "efgh", "ij"}));
  // Spaces at a line's end are not kept.
  EXPECT_EQ(breakLines("open the door", 9, chars), (std::vector<std::string>{"open the", "door"}));
}

}  // namespace
}  // namespace eng::desktop
