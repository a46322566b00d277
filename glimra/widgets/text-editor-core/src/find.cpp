/*
 * Finds literal occurrences of a query in a buffer as char (UTF-32 code point) offsets, matching
 * either exactly or after per-char lowering, and builds cursor navigation and replacement on them.
 * all_matches is the one search: each of the other four functions calls it again and scans the
 * whole buffer. find_next and find_prev choose a hit relative to the cursor head and wrap around.
 * replace_next selects that hit in the cursor and hands it to ops::replace_selection. replace_all
 * rewrites the range from the first hit to the last with one delete and one insert.
 */
#include "glimra_widget_text_editor_core/find.hpp"

#include <algorithm>

#include "glimra_widget_text_editor_core/chars.hpp"

namespace glimra_widget_text_editor_core::find {

namespace {

// Lowers char by char; `origin[i]` is the stored char that produced lowered char i, so a hit in
// the lowered text maps back to whole stored chars even where lowering changes the length.
std::u32string lowered(const std::u32string& s, std::vector<std::uint64_t>* origin) {
  std::u32string out;
  out.reserve(s.size());
  for (std::uint64_t i = 0; i < s.size(); ++i) {
    const std::u32string l = chars::to_lower(s[i]);
    out += l;
    // Each lowered char records the index of its source char, so a char that lowers to two chars
    // pushes its index twice.
    if (origin) origin->insert(origin->end(), l.size(), i);
  }
  return out;
}

}  // namespace

std::vector<Match> all_matches(const Buffer& b, const FindQuery& q) {
  std::vector<Match> out;
  // An empty query would match at every offset with a step of zero, so it yields no hits.
  if (q.text.empty()) return out;
  const std::u32string text = chars::to_u32(b.text());
  const std::u32string query = chars::to_u32(q.text);
  if (q.case_sensitive) {
    // The search resumes at the end of each hit, so hits never overlap: query "aa" in "aaa" gives
    // only [0, 2).
    for (std::size_t p = text.find(query); p != std::u32string::npos; p = text.find(query, p + query.size()))
      out.emplace_back(p, p + query.size());
    return out;
  }
  std::vector<std::uint64_t> origin;
  const std::u32string hay = lowered(text, &origin);
  const std::u32string needle = lowered(query, nullptr);
  // The query can be non-empty and still lower to nothing; a zero-length needle would stall the
  // loop and make p + needle.size() - 1 wrap.
  if (needle.empty()) return out;
  for (std::size_t p = hay.find(needle); p != std::u32string::npos; p = hay.find(needle, p + needle.size())) {
    // The lowered hit [p, p + len) is widened to whole stored chars: from the source of its first
    // lowered char to one past the source of its last.
    const Match m{origin[p], origin[p + needle.size() - 1] + 1};
    // Two lowered hits can map onto the same stored char when that char lowers to several chars,
    // so a later hit that overlaps is dropped.
    if (!out.empty() && m.first < out.back().second) continue;  // shares a stored char with the previous hit
    out.push_back(m);
  }
  return out;
}

std::optional<std::pair<Pos, Pos>> find_next(const Buffer& b, const FindQuery& q, const Cursor& c) {
  const auto ms = all_matches(b, q);
  if (ms.empty()) return std::nullopt;
  const std::uint64_t caret = cursor::head_offset(b, c);
  // A hit that starts exactly at the head counts, so calling again with the caret on a hit's start
  // returns that same hit; with none at or after the head it wraps to the first hit.
  auto it = std::find_if(ms.begin(), ms.end(), [&](const Match& m) { return m.first >= caret; });
  const Match m = it == ms.end() ? ms.front() : *it;
  return std::make_pair(b.offset_to_pos(m.first), b.offset_to_pos(m.second));
}

std::optional<std::pair<Pos, Pos>> find_prev(const Buffer& b, const FindQuery& q, const Cursor& c) {
  const auto ms = all_matches(b, q);
  if (ms.empty()) return std::nullopt;
  const std::uint64_t caret = cursor::head_offset(b, c);
  // Only hits that end strictly before the head count, so a hit whose end is at the head is passed
  // over; with none it wraps to the last hit.
  auto it = std::find_if(ms.rbegin(), ms.rend(), [&](const Match& m) { return m.second < caret; });
  const Match m = it == ms.rend() ? ms.back() : *it;
  return std::make_pair(b.offset_to_pos(m.first), b.offset_to_pos(m.second));
}

ops::Delta replace_next(Buffer& b, const FindQuery& q, Cursor& c, std::string_view replacement) {
  const auto m = find_next(b, q, c);
  if (!m) return std::nullopt;
  // The cursor becomes a selection from the hit's start to its end and is then replaced; when
  // there is no hit the cursor is left as it was.
  c.anchor = m->first;
  c.head = m->second;
  return ops::replace_selection(b, c, replacement);
}

std::optional<std::pair<EditDelta, std::uint64_t>> replace_all(Buffer& b, const FindQuery& q, Cursor& c,
                                                               std::string_view replacement) {
  const auto ms = all_matches(b, q);
  if (ms.empty()) return std::nullopt;
  // Example: "a-b-a", query "a", replacement "xy": hits [0,1) and [4,5), so start 0 and end 5, and
  // fresh becomes "xy" + "-b-" + "xy".
  const std::uint64_t start = ms.front().first, end = ms.back().second;
  const std::string repl = rope::sanitize_utf8(replacement);
  std::string fresh;
  std::uint64_t prev = start;
  for (const Match& m : ms) {
    fresh += b.slice(prev, m.first);
    fresh += repl;
    prev = m.second;
  }
  // The pre-edit cursor and the removed text go into the EditDelta.
  const Cursor before = c;
  std::string old = b.slice(start, end);
  b.delete_(start, end);
  b.insert(start, fresh);
  // The caret lands after the inserted text, with its char count clamped to the buffer length.
  c = Cursor::caret_at(b.offset_to_pos(std::min(start + chars::count_chars(fresh), b.len_chars())));
  // The second value is the number of hits replaced.
  return std::make_pair(EditDelta{before, c, std::move(old), std::move(fresh), start}, ms.size());
}

}  // namespace glimra_widget_text_editor_core::find
