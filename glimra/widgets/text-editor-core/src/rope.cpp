/*
 * A text rope stored as a treap of UTF-8 chunks, read in order from left to right. Each node keeps
 * its chunk's own byte, char and line-break counts and the totals of its subtree, so offsets
 * convert by one descent. Priorities come from an xorshift state and keep each parent's priority
 * at least its children's. split and merge are the only ways the shape changes, and insert and
 * remove are built from them. Text is made valid UTF-8 on entry, so chars are counted by lead
 * bytes, and join keeps chunks small at seams and keeps a CR LF pair in one chunk.
 */
#include "glimra_widget_text_editor_core/rope.hpp"

#include <utility>
#include <vector>

#include "base/text.hpp"

namespace glimra_widget_text_editor_core::rope {

// Outside the anonymous namespace because Rope::Node, which has external linkage, holds it.
struct Counts {
  // `chars` counts code points (non-continuation bytes). `breaks` counts line breaks, with a CR LF
  // pair counted once.
  std::uint64_t bytes = 0, chars = 0, breaks = 0;
};

namespace {

// Chunks are cut at about this size; a seam whose two chunks fit in it is merged back.
constexpr std::size_t kMaxChunk = 512;

// True for a UTF-8 continuation byte, whose top two bits are 10.
bool is_cont(unsigned char b) { return (b & 0xC0) == 0x80; }

// Byte length of the break that ends at char boundary `i` of `s` (the break starting at i), or 0
// when the char at i is no break. A CR directly followed by LF is no break by itself: its LF is.
std::size_t break_len_at(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  switch (b) {
    case '\n':
    case 0x0B:
    case 0x0C: return 1;
    // A CR is looked up with the byte after it in the same chunk. That is why build and join never
    // leave a CR at a chunk's end with its LF starting the next.
    case '\r': return (i + 1 < s.size() && s[i + 1] == '\n') ? 0 : 1;
    case 0xC2: return (i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) ? 2 : 0;
    case 0xE2:
      return (i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
              (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9))
                 ? 3
                 : 0;
    default: return 0;
  }
}

// Cheap first test: only these lead bytes can start a break.
inline bool may_break(unsigned char b) {
  // Rules out most bytes before break_len_at does its longer checks.
  return b == '\n' || b == '\r' || b == 0x0B || b == 0x0C || b == 0xC2 || b == 0xE2;
}

// Counts one char per lead byte and one break per char where a break ends.
Counts count(std::string_view s) {
  Counts c;
  c.bytes = s.size();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (is_cont(static_cast<unsigned char>(s[i]))) continue;
    ++c.chars;
    if (may_break(static_cast<unsigned char>(s[i])) && break_len_at(s, i) != 0) ++c.breaks;
  }
  return c;
}

// Byte index of the k-th char. A k at or past the char count gives the chunk's byte length.
std::size_t byte_of_char(std::string_view s, std::uint64_t k) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (!is_cont(static_cast<unsigned char>(s[i]))) {
      if (k == 0) return i;
      --k;
    }
    ++i;
  }
  return s.size();
}

// Breaks that end at or before char k of the chunk.
std::uint64_t breaks_before(std::string_view s, std::uint64_t k) {
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < s.size() && k > 0; ++i) {
    if (is_cont(static_cast<unsigned char>(s[i]))) continue;
    --k;
    if (may_break(static_cast<unsigned char>(s[i])) && break_len_at(s, i) != 0) ++n;
  }
  return n;
}

// (chars, bytes) just after the k-th break of the chunk, k ≥ 1 and within the chunk's count.
std::pair<std::uint64_t, std::uint64_t> after_break(std::string_view s, std::uint64_t k) {
  std::uint64_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (is_cont(static_cast<unsigned char>(s[i]))) continue;
    ++chars;
    if (!may_break(static_cast<unsigned char>(s[i]))) continue;
    const std::size_t len = break_len_at(s, i);
    if (len != 0 && --k == 0) return {chars, i + len};
  }
  return {chars, s.size()};
}

char32_t decode_at(std::string_view s, std::size_t i) { return base::next_code_point(s, i); }

}  // namespace

// One treap node: its chunk `s`, the chunk's counts `own`, the subtree totals `all`, its heap
// priority, and its subtrees.
struct Rope::Node {
  std::string s;
  Counts own, all;
  std::uint32_t prio = 0;
  std::unique_ptr<Node> l, r;
};

