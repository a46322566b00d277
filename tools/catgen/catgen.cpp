// Builds the star catalogue file from the Hipparcos data set: the stars' J2000 places and
// magnitudes joined on their HIP number with the proper motions, moved to J2016.0 (the epoch the
// cone search takes stored places to be at), indexed under the catalogue library's own HEALPix
// pixel numbers and written with its own record layout. The counts the data set promises are
// checked; any mismatch fails the build.
//
// usage: quorin-catgen <stars.json.gz> <proper-motions.dat.gz> <out.bin>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/float_text.hpp"
#include "base/json.hpp"
#include "quorin_catalog/catalog.hpp"
#include "quorin_catalog/escritura.hpp"
#include "quorin_catalog/healpix.hpp"

namespace {

namespace cat = quorin_catalog::query::catalog;
using cat::StarRecord;

constexpr std::uint32_t kOrder = 6;
constexpr double kEpoch = 2016.0;
constexpr double kYears = kEpoch - 2000.0;
constexpr std::size_t kStars = 118216;
constexpr std::size_t kProperMotionRows = 117955;
constexpr std::size_t kJoined = 117954;

[[noreturn]] void fail(const std::string& input, const std::string& what) {
  std::cerr << "quorin-catgen: " << input << ": " << what << "\n";
  std::exit(1);
}

std::string read_gz(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) fail(path, "cannot open the file");
  std::string out;
  char buf[1 << 16];
  for (;;) {
    const int n = gzread(f, buf, sizeof buf);
    if (n < 0) {
      int err = 0;
      const std::string what = gzerror(f, &err);
      gzclose(f);
      fail(path, "cannot decompress: " + what);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  gzclose(f);
  return out;
}

struct ProperMotion {
  double ra = 0, dec = 0;
};

// "HIP pmRA pmDE" rows (mas/yr, pmRA with cos δ), '#' comments.
std::map<std::uint64_t, ProperMotion> read_proper_motions(const std::string& path) {
  std::istringstream in(read_gz(path));
  std::map<std::uint64_t, ProperMotion> out;
  std::string line;
  std::size_t rows = 0, n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream cells(line);
    std::string hip, ra, dec, rest;
    cells >> hip >> ra >> dec;
    const auto r = base::parse_f64(ra), d = base::parse_f64(dec);
    char* end = nullptr;
    const unsigned long long id = std::strtoull(hip.c_str(), &end, 10);
    if (hip.empty() || *end != '\0' || !r || !d || (cells >> rest))
      fail(path, "line " + std::to_string(n) + ": expected HIP, pmRA and pmDE");
    out[id] = {*r, *d};
    ++rows;
  }
  if (rows != kProperMotionRows)
    fail(path, "expected " + std::to_string(kProperMotionRows) + " rows, found " + std::to_string(rows));
  return out;
}

double number(const std::string& path, const base::json::Value* v, const std::string& what) {
  if (v == nullptr || !v->is_number()) fail(path, "a feature without a numeric " + what);
  return v->as_number().as_f64();
}

std::vector<StarRecord> read_stars(const std::string& path, const std::map<std::uint64_t, ProperMotion>& pm) {
  const auto doc = base::json::parse(read_gz(path));
  if (!doc) fail(path, doc.error().display());
  const auto* features = doc->find("features");
  if (features == nullptr || !features->is_array()) fail(path, "no \"features\" list");
  std::vector<StarRecord> stars;
  std::size_t joined = 0;
  for (const auto& f : features->as_array()) {
    const auto* props = f.find("properties");
    const auto* geometry = f.find("geometry");
    const auto* coords = geometry ? geometry->find("coordinates") : nullptr;
    if (props == nullptr || coords == nullptr || !coords->is_array() || coords->as_array().size() != 2)
      fail(path, "a feature without properties or coordinates");
    const double id = number(path, f.find("id"), "id");
    if (!(id >= 1 && id < 1e9) || id != std::floor(id)) fail(path, "HIP number out of range");
    StarRecord s;
    s.id = static_cast<std::uint64_t>(id);
    const double ra2000 = number(path, &coords->as_array()[0], "right ascension");
    const double dec2000 = number(path, &coords->as_array()[1], "declination");
    s.mag = static_cast<float>(number(path, props->find("mag"), "magnitude"));
    // B−V rides along in the uninterpreted field (NaN where the data set has none).
    const auto* bv = props->find("bv");
    const auto bv_value = bv && bv->is_string() ? base::parse_f64(bv->as_string()) : std::nullopt;
    s.aux = bv_value ? *bv_value : std::nan("");

    double ra = ra2000, dec = dec2000;
    if (const auto it = pm.find(s.id); it != pm.end()) {
      ++joined;
      s.pm_ra_mas_yr = it->second.ra;
      s.pm_dec_mas_yr = it->second.dec;
      ra += s.pm_ra_mas_yr * kYears / 3'600'000.0 / std::cos(dec2000 * (M_PI / 180.0));
      dec += s.pm_dec_mas_yr * kYears / 3'600'000.0;
    }
    if (dec > 90.0) dec = 180.0 - dec, ra += 180.0;  // moved over a pole
    if (dec < -90.0) dec = -180.0 - dec, ra += 180.0;
    ra = std::fmod(std::fmod(ra, 360.0) + 360.0, 360.0);
    if (ra >= 360.0) ra = 0.0;  // -tiny + 360 rounds to 360
    s.ra_deg = ra;
    s.dec_deg = dec;
    stars.push_back(s);
  }
  if (stars.size() != kStars)
    fail(path, "expected " + std::to_string(kStars) + " stars, found " + std::to_string(stars.size()));
  if (joined != kJoined)
    fail(path, "expected " + std::to_string(kJoined) + " stars with a proper motion, found " + std::to_string(joined));
  return stars;
}

template <class T>
void put(std::string& out, std::size_t at, T v) {
  std::memcpy(out.data() + at, &v, sizeof v);
}

std::string catalog_file(const std::vector<StarRecord>& stars) {
  constexpr std::uint64_t nside = std::uint64_t{1} << kOrder, npix = 12 * nside * nside;
  std::vector<std::vector<const StarRecord*>> by_pixel(npix);
  float faintest = -100.0f;
  for (const auto& s : stars) {
    by_pixel.at(quorin_catalog::query::healpix::ang2pix_nest(kOrder, s.ra_deg, s.dec_deg)).push_back(&s);
    faintest = std::fmax(faintest, s.mag);
  }
  std::string out(cat::HEADER_BYTES + cat::INDEX_ENTRY_BYTES * npix, '\0');
  std::memcpy(out.data(), cat::MAGIC.data(), cat::MAGIC.size());
  put(out, 4, cat::VERSION);
  put(out, 8, kOrder);
  put(out, 12, static_cast<std::uint32_t>(nside));
  put(out, 16, npix);
  put(out, 24, static_cast<std::uint64_t>(stars.size()));
  put(out, 32, kEpoch);
  put(out, 40, faintest);
  std::uint64_t offset = 0;  // 56-byte records keep every offset a multiple of 8
  for (std::uint64_t p = 0; p < npix; ++p) {
    const std::size_t entry = cat::HEADER_BYTES + cat::INDEX_ENTRY_BYTES * p;
    put(out, entry, offset);
    put(out, entry + 8, static_cast<std::uint32_t>(by_pixel[p].size()));
    offset += cat::RECORD_BYTES * by_pixel[p].size();
  }
  for (const auto& pixel : by_pixel)
    for (const StarRecord* s : pixel) {
      const auto b = quorin_catalog::query::escritura::bytes_de(*s);
      out.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
  return out;
}

}  // namespace

// Whatever the library or the file system throws ends the run with its message, not an abort.
int main(int argc, char** argv) try {
  if (argc != 4) {
    std::cerr << "usage: quorin-catgen <stars.json.gz> <proper-motions.dat.gz> <out.bin>\n";
    return 2;
  }
  const std::string stars_path = argv[1], pm_path = argv[2];
  const std::filesystem::path out_path = argv[3];
  const auto stars = read_stars(stars_path, read_proper_motions(pm_path));
  const std::string bytes = catalog_file(stars);

  // Written beside the target and renamed over it, so a failed run leaves no half file.
  const auto tmp = std::filesystem::path(out_path).concat(".tmp");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) fail(out_path.string(), "cannot write the file");
  }
  std::error_code ec;
  std::filesystem::rename(tmp, out_path, ec);
  if (ec) fail(out_path.string(), "cannot write the file: " + ec.message());

  // The file must read back through the library's own checks.
  auto c = cat::Catalog::open(out_path);
  if (!c) fail(out_path.string(), c.error().display());
  return 0;
} catch (const std::exception& e) {
  std::cerr << "quorin-catgen: " << e.what() << "\n";
  return 1;
}
