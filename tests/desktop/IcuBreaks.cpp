/*
 * Runs ICU's strict Japanese line iterator over a text and turns each boundary it reports, the end
 * of the text included, into a UTF-8 byte offset marked hard or soft.
 */
#include "IcuBreaks.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/rbbi.h>
#include <unicode/unistr.h>

#include <memory>
#include <stdexcept>

namespace eng::desktop {

namespace {

// The line iterator is costly to build; one per thread is kept.
icu::BreakIterator& lineIterator() {
  thread_local std::unique_ptr<icu::BreakIterator> it = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> b(icu::BreakIterator::createLineInstance(icu::Locale("ja@lb=strict"), status));
    // A throw here leaves the thread's iterator uninitialized, so the next call tries to build it
    // again.
    if (U_FAILURE(status) || !b)
      throw std::runtime_error(std::string("ICU line breaking unavailable: ") + u_errorName(status));
    return b;
  }();
  return *it;
}

}  // namespace

std::vector<text::BreakAt> icuStrictBreaks(const std::string& utf8) {
  std::vector<text::BreakAt> out;
  const icu::UnicodeString s = icu::UnicodeString::fromUTF8(utf8);
  if (s.isEmpty()) return out;
  icu::BreakIterator& it = lineIterator();
  // The iterator refers to `s` rather than copying it, so `s` must stay unchanged throughout the
  // loop.
  it.setText(s);
  // UTF-16 positions to UTF-8 offsets, walking both together.
  int32_t u16 = 0;
  size_t u8 = 0;
  for (int32_t pos = it.next(); pos != icu::BreakIterator::DONE; pos = it.next()) {
    while (u16 < pos) {
      const UChar32 c = s.char32At(u16);
      // An emoji outside the BMP moves u16 by 2 and u8 by 4; あ moves them by 1 and 3.
      u8 += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
      u16 = s.moveIndex32(u16, 1);
    }
    out.push_back({u8, it.getRuleStatus() >= UBRK_LINE_HARD});
  }
  return out;
}

}  // namespace eng::desktop