namespace {

using Node = Rope::Node;
using Ptr = std::unique_ptr<Node>;

// An empty subtree counts as zero everywhere.
Counts all_of(const Ptr& n) { return n ? n->all : Counts{}; }

// Rebuilds the subtree totals from the children and `own`. It must run after any child changes,
// bottom-up, or offsets above go stale.
void update(Node& n) {
  const Counts a = all_of(n.l), b = all_of(n.r);
  n.all.bytes = a.bytes + n.own.bytes + b.bytes;
  n.all.chars = a.chars + n.own.chars + b.chars;
  n.all.breaks = a.breaks + n.own.breaks + b.breaks;
}

// For when the chunk text itself changed: counts it again, then the totals.
void recount(Node& n) {
  n.own = count(n.s);
  update(n);
}

// One xorshift step on the 64-bit state, giving the top 32 bits as a priority.
std::uint32_t next_prio(std::uint64_t& seed) {
  seed ^= seed << 13;
  seed ^= seed >> 7;
  seed ^= seed << 17;
  return static_cast<std::uint32_t>(seed >> 32);
}

Ptr make_node(std::string s, std::uint32_t prio) {
  auto n = std::make_unique<Node>();
  n->s = std::move(s);
  n->prio = prio;
  recount(*n);
  return n;
}

// Every char of `a` comes before every char of `b`. The root with the higher priority stays on
// top, and a tie keeps `a`.
Ptr merge(Ptr a, Ptr b) {
  if (!a) return b;
  if (!b) return a;
  if (a->prio >= b->prio) {
    a->r = merge(std::move(a->r), std::move(b));
    update(*a);
    return a;
  }
  b->l = merge(std::move(a), std::move(b->l));
  update(*b);
  return b;
}

// Left tree: the first k chars; right tree: the rest. A chunk holding the cut is split in two.
std::pair<Ptr, Ptr> split(Ptr t, std::uint64_t k) {
  if (!t) return {nullptr, nullptr};
  const std::uint64_t lc = all_of(t->l).chars;
  // A cut at the very start of this chunk goes left and a cut at its end goes right, so a chunk is
  // only cut strictly inside and neither part is empty.
  if (k <= lc) {
    auto [a, b] = split(std::move(t->l), k);
    t->l = std::move(b);
    update(*t);
    return {std::move(a), std::move(t)};
  }
  if (k >= lc + t->own.chars) {
    auto [a, b] = split(std::move(t->r), k - lc - t->own.chars);
    t->r = std::move(a);
    update(*t);
    return {std::move(t), std::move(b)};
  }
  // Byte offset of the cut inside the chunk. The left part keeps the node and its left subtree.
  const std::size_t at = byte_of_char(t->s, k - lc);
  // The right part takes this node's priority, so both trees keep the heap order.
  Ptr right = make_node(t->s.substr(at), t->prio);
  t->s.resize(at);
  // The right part takes over the old right subtree, whose priorities are no higher than this
  // node's.
  right->r = std::move(t->r);
  recount(*right);
  recount(*t);
  return {std::move(t), std::move(right)};
}

// Changes the first (or last) chunk in place; a chunk left empty is dropped.
template <class F>
Ptr modify_edge(Ptr t, bool first, F&& f) {
  Ptr& next = first ? t->l : t->r;
  if (next) {
    next = modify_edge(std::move(next), first, f);
  } else {
    f(t->s);
    // The emptied node has no child on the searched side, so its other subtree takes its place.
    if (t->s.empty()) return std::move(first ? t->r : t->l);
    t->own = count(t->s);
  }
  update(*t);
  return t;
}

const std::string& first_chunk(const Node* n) {
  while (n->l) n = n->l.get();
  return n->s;
}

const std::string& last_chunk(const Node* n) {
  while (n->r) n = n->r.get();
  return n->s;
}

// Concatenation that merges small chunks at the seam and keeps a CR LF pair in one chunk.
Ptr join(Ptr a, Ptr b) {
  if (!a) return b;
  if (!b) return a;
  const std::string& last = last_chunk(a.get());
  const std::string& first = first_chunk(b.get());
  // Two seam chunks that fit together in kMaxChunk become one. The first chunk is copied before it
  // is cleared, because `first` refers to that chunk.
  if (last.size() + first.size() <= kMaxChunk) {
    std::string moved = first;
    b = modify_edge(std::move(b), true, [](std::string& s) { s.clear(); });
    a = modify_edge(std::move(a), false, [&](std::string& s) { s += moved; });
  } else if (last.back() == '\r' && first.front() == '\n') {
    b = modify_edge(std::move(b), true, [](std::string& s) { s.erase(0, 1); });
    a = modify_edge(std::move(a), false, [](std::string& s) { s += '\n'; });
  }
  return merge(std::move(a), std::move(b));
}

// Cuts the text into chunks of at most kMaxChunk bytes, each given a fresh priority and merged at
// the right end.
Ptr build(std::string_view text, std::uint64_t& seed) {
  Ptr t;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(text.size(), start + kMaxChunk);
    while (end < text.size() && is_cont(static_cast<unsigned char>(text[end]))) --end;
    // A cut between CR and LF moves back one byte so the pair stays together, unless that would
    // leave the chunk empty.
    if (end < text.size() && end > start + 1 && text[end] == '\n' && text[end - 1] == '\r') --end;
    t = merge(std::move(t), make_node(std::string(text.substr(start, end - start)), next_prio(seed)));
    start = end;
  }
  return t;
}

