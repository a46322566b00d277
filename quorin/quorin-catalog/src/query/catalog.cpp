/*
 * Opens a catalogue file by mapping it read-only, checking its header and that the whole pixel
 * index fits, and serves each pixel's records straight from the mapping. open() checks in order:
 * regular file, mapping, at least 64 bytes, magic, version, nside = 2^order with order ≤ 29, npix
 * = 12·nside², then a length covering 64 + 16·npix bytes; the first failure is returned as a
 * CatalogError. Fd and MapGuard release the descriptor and mapping on every early return;
 * afterwards the Catalog alone owns the mapping and moves hand it over. stars_in_pixel
 * bounds-checks one index entry and its record range, and StarRecords copies records out on
 * access.
 */
#include "quorin_catalog/catalog.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <cerrno>
#include <cstring>

#include "base/float_text.hpp"
#include "base/result.hpp"
#include "base/text.hpp"

namespace quorin_catalog::query::catalog {
namespace {

// memcpy reads a field at any byte offset without needing an aligned pointer; bytes are taken in
// native order, which the header requires to be little-endian.
template <class T>
T read_le(const std::byte* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::string os_message(int err) { return fmt::format("{} (os error {})", std::strerror(err), err); }

// Renders bytes as a bracketed decimal list, so {1, 2} prints as [1, 2].
std::string byte_list(std::span<const std::uint8_t> bytes) {
  std::string out = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) out += ", ";
    out += std::to_string(bytes[i]);
  }
  return out + "]";
}

std::string debug_path(const std::filesystem::path& path) { return base::debug_str(path.native()); }

// Closes the descriptor on every path out of open().
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Unmaps on every error path of open(); disarmed once the catalogue owns the mapping.
struct MapGuard {
  void* p = nullptr;
  std::size_t len = 0;
  MapGuard() = default;
  MapGuard(const MapGuard&) = delete;
  MapGuard& operator=(const MapGuard&) = delete;
  ~MapGuard() {
    if (p != nullptr) ::munmap(p, len);
  }
};

}  // namespace

// For a header from parse_header npix is 12·nside² ≥ 12, so the average divides by a non-zero
// count.
std::string CatalogHeader::display() const {
  const double average = static_cast<double>(total_stars) / static_cast<double>(npix);
  return fmt::format(
      "HEALPix order: {}\nnside: {}\nnpix: {}\nTotal stars: {}\nEpoch: J{}\nMagnitude limit: {}\n"
      "Average stars per pixel: {}",
      order, nside, npix, total_stars, base::fixed_f64(epoch, 1), base::fixed_f64(mag_limit, 2),
      base::fixed_f64(average, 1));
}

CatalogError CatalogError::open(const std::filesystem::path& path, std::string cause) {
  return {Kind::Open, "Failed to open catalog file: " + debug_path(path), std::move(cause)};
}

CatalogError CatalogError::map(const std::filesystem::path& path, std::string cause) {
  return {Kind::Map, "Failed to memory-map catalog file: " + debug_path(path), std::move(cause)};
}

CatalogError CatalogError::too_small(std::uint64_t len) {
  return {Kind::TooSmall, fmt::format("Catalog file too small: {} bytes", len)};
}

CatalogError CatalogError::magic(std::array<std::uint8_t, 4> got) {
  return {Kind::Magic, fmt::format("Invalid catalog magic: expected {}, got {}", byte_list(MAGIC), byte_list(got))};
}

CatalogError CatalogError::version(std::uint32_t got) {
  return {Kind::Version, fmt::format("Unsupported catalog version: expected {}, got {}", VERSION, got)};
}

CatalogError CatalogError::nside(std::uint32_t order, std::uint32_t got) {
  // 2^order is written out while it fits in 64 bits; beyond that only as a power.
  const std::string implied = order < 64 ? std::to_string(std::uint64_t{1} << order) : fmt::format("2^{}", order);
  return {Kind::Nside, fmt::format("Inconsistent nside: order {} implies nside {}, got {}", order, implied, got)};
}

