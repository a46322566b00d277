/*
 * Makes and reads 128-bit ids made of a 48-bit millisecond timestamp followed by 80 random bits.
 * The value is held as two 64-bit halves and written as 26 characters of a 32-symbol alphabet.
 * at() packs the clock and fresh kernel randomness into the halves, from_str() parses text back
 * through a byte lookup table, and display() turns the halves back into text, 5 bits per character
 * from the top. Text from display() parses back to the same halves.
 */
#include "base/ulid.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <random>

namespace base {
namespace {

constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr std::uint8_t kNoDigit = 0xFF;

// Builds a 256-entry table from byte to digit value, with kNoDigit for bytes outside the alphabet.
// Each upper-case letter's lower-case form gets the same value, so "z" and "Z" both decode to 31.
// Lower-case forms of letters the alphabet leaves out stay kNoDigit.
constexpr std::array<std::uint8_t, 256> make_lookup() {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = kNoDigit;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    auto c = static_cast<unsigned char>(kAlphabet[i]);
    t[c] = static_cast<std::uint8_t>(i);
    if (c >= 'A' && c <= 'Z') t[c - 'A' + 'a'] = static_cast<std::uint8_t>(i);
  }
  return t;
}
constexpr auto kLookup = make_lookup();

// Ten bytes from the kernel's generator, asked anew for every id: no state is shared between
// threads and nothing repeats in a forked child.
void random_bytes(unsigned char* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    // getrandom may fill fewer bytes than asked, so the loop continues from `got`. An interrupted
    // call (EINTR) is retried, and any other error leaves the loop.
    ssize_t r = getrandom(out + got, n - got, 0);
    if (r > 0) {
      got += static_cast<std::size_t>(r);
    } else if (r < 0 && errno != EINTR) {
      break;
    }
  }
  // Reached only when getrandom failed with an error other than EINTR. Only the low byte of each
  // device() result is used.
  if (got < n) {
    // Kernels without getrandom: the library's device-backed source.
    thread_local std::random_device device;
    for (; got < n; ++got) out[got] = static_cast<unsigned char>(device());
  }
}

}  // namespace

std::string UlidDecodeError::display() const {
  return kind_ == Kind::InvalidLength ? "invalid length" : "invalid character";
}

Ulid Ulid::at(std::chrono::system_clock::time_point t) {
  auto since = t.time_since_epoch();
  std::uint64_t ms = 0;
  // Times at or before the epoch give a zero timestamp, not a wrapped negative count.
  if (since.count() > 0)
    ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  // Keeps the low 48 bits, so the timestamp can never spill into the 16 random bits that share
  // `hi`.
  ms &= (std::uint64_t{1} << 48) - 1;
  unsigned char r[10];
  random_bytes(r, sizeof r);
  // `hi` holds the timestamp in its top 48 bits, followed by random bytes 0 and 1. `lo` holds the
  // remaining eight random bytes, big-endian.
  std::uint64_t hi = (ms << 16) | (std::uint64_t{r[0]} << 8) | r[1];
  std::uint64_t lo = 0;
  for (int k = 2; k < 10; ++k) lo = (lo << 8) | r[k];
  return Ulid(hi, lo);
}

Ulid Ulid::create() { return at(std::chrono::system_clock::now()); }

std::expected<Ulid, UlidDecodeError> Ulid::from_str(std::string_view text) {
  // Length is checked before any character, so a 25-character text with a bad character reports
  // InvalidLength.
  if (text.size() != 26) return std::unexpected(UlidDecodeError(UlidDecodeError::Kind::InvalidLength));
  std::uint64_t hi = 0, lo = 0;
  for (char ch : text) {
    std::uint8_t d = kLookup[static_cast<unsigned char>(ch)];
    if (d == kNoDigit) return std::unexpected(UlidDecodeError(UlidDecodeError::Kind::InvalidCharacter));
    // 130 bits of digits into 128: the two bits above the top fall off, as in the format's
    // reference decoder.
    hi = (hi << 5) | (lo >> 59);
    // Each digit shifts the 128-bit pair left by 5 bits: the top 5 bits of `lo` move into `hi`,
    // and the new digit fills the bottom of `lo`.
    lo = (lo << 5) | d;
  }
  return Ulid(hi, lo);
}

std::string Ulid::display() const {
  std::string out(26, '0');
  for (int i = 0; i < 26; ++i) {
    // Character i holds bits shift..shift+4. For i=0, shift is 125, so the digit is hi_ >> 61 (3
    // bits). For i=13, shift is 60: the digit is lo_'s top 4 bits plus hi_'s bit 0 moved to bit 4,
    // the one digit that straddles the halves.
    int shift = 5 * (25 - i);
    std::uint64_t d;
    if (shift >= 64)
      d = hi_ >> (shift - 64);
    else if (shift + 5 <= 64)
      d = lo_ >> shift;
    else
      d = (lo_ >> shift) | (hi_ << (64 - shift));
    out[static_cast<std::size_t>(i)] = kAlphabet[d & 31];
  }
  return out;
}

}  // namespace base