// Appends the chars in [a, b) in order. It recurses into the left subtree and loops down the
// right, with `base` the char offset where this subtree starts.
void collect(const Node* n, std::uint64_t base, std::uint64_t a, std::uint64_t b, std::string& out) {
  while (n) {
    const std::uint64_t start = base + all_of(n->l).chars;
    const std::uint64_t end = start + n->own.chars;
    if (a < start) collect(n->l.get(), base, a, b, out);
    if (a < end && b > start) {
      const std::uint64_t from = a > start ? a - start : 0;
      const std::uint64_t to = (b < end ? b : end) - start;
      const std::size_t bf = byte_of_char(n->s, from);
      // A range reaching the chunk's end takes its byte length instead of scanning the chunk.
      const std::size_t bt = to == n->own.chars ? n->s.size() : byte_of_char(n->s, to);
      out.append(n->s, bf, bt - bf);
    }
    // Everything further right starts at or after `end`, so once b <= end there is nothing left to
    // add.
    if (b <= end) return;
    base = end;
    n = n->r.get();
  }
}

}  // namespace

// Valid text is returned as it is. Otherwise each code point read by next_code_point is encoded
// again, and the extra reserved bytes allow for a few replacements growing the text.
std::string sanitize_utf8(std::string_view text) {
  if (base::is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t i = 0;
  while (i < text.size()) base::append_utf8(out, base::next_code_point(text, i));
  return out;
}

Rope::Rope() = default;
// Text is made valid UTF-8 first, as chunk counting and cutting rely on it.
Rope::Rope(std::string_view text) {
  const std::string clean = sanitize_utf8(text);
  root_ = build(clean, seed_);
}
Rope::~Rope() = default;
Rope::Rope(Rope&&) noexcept = default;
Rope& Rope::operator=(Rope&&) noexcept = default;

// Read-only access to a node's chunk and subtrees, so the tree can be walked in order without
// seeing Node's fields.
const std::string& Rope::chunk_of(const Node* n) { return n->s; }
const Rope::Node* Rope::left_of(const Node* n) { return n->l.get(); }
const Rope::Node* Rope::right_of(const Node* n) { return n->r.get(); }

std::uint64_t Rope::len_bytes() const { return all_of(root_).bytes; }
std::uint64_t Rope::len_chars() const { return all_of(root_).chars; }
std::uint64_t Rope::len_breaks() const { return all_of(root_).breaks; }

namespace {
// Walks to the chunk holding char c, adding `pick` of everything before it and `local` of the
// chunk's first chars up to c.
template <class Pick, class Local>
std::uint64_t along_chars(const Node* n, std::uint64_t c, Pick pick, Local local) {
  std::uint64_t acc = 0;
  while (n) {
    const Counts l = all_of(n->l);
    if (c < l.chars) {
      n = n->l.get();
      continue;
    }
    acc += pick(l);
    c -= l.chars;
    // A char exactly at this chunk's end is resolved here, with local(s, own.chars), rather than
    // in the next chunk.
    if (c <= n->own.chars) return acc + local(n->s, c);
    acc += pick(n->own);
    c -= n->own.chars;
    n = n->r.get();
  }
  return acc;
}
}  // namespace

// Byte offset of char c. Past the end it is the total byte length.
std::uint64_t Rope::char_to_byte(std::uint64_t c) const {
  return along_chars(root_.get(), c, [](const Counts& k) { return k.bytes; }, byte_of_char);
}

std::uint64_t Rope::char_to_line(std::uint64_t c) const {
  return along_chars(root_.get(), c, [](const Counts& k) { return k.breaks; }, breaks_before);
}

// Char length of every line in order, always one more entry than there are breaks. For example,
// "ab\r\ncd" gives [3, 2].
std::vector<std::uint64_t> Rope::line_lens() const {
  std::vector<std::uint64_t> out;
  out.reserve(len_lines());
  std::uint64_t len = 0;
  for_each_chunk([&](std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (is_cont(b)) continue;
      // A CR before LF, a lone CR and the other break chars count toward the line they end.
      if (b != '\n') ++len;  // only an LF is left out of a line's length
      if (may_break(b) && break_len_at(s, i) != 0) {
        out.push_back(len);
        len = 0;
      }
    }
  });
  // The last line, which has no break, is always added, even when it is empty.
  out.push_back(len);
  return out;
}

