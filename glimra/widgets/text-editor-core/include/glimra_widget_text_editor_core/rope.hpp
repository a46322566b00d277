#pragma once

// The text container behind the buffer: UTF-8 chunks in a balanced tree (a treap ordered by
// position) whose nodes cache their subtree's counts of bytes, chars and line breaks, so lengths
// are read in constant time and offset conversions, inserts and removals take logarithmic time.
//
// Line breaks: LF, CR LF (one break), lone CR, VT, FF, NEL, LS, PS. A CR LF pair never straddles
// two chunks, so every break lies inside one chunk and a chunk's counts add up exactly.
// Offsets passed in must lie inside the text; the buffer clamps before calling.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace glimra_widget_text_editor_core::rope {

class Rope {
 public:
  Rope();
  explicit Rope(std::string_view text);  // invalid UTF-8 is replaced by U+FFFD
  ~Rope();
  Rope(Rope&&) noexcept;
  Rope& operator=(Rope&&) noexcept;
  Rope(const Rope&) = delete;
  Rope& operator=(const Rope&) = delete;

  std::uint64_t len_bytes() const;
  std::uint64_t len_chars() const;
  std::uint64_t len_breaks() const;
  std::uint64_t len_lines() const { return len_breaks() + 1; }

  std::uint64_t char_to_byte(std::uint64_t c) const;  // c ≤ len_chars
  std::uint64_t char_to_line(std::uint64_t c) const;  // c ≤ len_chars
  std::uint64_t line_to_char(std::uint64_t l) const;  // l ≤ len_lines (len_lines gives len_chars)
  std::uint64_t line_to_byte(std::uint64_t l) const;  // l ≤ len_lines (len_lines gives len_bytes)
  char32_t char_at(std::uint64_t c) const;            // c < len_chars

  std::string text() const;
  std::string slice(std::uint64_t a, std::uint64_t b) const;  // a ≤ b ≤ len_chars
  std::string line(std::uint64_t l) const;                    // with its break
  std::vector<std::uint64_t> line_lens() const;               // chars of every line, an LF left out

  void insert(std::uint64_t c, std::string_view text);  // invalid UTF-8 is replaced by U+FFFD
  void remove(std::uint64_t a, std::uint64_t b);

  // Calls f(chunk) for every chunk in order; a chunk is never empty.
  template <class F>
  void for_each_chunk(F&& f) const {
    walk(root_.get(), f);
  }

  struct Node;

 private:
  template <class F>
  static void walk(const Node* n, F& f);
  static const std::string& chunk_of(const Node* n);
  static const Node* left_of(const Node* n);
  static const Node* right_of(const Node* n);

  std::unique_ptr<Node> root_;
  std::uint64_t seed_ = 0x9E3779B97F4A7C15ull;
};

template <class F>
void Rope::walk(const Node* n, F& f) {
  while (n) {
    walk(left_of(n), f);
    f(std::string_view(chunk_of(n)));
    n = right_of(n);
  }
}

// UTF-8 made well-formed: each byte that does not start a well-formed character becomes U+FFFD.
std::string sanitize_utf8(std::string_view text);

}  // namespace glimra_widget_text_editor_core::rope
