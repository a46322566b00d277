#pragma once
// Builds catalogue files for the tests: records indexed under their pixel at the given order,
// pixels in ascending order, each pixel's records in list order.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "quorin_catalog/catalog.hpp"
#include "quorin_catalog/escritura.hpp"
#include "quorin_catalog/healpix.hpp"

namespace catalog_files {

using quorin_catalog::query::catalog::StarRecord;

template <class T>
void put(std::string& out, std::size_t at, T v) {
  std::memcpy(out.data() + at, &v, sizeof v);
}

inline std::string header_bytes(std::uint32_t order, std::uint32_t nside, std::uint64_t npix, std::uint64_t total,
                                std::uint32_t version = 1) {
  std::string h(64, '\0');
  std::memcpy(h.data(), "QCAT", 4);
  put(h, 4, version);
  put(h, 8, order);
  put(h, 12, nside);
  put(h, 16, npix);
  put(h, 24, total);
  put(h, 32, 2016.0);
  put(h, 40, 9.0f);
  return h;
}

inline std::string catalog_bytes(std::uint32_t order, const std::vector<StarRecord>& stars) {
  const std::uint64_t nside = std::uint64_t{1} << order, npix = 12 * nside * nside;
  std::vector<std::vector<StarRecord>> by_pixel(npix);
  for (const auto& s : stars)
    by_pixel[quorin_catalog::query::healpix::ang2pix_nest(order, s.ra_deg, s.dec_deg)].push_back(s);
  std::string out = header_bytes(order, static_cast<std::uint32_t>(nside), npix, stars.size());
  out.resize(64 + 16 * npix);
  std::uint64_t offset = 0;
  std::string records;
  for (std::uint64_t p = 0; p < npix; ++p) {
    put(out, 64 + 16 * p, offset);
    put(out, 64 + 16 * p + 8, static_cast<std::uint32_t>(by_pixel[p].size()));
    for (const auto& s : by_pixel[p]) {
      const auto b = quorin_catalog::query::escritura::bytes_de(s);
      records.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    offset += 56 * by_pixel[p].size();
  }
  return out + records;
}

// Bytes in an anonymous memory file, opened by path like any file: many small variants of a
// catalogue without touching the disk.
class MemFile {
 public:
  explicit MemFile(const std::string& bytes) : fd_(::memfd_create("catalog", MFD_CLOEXEC)) {
    if (fd_ < 0 || ::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("memfd");
  }
  ~MemFile() { ::close(fd_); }
  MemFile(const MemFile&) = delete;
  MemFile& operator=(const MemFile&) = delete;
  std::filesystem::path path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
};

}  // namespace catalog_files
