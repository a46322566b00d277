#pragma once
// The star catalogue file: little-endian, a 64-byte header, a HEALPix NESTED pixel index of
// 16-byte entries and 56-byte star records, read in place from a read-only memory mapping.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace quorin_catalog::query::catalog {

static_assert(std::endian::native == std::endian::little, "the file layout is read in place");

inline constexpr std::size_t HEADER_BYTES = 64;
inline constexpr std::size_t INDEX_ENTRY_BYTES = 16;
inline constexpr std::size_t RECORD_BYTES = 56;
inline constexpr std::array<std::uint8_t, 4> MAGIC = {'Q', 'C', 'A', 'T'};
inline constexpr std::uint32_t VERSION = 1;
// The deepest index whose arithmetic fits in 64 bits.
inline constexpr std::uint32_t MAX_ORDER = 29;

// One star, laid out exactly as its 56 bytes in the file.
struct StarRecord {
  std::uint64_t id = 0;
  double ra_deg = 0;
  double dec_deg = 0;
  double pm_ra_mas_yr = 0;   // cos δ included
  double pm_dec_mas_yr = 0;
  double aux = 0;            // carried, not interpreted
  float mag = 0;
  std::uint16_t aux_code = 0;  // carried, not interpreted
  std::uint16_t padding = 0;   // written as zero

  friend bool operator==(const StarRecord&, const StarRecord&) = default;
};
static_assert(sizeof(StarRecord) == RECORD_BYTES);
static_assert(offsetof(StarRecord, mag) == 48 && offsetof(StarRecord, aux_code) == 52);

struct CatalogHeader {
  std::uint64_t npix = 0;
  std::uint64_t total_stars = 0;
  double epoch = 0;
  std::uint32_t order = 0;
  std::uint32_t nside = 0;
  float mag_limit = 0;

  // Seven lines: order, nside, npix, total stars, epoch, magnitude limit, stars per pixel.
  std::string display() const;
};

class CatalogError {
 public:
  enum class Kind : std::uint8_t { Open, Map, TooSmall, Magic, Version, Nside, Npix, OffsetTable };

  static CatalogError open(const std::filesystem::path& path, std::string cause);
  static CatalogError map(const std::filesystem::path& path, std::string cause);
  static CatalogError too_small(std::uint64_t len);
  static CatalogError magic(std::array<std::uint8_t, 4> got);
  static CatalogError version(std::uint32_t got);
  static CatalogError nside(std::uint32_t order, std::uint32_t got);
  static CatalogError npix(std::uint32_t nside, std::uint64_t got);
  static CatalogError offset_table(std::uint64_t len, std::uint64_t needed);

  Kind kind() const { return kind_; }
  // The top-level text.
  const std::string& display() const { return text_; }
  // The system error behind an open or map failure; empty otherwise.
  const std::string& cause() const { return cause_; }

 private:
  CatalogError(Kind kind, std::string text, std::string cause = {})
      : kind_(kind), text_(std::move(text)), cause_(std::move(cause)) {}
  Kind kind_;
  std::string text_;
  std::string cause_;
};

// parse_header's input: the file's first 64 bytes.
using HeaderBytes = std::span<const std::byte, HEADER_BYTES>;
std::expected<CatalogHeader, CatalogError> parse_header(HeaderBytes bytes);

// The records of one pixel, decoded on access from the mapping (nothing is copied up front).
class StarRecords {
 public:
  StarRecords() = default;
  StarRecords(const std::byte* first, std::size_t count) : first_(first), count_(count) {}

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  StarRecord operator[](std::size_t i) const;
  // The records' bytes in the mapping.
  std::span<const std::byte> bytes() const { return {first_, count_ * RECORD_BYTES}; }

  class iterator {
   public:
    using value_type = StarRecord;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const StarRecords* r, std::size_t i) : r_(r), i_(i) {}
    StarRecord operator*() const { return (*r_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    iterator operator++(int) {
      auto t = *this;
      ++i_;
      return t;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.i_ == b.i_; }

   private:
    const StarRecords* r_ = nullptr;
    std::size_t i_ = 0;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, count_}; }

 private:
  const std::byte* first_ = nullptr;
  std::size_t count_ = 0;
};

// An open catalogue: immutable, safe to share between threads. Move-only; the mapping is
// released when it is dropped.
class Catalog {
 public:
  static std::expected<Catalog, CatalogError> open(const std::filesystem::path& path);

  Catalog(Catalog&& other) noexcept;
  Catalog& operator=(Catalog&& other) noexcept;
  Catalog(const Catalog&) = delete;
  Catalog& operator=(const Catalog&) = delete;
  ~Catalog();

  const CatalogHeader& header() const { return header_; }
  std::uint64_t npix() const { return header_.npix; }
  std::span<const std::byte> bytes() const { return {data_, len_}; }

  // Empty for a pixel outside the index, an empty pixel, a record range that is not wholly
  // inside the file (overflow included) or a misaligned one.
  StarRecords stars_in_pixel(std::uint64_t pixel) const;

 private:
  Catalog(const std::byte* data, std::size_t len, CatalogHeader header) : data_(data), len_(len), header_(header) {}
  void release() noexcept;

  const std::byte* data_ = nullptr;
  std::size_t len_ = 0;
  CatalogHeader header_;
};

}  // namespace quorin_catalog::query::catalog
