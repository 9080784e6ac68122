// Japanese line breaking against real texts of the game, with a measure that
// gives every character one unit, so that widths count characters.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "IcuBreaks.h"
#include "text/LineBreak.h"

namespace eng::desktop {
namespace {

using text::breakLines;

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

// Break positions as the text cut at each of them, for readable failures.
std::string cuts(const std::string& t, const std::vector<text::BreakAt>& breaks) {
  std::string out;
  size_t from = 0;
  for (auto& b : breaks) {
    out += t.substr(from, b.pos - from) + (b.hard ? "¦" : "|");
    from = b.pos;
  }
  return out;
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

// Both renderers break labels by the engine's own rules, which must find
// exactly the places ICU finds in every text of the game and in the cases
// where the two kinds of rule could part.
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
