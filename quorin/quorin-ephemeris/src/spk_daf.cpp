/*
 * Maps a DAF file read-only and reads its words and summaries in the file's own byte order.
 * DafFile::from_mmap checks the signature and infers byte order from whether ND is plausible as
 * read or swapped. It then checks the FTP string and caches ND, NI, FWARD and the summary size.
 * read_f64_array reads by 1-based word address with bounds checks, while f64_at and i32_at leave
 * bounds to the caller. SummaryIterator walks the summary records from FWARD through each NEXT
 * link, marking visited records so that a looping chain ends in an error.
 */
#include "quorin_ephemeris/spk_daf.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "base/numeric.hpp"
#include "base/result.hpp"
#include "base/text.hpp"

namespace quorin_ephemeris {
namespace {

SpkError os_error(int err) { return SpkError::io(std::system_category().message(err)); }

// Closes the descriptor on every path out of MappedFile::open.
struct FdGuard {
  // A negative value marks nothing to close, so a failed open makes no call to close.
  int fd;
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
  }
};

// The FTP validation string every DAF carries, to detect files damaged by text-mode transfer.
constexpr unsigned char FTP_STRING[28] = {'F',  'T',  'P',  'S', 'T',  'R',  ':', '\r', ':', '\n',
                                          ':',  '\r', '\n', ':', '\r', '\0', ':', 0x81, ':', 0x10,
                                          0xCE, ':',  'E',  'N', 'D',  'F',  'T', 'P'};
// Byte offsets in the file record; the FTP string is compared over the 28 bytes starting at
// FTP_OFFSET.
constexpr std::size_t FTP_OFFSET = 699;
constexpr std::size_t ND_OFFSET = 8;
constexpr std::size_t NI_OFFSET = 12;
constexpr std::size_t FWARD_OFFSET = 76;

// memcpy allows an unaligned offset; the value is in host byte order.
std::int32_t raw_i32(std::span<const std::byte> bytes, std::size_t offset) {
  std::int32_t v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// An ND in 1..100 read in the wrong order becomes at least 2^24, so at most one order passes: ND=2
// stored the other way reads as 33554432.
bool plausible_nd(std::int32_t nd) { return nd >= 1 && nd <= 100; }

}  // namespace

// ---- MappedFile ----

std::expected<MappedFile, SpkError> MappedFile::open(const std::filesystem::path& path) {
  // O_NONBLOCK: a path naming a FIFO must not hang the open; regular files ignore it.
  FdGuard guard{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (guard.fd < 0) return std::unexpected(os_error(errno));
  struct stat st{};
  if (::fstat(guard.fd, &st) != 0) return std::unexpected(os_error(errno));
  // An empty file yields an empty MappedFile, which from_mmap then rejects as too small.
  if (st.st_size <= 0) return MappedFile();
  const auto size = static_cast<std::size_t>(st.st_size);
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, guard.fd, 0);
  if (p == MAP_FAILED) return std::unexpected(os_error(errno));
  return MappedFile(static_cast<const std::byte*>(p), size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    release();
    data_ = other.data_;
    size_ = other.size_;
    other.data_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

MappedFile::~MappedFile() { release(); }

void MappedFile::release() noexcept {
  if (data_ != nullptr) ::munmap(const_cast<std::byte*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

// ---- DafFile ----

std::expected<DafFile, SpkError> DafFile::open(const std::filesystem::path& path) {
  auto map = BASE_TRY(MappedFile::open(path));
  return from_mmap(std::move(map));
}

std::expected<DafFile, SpkError> DafFile::from_mmap(MappedFile map) {
  const auto bytes = map.bytes();
  if (bytes.size() < RECORD_BYTES) return std::unexpected(SpkError::invalid_format("File too small for DAF"));

  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), 8);
  if (head.substr(0, 4) != "DAF/") {
    std::string decoded;
    for (std::size_t pos = 0; pos < head.size();) base::append_utf8(decoded, base::next_code_point(head, pos));
    return std::unexpected(SpkError::invalid_format("Invalid DAF signature: " + base::debug_str(decoded)));
  }

  bool swap = false;
  // Host order is tried first; only a byteswapped fit sets swap.
  const std::int32_t nd_host = raw_i32(bytes, ND_OFFSET);
  if (!plausible_nd(nd_host)) {
    if (!plausible_nd(std::byteswap(nd_host)))
      return std::unexpected(SpkError::invalid_format("Cannot determine endianness"));
    swap = true;
  }

  if (std::memcmp(bytes.data() + FTP_OFFSET, FTP_STRING, sizeof FTP_STRING) != 0)
    return std::unexpected(SpkError::invalid_format("FTP corruption detected"));

  // swap_ must be set before the i32_at reads below, which apply it.
  DafFile file(std::move(map));
  file.swap_ = swap;
  file.nd_ = file.i32_at(ND_OFFSET);
  file.ni_ = file.i32_at(NI_OFFSET);
  file.fward_ = file.i32_at(FWARD_OFFSET);
  // A negative integer count would make summaries of no or negative size.
  if (file.ni_ < 0)
    return std::unexpected(SpkError::invalid_data(fmt::format("Negative NI = {} in file record", file.ni_)));
  // Summary size in double words, where two integers share one word: ND=2 and NI=6 give 5 words,
  // and NI=5 also gives 5.
  file.ss_ = std::int64_t{file.nd_} + (std::int64_t{file.ni_} + 1) / 2;
  return file;
}

// No bounds check here: callers must keep offset + 8 within the mapping.
double DafFile::f64_at(std::size_t offset) const {
  std::uint64_t bits;
  std::memcpy(&bits, map_.bytes().data() + offset, sizeof bits);
  if (swap_) bits = std::byteswap(bits);
  return std::bit_cast<double>(bits);
}

std::int32_t DafFile::i32_at(std::size_t offset) const {
  const std::int32_t v = raw_i32(map_.bytes(), offset);
  return swap_ ? std::byteswap(v) : v;
}

std::expected<std::vector<double>, SpkError> DafFile::read_f64_array(std::int64_t address, std::uint64_t count) const {
  // Checked in words so that no product can overflow; an address below 1 lies before the file.
  const std::uint64_t file_words = size() / 8;
  // Address 1 is byte 0; with 128 words, address 127 may read 2 words but not 3. The first test
  // keeps the subtraction in the second from wrapping.
  if (address < 1 || static_cast<std::uint64_t>(address - 1) > file_words ||
      count > file_words - static_cast<std::uint64_t>(address - 1))
    return std::unexpected(SpkError::invalid_data("Array range out of bounds"));
  const std::size_t first = static_cast<std::size_t>(address - 1) * 8;
  std::vector<double> words(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = f64_at(first + i * 8);
  return words;
}

// ---- SummaryIterator ----

SummaryIterator::SummaryIterator(const DafFile& file)
    : file_(&file), visited_(file.size() / DafFile::RECORD_BYTES + 1, false) {}

// Record numbers are 1-based, matching visited_, which is sized one past the record count; the
// function returns an error, or nullopt on success.
std::optional<SpkError> SummaryIterator::enter_record(std::uint64_t record) {
  const std::uint64_t records_in_file = file_->size() / DafFile::RECORD_BYTES;
  if (record < 1 || record > records_in_file) return SpkError::invalid_data("Summary record out of bounds");
  if (visited_[record]) return SpkError::invalid_data("Summary record chain loops");
  visited_[record] = true;
  record_ = record;
  record_offset_ = static_cast<std::size_t>(record - 1) * DafFile::RECORD_BYTES;
  // Control words: NEXT, PREV, NSUM. Negative or NaN values count as zero.
  next_record_ = base::saturating_cast<std::uint64_t>(file_->f64_at(record_offset_));
  nsum_ = base::saturating_cast<std::uint64_t>(file_->f64_at(record_offset_ + 16));
  index_ = 0;
  return std::nullopt;
}

std::optional<std::expected<DafSummary, SpkError>> SummaryIterator::next() {
  if (finished_) return std::nullopt;
  auto fail = [this](SpkError e) -> std::optional<std::expected<DafSummary, SpkError>> {
    finished_ = true;
    return std::unexpected(std::move(e));
  };

  // Records holding no summaries are passed over; the first pass starts at FWARD, and later passes
  // follow NEXT.
  while (index_ >= nsum_) {
    std::uint64_t target;
    if (!started_) {
      started_ = true;
      // A negative FWARD names no record inside the file.
      const std::int32_t fward = file_->fward();
      target = fward < 0 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(fward);
    } else {
      target = next_record_;
    }
    // A link of 0 ends the chain without error, so FWARD=0 gives no summaries.
    if (target == 0) {
      finished_ = true;
      return std::nullopt;
    }
    if (auto err = enter_record(target)) return fail(std::move(*err));
    if (next_record_ == 0 && nsum_ == 0) {
      finished_ = true;
      return std::nullopt;
    }
  }

  const auto ss_bytes = static_cast<std::uint64_t>(file_->ss()) * 8;
  // Summaries follow the three 8-byte control words; with ss=5 the third summary starts 24 + 80
  // bytes into the record.
  const std::uint64_t start = record_offset_ + 24 + index_ * ss_bytes;
  if (start > file_->size() || ss_bytes > file_->size() - start)
    return fail(SpkError::invalid_data("Summary out of bounds"));
  ++index_;

  DafSummary summary;
  // From_mmap's checks put ND in 1..100 and keep NI non-negative, so these casts keep their
  // values.
  const auto nd = static_cast<std::size_t>(file_->nd());
  const auto ni = static_cast<std::size_t>(file_->ni());
  summary.doubles.resize(nd);
  summary.integers.resize(ni);
  auto offset = static_cast<std::size_t>(start);
  for (auto& d : summary.doubles) {
    d = file_->f64_at(offset);
    offset += 8;
  }
  // Integers follow the doubles, packed 4 bytes apiece, within the ss·8 bytes checked above.
  for (auto& i : summary.integers) {
    i = file_->i32_at(offset);
    offset += 4;
  }
  return summary;
}

}  // namespace quorin_ephemeris