namespace {
// Char and byte offsets where line k starts, found by going down by break counts. A line past the
// last break maps to the end of the text.
std::pair<std::uint64_t, std::uint64_t> line_start(const Node* root, std::uint64_t k) {
  if (k == 0) return {0, 0};
  const Counts total = root ? root->all : Counts{};
  if (k > total.breaks) return {total.chars, total.bytes};
  std::uint64_t chars = 0, bytes = 0;
  for (const Node* n = root; n;) {
    const Counts l = all_of(n->l);
    if (k <= l.breaks) {
      n = n->l.get();
      continue;
    }
    k -= l.breaks;
    chars += l.chars;
    bytes += l.bytes;
    if (k <= n->own.breaks) {
      const auto [c, b] = after_break(n->s, k);
      return {chars + c, bytes + b};
    }
    k -= n->own.breaks;
    chars += n->own.chars;
    bytes += n->own.bytes;
    n = n->r.get();
  }
  return {chars, bytes};
}
}  // namespace

std::uint64_t Rope::line_to_char(std::uint64_t l) const { return line_start(root_.get(), l).first; }
std::uint64_t Rope::line_to_byte(std::uint64_t l) const { return line_start(root_.get(), l).second; }

// Decodes the code point at char c. Past the end it gives 0.
char32_t Rope::char_at(std::uint64_t c) const {
  for (const Node* n = root_.get(); n;) {
    const std::uint64_t lc = all_of(n->l).chars;
    if (c < lc) {
      n = n->l.get();
      continue;
    }
    c -= lc;
    if (c < n->own.chars) return decode_at(n->s, byte_of_char(n->s, c));
    c -= n->own.chars;
    n = n->r.get();
  }
  return 0;
}

std::string Rope::text() const {
  std::string out;
  out.reserve(len_bytes());
  for_each_chunk([&](std::string_view s) { out += s; });
  return out;
}

// An empty or reversed range gives an empty string.
std::string Rope::slice(std::uint64_t a, std::uint64_t b) const {
  std::string out;
  if (a < b) collect(root_.get(), 0, a, b, out);
  return out;
}

// The line's text includes its break, if it has one.
std::string Rope::line(std::uint64_t l) const { return slice(line_to_char(l), line_to_char(l + 1)); }

// Inserting at or past the end appends, as split then puts the whole tree on the left. Empty text
// changes nothing.
void Rope::insert(std::uint64_t c, std::string_view text) {
  const std::string clean = sanitize_utf8(text);
  if (clean.empty()) return;
  Ptr middle = build(clean, seed_);
  auto [a, b] = split(std::move(root_), c);
  root_ = join(join(std::move(a), std::move(middle)), std::move(b));
}

// Removes chars [a, b). The middle tree is dropped, and join may merge the chunks that end up next
// to each other again.
void Rope::remove(std::uint64_t a, std::uint64_t b) {
  if (a >= b) return;
  auto [left, rest] = split(std::move(root_), a);
  auto [gone, right] = split(std::move(rest), b - a);
  root_ = join(std::move(left), std::move(right));
}

}  // namespace glimra_widget_text_editor_core::rope
