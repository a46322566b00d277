#pragma once
// The DAF container (double-precision array file) that holds SPK segments: the file record,
// the chain of summary records, and reads of arrays by 1-based word address.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "quorin_ephemeris/spk_error.hpp"

namespace quorin_ephemeris {

// A whole file mapped read-only (PROT_READ, MAP_PRIVATE). Move-only; unmapped on destruction.
// The file must not be truncated by others while mapped: the kernel would raise SIGBUS.
class MappedFile {
 public:
  // Failures carry the operating system's message. An empty file gives an empty map, so
  // that its size is judged like any other.
  static std::expected<MappedFile, SpkError> open(const std::filesystem::path& path);

  MappedFile() = default;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::span<const std::byte> bytes() const { return {data_, size_}; }
  std::size_t size() const { return size_; }

 private:
  MappedFile(const std::byte* data, std::size_t size) : data_(data), size_(size) {}
  void release() noexcept;
  const std::byte* data_ = nullptr;
  std::size_t size_ = 0;
};

// One array summary, already in host byte order.
struct DafSummary {
  std::vector<double> doubles;
  std::vector<std::int32_t> integers;
};

class DafFile {
 public:
  static constexpr std::size_t RECORD_BYTES = 1024;

  static std::expected<DafFile, SpkError> open(const std::filesystem::path& path);
  // Checks the file record; on error the map is released with the returned value.
  static std::expected<DafFile, SpkError> from_mmap(MappedFile map);

  // `count` words from 1-based word address `address`, in host byte order.
  std::expected<std::vector<double>, SpkError> read_f64_array(std::int64_t address, std::uint64_t count) const;

  std::int32_t nd() const { return nd_; }
  std::int32_t ni() const { return ni_; }
  // Summary size in 8-byte words: ND + (NI + 1) / 2.
  std::int64_t ss() const { return ss_; }
  std::int32_t fward() const { return fward_; }
  bool swap_bytes() const { return swap_; }
  std::size_t size() const { return map_.size(); }

 private:
  friend class SummaryIterator;
  // Values stored in the file's byte order at a byte offset the caller has bounds-checked.
  double f64_at(std::size_t offset) const;
  std::int32_t i32_at(std::size_t offset) const;

  explicit DafFile(MappedFile map) : map_(std::move(map)) {}
  MappedFile map_;
  std::int32_t nd_ = 0;
  std::int32_t ni_ = 0;
  std::int64_t ss_ = 0;
  std::int32_t fward_ = 0;
  bool swap_ = false;
};

// Walks the summaries of a DafFile in file order. Borrows the file, which must outlive it.
// A chain of summary records that revisits a record is refused instead of walked forever.
class SummaryIterator {
 public:
  explicit SummaryIterator(const DafFile& file);

  // Nothing at the end; after an error the walk is over.
  std::optional<std::expected<DafSummary, SpkError>> next();

 private:
  std::optional<SpkError> enter_record(std::uint64_t record);

  const DafFile* file_;
  bool started_ = false;
  bool finished_ = false;
  std::uint64_t record_ = 0;        // current summary record number, 1-based
  std::size_t record_offset_ = 0;   // its byte offset
  std::uint64_t next_record_ = 0;   // its NEXT pointer
  std::uint64_t index_ = 0;         // next summary within the record
  std::uint64_t nsum_ = 0;          // the record's summary count
  std::vector<bool> visited_;       // by record number
};

}  // namespace quorin_ephemeris
