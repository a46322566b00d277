#pragma once
// The application's star catalogue: where the file is, the one open catalogue of the process, and
// the catalogue stars above the horizon of a place and moment.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "quorin_catalog/catalog.hpp"

namespace quorin_app_glimra::estrellas_catalogo {

struct VisibleStar {
  double alt_deg = 0;  // altitude
  double az_deg = 0;   // azimuth from north through east
  float mag = 0;       // as stored in the catalogue
  friend bool operator==(const VisibleStar&, const VisibleStar&) = default;
};

// Shared read-only once it leaves the worker: the message and the model hold the same list.
using StarList = std::shared_ptr<const std::vector<VisibleStar>>;

// The catalogue file: `QUORIN_CATALOG` when set (and nothing when it names no regular file), else
// "quorin/catalog.bin" under `XDG_DATA_HOME` or `HOME`/.local/share.
std::optional<std::filesystem::path> ruta();

// Opens the catalogue at `path` and writes the outcome line to `err`.
std::optional<quorin_catalog::query::catalog::Catalog> abrir(const std::filesystem::path& path, std::ostream& err);

// Whether the process has a catalogue; the first call (of this or `estrellas_visibles`) opens it.
bool hay_catalogo();

// The stars within 90° of the zenith (right ascension = local sidereal time, declination =
// latitude) not fainter than `mag_limit`, the highest first, at most `max_count`; empty without
// a catalogue.
StarList estrellas_visibles(double lst_deg, double lat_deg, float mag_limit, std::size_t max_count);
StarList estrellas_visibles(const quorin_catalog::query::catalog::Catalog& catalog, double lst_deg, double lat_deg,
                            float mag_limit, std::size_t max_count);

// The cone centre's right ascension for a local sidereal time: in [0, 360).
double centro_ra(double lst_deg);

}  // namespace quorin_app_glimra::estrellas_catalogo
