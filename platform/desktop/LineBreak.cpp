#include "desktop/LineBreak.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/rbbi.h>
#include <unicode/unistr.h>

#include <memory>
#include <stdexcept>

namespace eng::desktop {

namespace {

std::string toUtf8(const icu::UnicodeString& s, int32_t from, int32_t to) {
  std::string out;
  s.tempSubStringBetween(from, to).toUTF8String(out);
  return out;
}

bool isSpace(UChar c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

// The line iterator is costly to build; one per thread is kept.
icu::BreakIterator& lineIterator() {
  thread_local std::unique_ptr<icu::BreakIterator> it = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> b(icu::BreakIterator::createLineInstance(icu::Locale("ja@lb=strict"), status));
    if (U_FAILURE(status) || !b)
      throw std::runtime_error(std::string("ICU line breaking unavailable: ") + u_errorName(status));
    return b;
  }();
  return *it;
}

// Index just past the last character of [from, to) that is not a space.
int32_t trimEnd(const icu::UnicodeString& s, int32_t from, int32_t to) {
  while (to > from && isSpace(s.charAt(to - 1))) --to;
  return to;
}

// Splits one unbreakable run that is too wide between code points.
void splitByChars(const icu::UnicodeString& s, int32_t from, int32_t to, float width, const MeasureFn& measure,
                  std::vector<std::string>& out, int32_t& lineStart) {
  int32_t i = from;
  while (i < to) {
    const int32_t next = s.moveIndex32(i, 1);
    if (i > lineStart && measure(toUtf8(s, lineStart, next)) > width) {
      out.push_back(toUtf8(s, lineStart, i));
      lineStart = i;
    }
    i = next;
  }
}

}  // namespace

std::vector<std::string> breakLines(const std::string& utf8, float width, const MeasureFn& measure) {
  std::vector<std::string> lines;
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  if (text.isEmpty()) return lines;

  icu::BreakIterator& it = lineIterator();
  it.setText(text);

  int32_t lineStart = 0;
  // End of the text that is known to fit on the current line.
  int32_t fitEnd = 0;
  int32_t prev = it.first();
  for (int32_t pos = it.next(); pos != icu::BreakIterator::DONE; prev = pos, pos = it.next()) {
    // A hard break: the segment ends in a line terminator.
    const bool hard = it.getRuleStatus() >= UBRK_LINE_HARD;
    int32_t segEnd = pos;
    if (hard) {
      while (segEnd > prev && (text.charAt(segEnd - 1) == u'\n' || text.charAt(segEnd - 1) == u'\r')) --segEnd;
    }
    if (width > 0) {
      const int32_t visibleEnd = trimEnd(text, lineStart, segEnd);
      if (visibleEnd > lineStart && measure(toUtf8(text, lineStart, visibleEnd)) > width) {
        if (fitEnd > lineStart) {
          // Move the segment to a new line.
          lines.push_back(toUtf8(text, lineStart, trimEnd(text, lineStart, fitEnd)));
          lineStart = prev;
        }
        // Still too wide on its own: split between characters.
        const int32_t segVisible = trimEnd(text, lineStart, segEnd);
        if (segVisible > lineStart && measure(toUtf8(text, lineStart, segVisible)) > width)
          splitByChars(text, lineStart, segVisible, width, measure, lines, lineStart);
      }
    }
    fitEnd = segEnd;
    if (hard) {
      lines.push_back(toUtf8(text, lineStart, trimEnd(text, lineStart, segEnd)));
      lineStart = fitEnd = pos;
    }
  }
  if (lineStart < text.length()) lines.push_back(toUtf8(text, lineStart, trimEnd(text, lineStart, text.length())));
  return lines;
}

}  // namespace eng::desktop
