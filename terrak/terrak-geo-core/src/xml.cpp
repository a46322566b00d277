/*
 * A pull reader over XML text held in a string_view. next() walks forward from pos_ and yields
 * Text, Start, Empty and End events, and every name has its namespace prefix removed. Comments,
 * CDATA sections, processing instructions and declarations are skipped without producing events.
 * Start tags push their full qualified name onto open_, and each End tag must match the top of
 * that stack. Any failure moves pos_ to the end, so every later next() returns nullopt. A Start or
 * Empty event carries its raw attribute text for attributes() to split, and unescape() decodes
 * text and values separately.
 */
#include "terrak_geo_core/xml.hpp"

#include <charconv>

#include "base/text.hpp"

namespace terrak_geo_core::xml {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim_xml(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Keeps what follows the last colon, e.g. "gml:pos" gives "pos"; a name without a colon is
// returned whole.
std::string_view local(std::string_view qname) {
  const auto colon = qname.rfind(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

bool is_name_end(char c) { return is_space(c) || c == '/' || c == '>'; }

}  // namespace

// Latches failure: putting pos_ at the end stops next()'s loop, and failed_ keeps it stopped. It
// returns nullopt so a caller can write `return fail();`.
std::optional<Event> Reader::fail() {
  failed_ = true;
  pos_ = doc_.size();
  return std::nullopt;
}

// On success pos_ lands just past the terminator; on failure pos_ is unchanged and the caller
// fails.
bool Reader::skip_past(std::string_view terminator) {
  const auto at = doc_.find(terminator, pos_);
  if (at == std::string_view::npos) return false;
  pos_ = at + terminator.size();
  return true;
}

// Starts just after "<!" and stops at the first '>' that is outside quotes and at bracket depth
// zero or below. For example, "<!DOCTYPE a [<!ENTITY e '>'>]>" ends only at its last '>'.
bool Reader::skip_doctype() {
  // Declarations inside brackets and quoted literals may hold '>'; none of them is read.
  int depth = 0;
  char quote = 0;
  for (; pos_ < doc_.size(); ++pos_) {
    const char c = doc_[pos_];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == '>' && depth <= 0) {
      ++pos_;
      return true;
    }
  }
  return false;
}

std::optional<Event> Reader::next() {
  while (!failed_ && pos_ < doc_.size()) {
    // Character data up to the next '<', or to the end, is trimmed, and a run of only whitespace
    // produces no event. Indentation between tags is therefore dropped.
    if (doc_[pos_] != '<') {
      const auto lt = doc_.find('<', pos_);
      const std::size_t end = lt == std::string_view::npos ? doc_.size() : lt;
      const std::string_view text = trim_xml(doc_.substr(pos_, end - pos_));
      pos_ = end;
      // The Text view points into doc_ and still holds entity references; unescape() decodes them.
      if (!text.empty()) return Event{EventKind::Text, {}, {}, text};
      continue;
    }
    const std::string_view rest = doc_.substr(pos_);
    // The "<!--" and "<![CDATA[" checks must come before the general "<!" case, or that case would
    // scan them as declarations.
    if (rest.starts_with("<!--")) {
      pos_ += 4;
      if (!skip_past("-->")) return fail();
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      pos_ += 9;
      if (!skip_past("]]>")) return fail();
      continue;
    }
    if (rest.starts_with("<?")) {
      pos_ += 2;
      if (!skip_past("?>")) return fail();
      continue;
    }
    if (rest.starts_with("<!")) {
      pos_ += 2;
      if (!skip_doctype()) return fail();
      continue;
    }
    // A tag: find its '>' outside quoted attribute values.
    std::size_t i = pos_ + 1;
    char quote = 0;
    for (; i < doc_.size(); ++i) {
      const char c = doc_[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      } else if (c == '<') {
        return fail();
      }
    }
    if (i >= doc_.size()) return fail();
    std::string_view inner = doc_.substr(pos_ + 1, i - pos_ - 1);
    pos_ = i + 1;
    if (inner.starts_with('/')) {
      const std::string_view qname = trim_xml(inner.substr(1));
      // The end tag must give the innermost open element's full qualified name, so "<a:x></b:x>"
      // fails even though both local names are "x".
      if (qname.empty() || open_.empty() || open_.back() != qname) return fail();
      open_.pop_back();
      return Event{EventKind::End, local(qname), {}, {}};
    }
    // "<br/>" becomes an Empty event and is not pushed onto open_, so it needs no end tag.
    const bool empty = inner.ends_with('/');
    if (empty) inner.remove_suffix(1);
    std::size_t n = 0;
    while (n < inner.size() && !is_name_end(inner[n])) ++n;
    const std::string_view qname = inner.substr(0, n);
    if (qname.empty()) return fail();
    if (!empty) open_.push_back(qname);
    // The remainder after the name, leading whitespace included, is the raw attribute text that
    // attributes() takes.
    return Event{empty ? EventKind::Empty : EventKind::Start, local(qname), inner.substr(n), {}};
  }
  return std::nullopt;
}

// Values lose their quotes but keep their entities, and names lose their prefix. For example, `
// a="1" b = '2' c d=e` yields a=1 and b=2. "c" has no '=' and "d" has an unquoted value, so both
// are skipped.
std::vector<Attribute> attributes(std::string_view raw) {
  std::vector<Attribute> out;
  std::size_t i = 0;
  while (i < raw.size()) {
    while (i < raw.size() && is_space(raw[i])) ++i;
    const std::size_t name_start = i;
    while (i < raw.size() && !is_space(raw[i]) && raw[i] != '=') ++i;
    const std::string_view name = raw.substr(name_start, i - name_start);
    while (i < raw.size() && is_space(raw[i])) ++i;
    // An empty name means the scan stopped at '='; stepping past it keeps the loop moving.
    if (name.empty()) {
      ++i;  // a stray '=': skip it
      continue;
    }
    if (i >= raw.size() || raw[i] != '=') continue;  // a name without a value
    ++i;
    while (i < raw.size() && is_space(raw[i])) ++i;
    if (i >= raw.size() || (raw[i] != '"' && raw[i] != '\'')) {
      while (i < raw.size() && !is_space(raw[i])) ++i;
      continue;
    }
    const char q = raw[i++];
    const auto close = raw.find(q, i);
    // An unclosed quote ends the scan, and the attributes found so far are still returned.
    if (close == std::string_view::npos) break;
    out.push_back({local(name), raw.substr(i, close - i)});
    i = close + 1;
  }
  return out;
}

// Any reference other than the five named ones or a numeric one makes the whole result nullopt,
// and so does a '&' with no later ';'. For example, "a&lt;b&#x41;" gives "a<bA".
std::optional<std::string> unescape(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  std::size_t i = 0;
  while (i < raw.size()) {
    const auto amp = raw.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(raw.substr(i));
      break;
    }
    out.append(raw.substr(i, amp - i));
    const auto semi = raw.find(';', amp);
    if (semi == std::string_view::npos) return std::nullopt;
    const std::string_view ref = raw.substr(amp + 1, semi - amp - 1);
    if (ref == "lt")
      out += '<';
    else if (ref == "gt")
      out += '>';
    else if (ref == "amp")
      out += '&';
    else if (ref == "apos")
      out += '\'';
    else if (ref == "quot")
      out += '"';
    else if (ref.size() >= 2 && ref[0] == '#') {
      // Only a lowercase 'x' marks hex, so "&#X41;" is read as decimal and fails.
      const bool hex = ref[1] == 'x';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      std::uint32_t cp = 0;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
      // from_chars must consume every digit, so "&#12a;" fails; a value too large for 32 bits also
      // fails here.
      if (digits.empty() || ec != std::errc{} || p != digits.data() + digits.size()) return std::nullopt;
      // Zero, code points above U+10FFFF and surrogate halves are rejected.
      if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
      base::append_utf8(out, cp);
    } else {
      return std::nullopt;
    }
    i = semi + 1;
  }
  return out;
}

}  // namespace terrak_geo_core::xml
