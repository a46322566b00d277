/*
 * Finds and opens a star catalogue once per process and lists the catalogue stars above an
 * observer's horizon. ruta chooses the file, abrir opens it and reports to a stream, and slot
 * caches the outcome on first use. estrellas_visibles runs a 90° cone search around the zenith
 * (right ascension = local sidereal time, declination = latitude) and converts each hit to
 * altitude and azimuth. Without a catalogue the list is empty.
 */
#include "quorin_app_glimra/services/estrellas_catalogo.hpp"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "base/text.hpp"
#include "quorin_catalog/catalog.hpp"
#include "quorin_catalog/cone.hpp"
#include "quorin_skywatch/skywatch.hpp"

namespace quorin_app_glimra::estrellas_catalogo {
namespace {

namespace fs = std::filesystem;
using quorin_catalog::query::catalog::Catalog;

// The error_code overload makes a missing or unreadable path come out as false instead of an
// exception.
std::optional<fs::path> if_regular_file(const fs::path& p) {
  std::error_code ec;
  if (fs::is_regular_file(p, ec)) return p;
  return std::nullopt;
}

// Filled once; the outcome stays for the life of the process.
const std::optional<Catalog>& slot() {
  // Built on first call, and a failed lookup or open is cached as well, so the catalogue is never
  // retried; messages go to std::cerr.
  static const std::optional<Catalog> catalogue = [] {
    const auto path = ruta();
    return path ? abrir(*path, std::cerr) : std::nullopt;
  }();
  return catalogue;
}

}  // namespace

std::optional<fs::path> ruta() {
  // A set, valid UTF-8 QUORIN_CATALOG always wins: if it does not name a regular file, nothing
  // else is tried. Text that is not valid UTF-8 falls through to the data folder.
  if (const char* v = std::getenv("QUORIN_CATALOG"); v && base::is_valid_utf8(v)) return if_regular_file(v);
  fs::path base_dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) {
    base_dir = xdg;  // used as it is, even empty
  } else if (const char* home = std::getenv("HOME")) {
    // Without XDG_DATA_HOME the file sought is $HOME/.local/share/quorin/catalog.bin.
    base_dir = fs::path(home) / ".local/share";
  } else {
    return std::nullopt;
  }
  return if_regular_file(base_dir / "quorin/catalog.bin");
}

// On success the header's star count and HEALPix order are written to err before the catalogue is
// moved out.
std::optional<Catalog> abrir(const fs::path& path, std::ostream& err) {
  auto opened = Catalog::open(path);
  if (!opened) {
    err << fmt::format("quorin: no pude abrir el catálogo {}: {}\n", path.string(), opened.error().display());
    return std::nullopt;
  }
  err << fmt::format("quorin: catálogo {} — {} estrellas, orden HEALPix {}\n", path.string(),
                     opened->header().total_stars, opened->header().order);
  return std::optional<Catalog>(std::move(*opened));
}

bool hay_catalogo() { return slot().has_value(); }

// Example: −30 → fmod gives −30 → 330.
double centro_ra(double lst_deg) {
  double ra = std::fmod(lst_deg, 360.0);
  if (ra < 0) ra += 360.0;
  return ra >= 360.0 ? 0.0 : ra;  // −1e−20 + 360 rounds to 360
}

StarList estrellas_visibles(const Catalog& catalog, double lst_deg, double lat_deg, float mag_limit,
                            std::size_t max_count) {
  // A 90° radius around the zenith covers the whole sky above the horizon; the magnitude limit and
  // max_count are passed to the search.
  const auto hits = quorin_catalog::query::cone::cone_search(
      catalog, {centro_ra(lst_deg), lat_deg, 90.0, static_cast<double>(mag_limit), max_count, std::nullopt});
  std::vector<VisibleStar> out;
  out.reserve(hits.size());
  for (const auto& h : hits) {
    // The conversion gets the caller's lst_deg as given, not the folded centre value.
    const auto [alt, az] = quorin_skywatch::ecuatorial_a_horizontal(h.star.ra_deg, h.star.dec_deg, lst_deg, lat_deg);
    out.push_back({alt, az, h.star.mag});
  }
  return std::make_shared<const std::vector<VisibleStar>>(std::move(out));
}

StarList estrellas_visibles(double lst_deg, double lat_deg, float mag_limit, std::size_t max_count) {
  const auto& catalogue = slot();
  // Without a catalogue the result is an empty shared list, never a null pointer.
  if (!catalogue) return std::make_shared<const std::vector<VisibleStar>>();
  return estrellas_visibles(*catalogue, lst_deg, lat_deg, mag_limit, max_count);
}

}  // namespace quorin_app_glimra::estrellas_catalogo
