#include "evrik_evidencia/blake3.hpp"

#include <cstring>
#include <vector>

namespace evrik_evidencia {

namespace {

constexpr std::uint32_t kIv[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                  0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
constexpr std::size_t kMsgPermutation[16] = {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8};

constexpr std::uint32_t kChunkStart = 1u << 0;
constexpr std::uint32_t kChunkEnd = 1u << 1;
constexpr std::uint32_t kParent = 1u << 2;
constexpr std::uint32_t kRoot = 1u << 3;

constexpr std::size_t kBlockLen = 64;
constexpr std::size_t kChunkLen = 1024;

using Words8 = std::array<std::uint32_t, 8>;

constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void g(std::uint32_t* s, int a, int b, int c, int d, std::uint32_t mx, std::uint32_t my) {
  s[a] = s[a] + s[b] + mx;
  s[d] = rotr(s[d] ^ s[a], 16);
  s[c] = s[c] + s[d];
  s[b] = rotr(s[b] ^ s[c], 12);
  s[a] = s[a] + s[b] + my;
  s[d] = rotr(s[d] ^ s[a], 8);
  s[c] = s[c] + s[d];
  s[b] = rotr(s[b] ^ s[c], 7);
}

void round_fn(std::uint32_t* s, const std::uint32_t* m) {
  g(s, 0, 4, 8, 12, m[0], m[1]);
  g(s, 1, 5, 9, 13, m[2], m[3]);
  g(s, 2, 6, 10, 14, m[4], m[5]);
  g(s, 3, 7, 11, 15, m[6], m[7]);
  g(s, 0, 5, 10, 15, m[8], m[9]);
  g(s, 1, 6, 11, 12, m[10], m[11]);
  g(s, 2, 7, 8, 13, m[12], m[13]);
  g(s, 3, 4, 9, 14, m[14], m[15]);
}

// The compression function; the first eight words of the result are the chaining value.
std::array<std::uint32_t, 16> compress(const Words8& cv, const std::uint32_t block[16], std::uint64_t counter,
                                       std::uint32_t block_len, std::uint32_t flags) {
  std::array<std::uint32_t, 16> s = {cv[0],
                                     cv[1],
                                     cv[2],
                                     cv[3],
                                     cv[4],
                                     cv[5],
                                     cv[6],
                                     cv[7],
                                     kIv[0],
                                     kIv[1],
                                     kIv[2],
                                     kIv[3],
                                     static_cast<std::uint32_t>(counter),
                                     static_cast<std::uint32_t>(counter >> 32),
                                     block_len,
                                     flags};
  std::uint32_t m[16];
  std::memcpy(m, block, sizeof m);
  for (int r = 0; r < 7; ++r) {
    round_fn(s.data(), m);
    if (r == 6) break;
    std::uint32_t p[16];
    for (int i = 0; i < 16; ++i) p[i] = m[kMsgPermutation[i]];
    std::memcpy(m, p, sizeof m);
  }
  for (int i = 0; i < 8; ++i) {
    s[i] ^= s[i + 8];
    s[i + 8] ^= cv[i];
  }
  return s;
}

void load_block(const std::uint8_t* bytes, std::size_t len, std::uint32_t out[16]) {
  std::uint8_t padded[kBlockLen] = {};
  if (len != 0) std::memcpy(padded, bytes, len);  // empty input may come with a null pointer
  for (int i = 0; i < 16; ++i)
    out[i] = std::uint32_t{padded[4 * i]} | std::uint32_t{padded[4 * i + 1]} << 8 |
             std::uint32_t{padded[4 * i + 2]} << 16 | std::uint32_t{padded[4 * i + 3]} << 24;
}

// What is left to compress last: the root node needs the ROOT flag, so each node is kept in this
// form until it is known whether it is the root.
struct Output {
  Words8 cv;
  std::uint32_t block[16];
  std::uint64_t counter;
  std::uint32_t block_len;
  std::uint32_t flags;

  Words8 chaining_value() const {
    const auto s = compress(cv, block, counter, block_len, flags);
    Words8 out;
    std::memcpy(out.data(), s.data(), sizeof out);
    return out;
  }
  Digest root() const {
    const auto s = compress(cv, block, 0, block_len, flags | kRoot);
    Digest d;
    for (int i = 0; i < 8; ++i)
      for (int b = 0; b < 4; ++b) d[static_cast<std::size_t>(4 * i + b)] = static_cast<std::uint8_t>(s[i] >> (8 * b));
    return d;
  }
};

// One chunk of up to 1024 bytes (at least one block, possibly empty): all blocks but the last are
// compressed into the chaining value, the last is handed back as an Output.
Output chunk_output(const std::uint8_t* bytes, std::size_t len, std::uint64_t chunk_counter) {
  Words8 cv;
  std::memcpy(cv.data(), kIv, sizeof cv);
  std::uint32_t flags = kChunkStart;
  std::uint32_t block[16];
  while (len > kBlockLen) {
    load_block(bytes, kBlockLen, block);
    const auto s = compress(cv, block, chunk_counter, kBlockLen, flags);
    std::memcpy(cv.data(), s.data(), sizeof cv);
    flags = 0;
    bytes += kBlockLen;
    len -= kBlockLen;
  }
  Output o;
  o.cv = cv;
  load_block(bytes, len, o.block);
  o.counter = chunk_counter;
  o.block_len = static_cast<std::uint32_t>(len);
  o.flags = flags | kChunkEnd;
  return o;
}

Output parent_output(const Words8& left, const Words8& right) {
  Output o;
  std::memcpy(o.cv.data(), kIv, sizeof o.cv);
  std::memcpy(o.block, left.data(), 32);
  std::memcpy(o.block + 8, right.data(), 32);
  o.counter = 0;
  o.block_len = kBlockLen;
  o.flags = kParent;
  return o;
}

}  // namespace

Digest hash(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  std::size_t len = bytes.size();
  // Completed subtrees, left to right; the tree's shape follows from the chunk count: after the
  // n-th chunk, as many merges as n has trailing zero bits.
  std::vector<Words8> stack;
  std::uint64_t chunks = 0;
  while (len > kChunkLen) {  // the last chunk (even a full one) stays open for the root
    Words8 cv = chunk_output(p, kChunkLen, chunks).chaining_value();
    ++chunks;
    for (std::uint64_t n = chunks; (n & 1) == 0; n >>= 1) {
      cv = parent_output(stack.back(), cv).chaining_value();
      stack.pop_back();
    }
    stack.push_back(cv);
    p += kChunkLen;
    len -= kChunkLen;
  }
  Output out = chunk_output(p, len, chunks);
  while (!stack.empty()) {
    out = parent_output(stack.back(), out.chaining_value());
    stack.pop_back();
  }
  return out.root();
}

Digest hash(std::string_view bytes) {
  return hash(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace evrik_evidencia
