#pragma once
// A small streaming XML tokenizer for the track readers: start, end, empty-element and trimmed
// text events with local names. Only the five predefined entities and numeric character
// references are known; a document type is skipped unread, so no entity it declares is ever
// expanded and nothing outside the text is fetched. A mismatched end tag is a read error.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terrak_geo_core::xml {

enum class EventKind : std::uint8_t { Start, End, Empty, Text };

struct Event {
  EventKind kind = EventKind::Text;
  std::string_view name;        // local name (prefix up to the last ':' removed); tags only
  std::string_view attributes;  // the raw attribute text of a start or empty tag
  std::string_view text;        // raw text, white space trimmed at both ends (never empty)
};

struct Attribute {
  std::string_view name;  // local name
  std::string_view raw_value;
};

class Reader {
 public:
  explicit Reader(std::string_view document) : doc_(document) {}
  // The next event; absent at the end of the document or at the first read error.
  std::optional<Event> next();
  bool failed() const { return failed_; }

 private:
  std::optional<Event> fail();
  bool skip_past(std::string_view terminator);
  bool skip_doctype();
  std::string_view doc_;
  std::size_t pos_ = 0;
  std::vector<std::string_view> open_;  // qualified names of the open elements
  bool failed_ = false;
};

// The well-formed attributes of a tag's attribute text, in order; malformed ones are skipped.
std::vector<Attribute> attributes(std::string_view raw);
// Text with the predefined entities and character references expanded; absent on any other
// reference or an invalid one.
std::optional<std::string> unescape(std::string_view raw);

}  // namespace terrak_geo_core::xml
