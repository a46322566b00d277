/*
 * Creates an EopProvider from the built-in tables, from finals2000A text or from a caller's
 * records, each path ending in from_records.
 */
#include "quorin_coords/eop.hpp"

#include "base/result.hpp"
#include "eop_bundled.hpp"
#include "eop_parse.hpp"

namespace quorin_coords::eop {

// An empty list is refused; otherwise the interpolator sorts the records by date.
CoordResult<EopProvider> EopProvider::from_records(std::vector<EopRecord> records) {
  if (records.empty())
    return std::unexpected(CoordError::data_not_available("Cannot create EopProvider with empty records"));
  return EopProvider(EopInterpolator::create(std::move(records)));
}

CoordResult<EopProvider> EopProvider::bundled() { return from_records(BASE_TRY(load_bundled_combined())); }
CoordResult<EopProvider> EopProvider::bundled_c04() { return from_records(BASE_TRY(load_bundled_c04())); }
CoordResult<EopProvider> EopProvider::from_finals_str(std::string_view text) {
  return from_records(BASE_TRY(parse_finals(text)));
}

}  // namespace quorin_coords::eop
