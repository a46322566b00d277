/*
 * Lists grapheme-cluster boundaries and line-break opportunities of UTF-8 text as byte offsets,
 * using ICU break iterators. Each function keeps one thread-local iterator and points it at each
 * text through a UText, which it closes afterwards. When ICU cannot open the iterator or refuses
 * the text, grapheme_boundaries yields {0, size} and line_breaks a single soft break at the end.
 */
#include "breaks.hpp"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <climits>
#include <memory>

namespace glimra_text {

namespace {

struct BreakIter {
  UBreakIterator* it = nullptr;
  explicit BreakIter(UBreakIteratorType type) {
    UErrorCode err = U_ZERO_ERROR;
    it = ubrk_open(type, "", nullptr, 0, &err);
    if (U_FAILURE(err)) it = nullptr;
  }
  ~BreakIter() {
    if (it) ubrk_close(it);
  }
  // Points the iterator at the text; false when ICU refuses it.
  bool set(std::string_view text, UText*& ut) {
    // Texts longer than INT_MAX are refused because ICU reports positions as int32_t.
    if (!it || text.size() > static_cast<std::size_t>(INT_MAX)) return false;
    UErrorCode err = U_ZERO_ERROR;
    ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &err);
    if (U_FAILURE(err)) return false;
    ubrk_setUText(it, ut, &err);
    if (U_FAILURE(err)) {
      utext_close(ut);
      ut = nullptr;
      return false;
    }
    return true;
  }
};

}  // namespace

void grapheme_boundaries(std::string_view text, std::vector<std::size_t>& out) {
  out.clear();
  out.push_back(0);
  if (text.empty()) return;
  // Opened on the first call in each thread and reused by later calls on that thread.
  thread_local BreakIter chars(UBRK_CHARACTER);
  UText* ut = nullptr;
  if (!chars.set(text, ut)) {
    out.push_back(text.size());
    return;
  }
  for (int32_t p = ubrk_following(chars.it, 0); p != UBRK_DONE; p = ubrk_next(chars.it))
    out.push_back(static_cast<std::size_t>(p));
  utext_close(ut);
  // Makes the list end at text.size(), as the header promises.
  if (out.back() != text.size()) out.push_back(text.size());
}

void line_breaks(std::string_view text, std::vector<BreakOpportunity>& out) {
  out.clear();
  if (text.empty()) return;
  thread_local BreakIter lines(UBRK_LINE);
  UText* ut = nullptr;
  if (!lines.set(text, ut)) {
    out.push_back({text.size(), false});
    return;
  }
  for (int32_t p = ubrk_following(lines.it, 0); p != UBRK_DONE; p = ubrk_next(lines.it)) {
    const int32_t status = ubrk_getRuleStatus(lines.it);
    // Rule statuses in [UBRK_LINE_HARD, UBRK_LINE_HARD_LIMIT) mark mandatory breaks.
    out.push_back({static_cast<std::size_t>(p), status >= UBRK_LINE_HARD && status < UBRK_LINE_HARD_LIMIT});
  }
  utext_close(ut);
}

}  // namespace glimra_text