CatalogError CatalogError::npix(std::uint32_t nside, std::uint64_t got) {
  const std::uint64_t n = nside;
  // nside is widened first: at order 29 npix is 12 · 2^58, far past 32 bits.
  return {Kind::Npix, fmt::format("Inconsistent npix: nside {} implies npix {}, got {}", nside, 12 * n * n, got)};
}

CatalogError CatalogError::offset_table(std::uint64_t len, std::uint64_t needed) {
  return {Kind::OffsetTable,
          fmt::format("Catalog file too small for offset table: {} bytes, expected at least {}", len, needed)};
}

// Field offsets: magic 0, version 4, order 8, nside 12, npix 16, total stars 24, epoch 32,
// magnitude limit 40; bytes 44..63 are not read. Example: order 3 requires nside 8 and npix 12 ·
// 64 = 768.
std::expected<CatalogHeader, CatalogError> parse_header(HeaderBytes bytes) {
  const std::byte* p = bytes.data();
  std::array<std::uint8_t, 4> magic{};
  std::memcpy(magic.data(), p, magic.size());
  if (magic != MAGIC) return std::unexpected(CatalogError::magic(magic));
  const auto version = read_le<std::uint32_t>(p + 4);
  if (version != VERSION) return std::unexpected(CatalogError::version(version));

  CatalogHeader h;
  h.order = read_le<std::uint32_t>(p + 8);
  h.nside = read_le<std::uint32_t>(p + 12);
  h.npix = read_le<std::uint64_t>(p + 16);
  h.total_stars = read_le<std::uint64_t>(p + 24);
  h.epoch = read_le<double>(p + 32);
  h.mag_limit = read_le<float>(p + 40);

  // Deeper orders overflow the index arithmetic (and 1 << order is undefined from 32 on).
  if (h.order > MAX_ORDER || h.nside != (std::uint32_t{1} << h.order))
    return std::unexpected(CatalogError::nside(h.order, h.nside));
  const std::uint64_t n = h.nside;
  if (h.npix != 12 * n * n) return std::unexpected(CatalogError::npix(h.nside, h.npix));
  return h;
}

std::expected<Catalog, CatalogError> Catalog::open(const std::filesystem::path& path) {
  // Non-blocking so that a FIFO put in the file's place cannot hang the caller; it has no
  // effect on a regular file.
  Fd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  // errno is read at once, before another call can overwrite it.
  if (fd.fd < 0) return std::unexpected(CatalogError::open(path, os_message(errno)));
  struct stat st{};
  if (::fstat(fd.fd, &st) != 0) return std::unexpected(CatalogError::map(path, os_message(errno)));
  if (!S_ISREG(st.st_mode))  // a directory, device or pipe has no length to map
    return std::unexpected(CatalogError::map(path, os_message(ENODEV)));
  const auto len = static_cast<std::uint64_t>(st.st_size);

  MapGuard map;
  // An empty file is not mapped, since mmap rejects length zero; data stays null and the size
  // check below reports the file as too small.
  if (len > 0) {
    void* p = ::mmap(nullptr, len, PROT_READ, MAP_PRIVATE, fd.fd, 0);
    if (p == MAP_FAILED) return std::unexpected(CatalogError::map(path, os_message(errno)));
    map.p = p;
    map.len = len;
  }
  const auto* data = static_cast<const std::byte*>(map.p);

  // Every return from here on leaves MapGuard armed, so the mapping is undone.
  if (len < HEADER_BYTES) return std::unexpected(CatalogError::too_small(len));
  const CatalogHeader header = BASE_TRY(parse_header(HeaderBytes(data, HEADER_BYTES)));
  // Order ≤ 29 keeps 64 + 16·npix below 2^64; checked all the same.
  std::uint64_t table_end = 0;
  if (__builtin_mul_overflow(header.npix, std::uint64_t{INDEX_ENTRY_BYTES}, &table_end) ||
      __builtin_add_overflow(table_end, std::uint64_t{HEADER_BYTES}, &table_end))
    table_end = UINT64_MAX;
  // Order 0 example: npix 12 needs 64 + 12 · 16 = 256 bytes before any record.
  if (len < table_end) return std::unexpected(CatalogError::offset_table(len, table_end));

  Catalog catalog(data, len, header);
  // Disarms the guard; closing the descriptor when Fd goes out of scope does not remove a mapping
  // made from it.
  map.p = nullptr;
  return catalog;
}

// The source is left empty so its destructor unmaps nothing.
Catalog::Catalog(Catalog&& other) noexcept : data_(other.data_), len_(other.len_), header_(other.header_) {
  other.data_ = nullptr;
  other.len_ = 0;
}

Catalog& Catalog::operator=(Catalog&& other) noexcept {
  // Without this check a self-move would unmap the mapping it then keeps.
  if (this != &other) {
    release();
    data_ = other.data_;
    len_ = other.len_;
    header_ = other.header_;
    other.data_ = nullptr;
    other.len_ = 0;
  }
  return *this;
}

Catalog::~Catalog() { release(); }

void Catalog::release() noexcept {
  // munmap takes a non-const pointer; the fields are reset so a second release does nothing.
  if (data_ != nullptr) ::munmap(const_cast<std::byte*>(data_), len_);
  data_ = nullptr;
  len_ = 0;
}

// The entry for pixel p sits at 64 + 16p, with its offset (u64) at 0 and count (u32) at 8; the
// offset counts from the end of the index. With npix 12, pixel 3's entry is at 112 and its records
// run from 256 + offset for 56 · count bytes.
StarRecords Catalog::stars_in_pixel(std::uint64_t pixel) const {
  if (pixel >= header_.npix) return {};
  // Every sum and product below comes from the file: an overflow means "not inside the file".
  const std::uint64_t len = len_;
  std::uint64_t entry = 0, entry_end = 0;
  if (__builtin_mul_overflow(pixel, std::uint64_t{INDEX_ENTRY_BYTES}, &entry) ||
      __builtin_add_overflow(entry, std::uint64_t{HEADER_BYTES}, &entry) ||
      __builtin_add_overflow(entry, std::uint64_t{INDEX_ENTRY_BYTES}, &entry_end) || entry_end > len)
    return {};
  const auto offset = read_le<std::uint64_t>(data_ + entry);
  const auto count = read_le<std::uint32_t>(data_ + entry + 8);
  if (count == 0) return {};
  std::uint64_t start = 0, bytes = 0, end = 0;
  if (__builtin_mul_overflow(header_.npix, std::uint64_t{INDEX_ENTRY_BYTES}, &start) ||
      __builtin_add_overflow(start, std::uint64_t{HEADER_BYTES}, &start) ||
      __builtin_add_overflow(start, offset, &start) ||
      __builtin_mul_overflow(std::uint64_t{count}, std::uint64_t{RECORD_BYTES}, &bytes) ||
      __builtin_add_overflow(start, bytes, &end) || end > len)
    return {};
  const std::byte* first = data_ + start;
  // The mapping is page-aligned, so this rejects a record start that is not a multiple of
  // StarRecord's alignment.
  if (reinterpret_cast<std::uintptr_t>(first) % alignof(StarRecord) != 0) return {};
  return {first, count};
}

StarRecord StarRecords::operator[](std::size_t i) const {
  StarRecord r;
  // There is no bounds check, so i must be below size(); memcpy builds a whole StarRecord from the
  // bytes whatever their alignment.
  std::memcpy(&r, first_ + i * RECORD_BYTES, RECORD_BYTES);
  return r;
}

}  // namespace quorin_catalog::query::catalog
